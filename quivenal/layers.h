// The layers the settings come from, each applied over the ones before it: the built-in
// keyword, the bundled quconfig.dat, the user's, the current directory's, the command line and
// the P key. The three files are looked for here; readConfigFile applies them.
#pragma once

#include <string>
#include <vector>

namespace quivenal {

struct ConfigLayer {
    std::string title; // "bundled", "your own", "current directory"
    std::string path;  // the file read, or where it was looked for; "" when nowhere
    bool isRead = false;
    std::string note; // why it is not read: "no such file", "a FIFO, not a regular file", ...
};

// The quconfig.dat layers in the order they apply. Each is opened to see that it can be read
// (one that cannot is passed over with a line on standard error); the current directory's
// file is not read again when it is the bundled or the user's file itself.
std::vector<ConfigLayer> configLayers();

// --settings: the layers, with each file's path and whether it is read, and the folders that
// place files, maps and fonts are looked for in, nearest first; on standard output.
void listSettings();

} // namespace quivenal
