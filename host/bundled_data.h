// Where a program finds the data it ships with: installed beside it, or, run from its build
// tree, in the source tree.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The bundled data folders, in order: PREFIX/share/folderName beside the program's PREFIX/bin
// when it is there, wherever the prefix was moved; the source tree's data/ for a program run
// from its build tree; the folder the build installs the data in. An installed copy never
// looks into the tree it was built from.
std::vector<std::string> bundledDataFolders(std::string_view folderName);

} // namespace platform
