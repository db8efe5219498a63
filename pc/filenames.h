// How DOS names become host paths: "\" as a separator, names matched without regard to
// case (the exact spelling first), the data path and the directory search. The file layer's
// own helpers; the programs reach these through files.h.
#pragma once

#include <string>
#include <string_view>

namespace dos {

// A DOS name in host form: "\" becomes "/", trailing dots of the last part are dropped.
struct SplitName {
    std::string directory; // "" for the current directory; ends without "/" (or is "/")
    std::string leaf;
    bool isAbsolute = false;
};

SplitName splitName(std::string_view name);

std::string joinPath(const std::string& directory, const std::string& name);

// The entry of directory whose name equals name without regard to case: the exact name when
// it exists, else the first such entry in byte order.
bool findEntry(const std::string& directory, const std::string& name, std::string& found);

// Resolves a directory part component by component without regard to case, under base.
// Returns 0 or PathNotFound.
int resolveDirectory(const std::string& base, const std::string& directory, std::string& resolved);

// Finds an existing file (or directory) named name under base. 0, FileNotFound or PathNotFound.
int resolveExisting(const std::string& base, const SplitName& split, std::string& hostPath);

bool hasWildCard(std::string_view text);

} // namespace dos
