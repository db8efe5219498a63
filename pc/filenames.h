// How DOS names become host paths: "\" as a separator, trailing dots dropped, names matched
// without regard to case (the exact spelling first), DOS wild-card patterns, and the few
// questions about host paths that the file layer asks. The programs reach these through
// files.h.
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

// Resolves name on the host as the file layer does for every open: each directory and the file
// spelled exactly as given when such an entry exists, else the first entry equal to it without
// regard to case. 0 with hostPath (the name as given in its resolved directory when no entry
// exists; exists tells), or PathNotFound when a directory on the way is missing.
int resolveName(std::string_view name, std::string& hostPath, bool& exists);

bool hasWildCard(std::string_view text);

// True when a DOS pattern with "*" and "?" matches a name (without regard to case).
bool matchesPattern(std::string_view pattern, std::string_view name);

// True when path is a directory (or a link to one).
bool isDirectory(const std::string& path);

// The current directory as an absolute path ("" when it cannot be told).
std::string currentDirectory();

// True when both paths lead to one file (a link, another spelling of a folder).
bool isSameFile(const std::string& a, const std::string& b);

} // namespace dos
