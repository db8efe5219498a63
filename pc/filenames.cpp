/*
 * Turns DOS names into host paths and matches wild-card patterns against names. A name is split
 * into directory and leaf; the directory is walked part by part from a base folder, each part
 * looked up among the entries really there, and the leaf is looked up last in the same way.
 * Results come back through reference arguments beside a DOS code, 0 for success. Nothing is kept
 * between calls, so an answer holds only for the file system as it was then.
 */
#include "pc/filenames.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "base/ascii.h"
#include "pc/types.h"

namespace dos {

bool isDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

namespace {

bool exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

} // namespace

// An empty directory means the current one and must add no "/", which would turn "A.TXT" into
// "/A.TXT" at the root.
std::string joinPath(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    if (directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

bool findEntry(const std::string& directory, const std::string& name, std::string& found) {
    const std::string dir = directory.empty() ? "." : directory;
    if (name == "." || name == ".." || exists(joinPath(dir, name))) {
        found = name;
        return exists(joinPath(dir, name));
    }
    // exists follows links, so a link to nowhere fails the test above even when spelled exactly.
    // The listing still finds it, which lets the open that follows say what is wrong.
    DIR* stream = ::opendir(dir.c_str());
    if (stream == nullptr) return false;
    std::vector<std::string> candidates;
    while (const dirent* entry = ::readdir(stream))
        if (equalsIgnoringAsciiCase(entry->d_name, name)) candidates.emplace_back(entry->d_name);
    ::closedir(stream);
    if (candidates.empty()) return false;
    // readdir promises no order; sorting makes the choice repeatable. For "readme" with "Readme"
    // and "README" present, "README" wins, as "E" sorts before "e".
    std::sort(candidates.begin(), candidates.end());
    found = candidates.front();
    return true;
}

SplitName splitName(std::string_view name) {
    std::string path(name);
    std::replace(path.begin(), path.end(), '\\', '/');
    SplitName split;
    split.isAbsolute = !path.empty() && path.front() == '/';
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        split.leaf = path;
    } else {
        // A slash at 0 needs "/" spelled out, since substr(0, 0) is "", the current directory.
        // "SUB\A.TXT" gives "SUB" and "A.TXT".
        split.directory = slash == 0 ? "/" : path.substr(0, slash);
        split.leaf = path.substr(slash + 1);
    }
    // "A.." ends as "A", but "..." stops at "..": the guards keep the two special names whole.
    while (!split.leaf.empty() && split.leaf.back() == '.' && split.leaf != "." &&
           split.leaf != "..")
        split.leaf.pop_back();
    return split;
}

int resolveDirectory(const std::string& base, const std::string& directory, std::string& resolved) {
    resolved = base;
    if (directory.empty()) return 0;
    std::size_t start = 0;
    if (directory.front() == '/') {
        resolved.assign(1, '/');
        start = 1;
    }
    while (start <= directory.size()) {
        std::size_t end = directory.find('/', start);
        if (end == std::string::npos) end = directory.size();
        const std::string part = directory.substr(start, end - start);
        start = end + 1;
        if (part.empty()) continue;
        std::string found;
        if (!findEntry(resolved, part, found)) return PathNotFound;
        // The spelling found is added, not the one given, so the next part is looked up in a
        // directory that exists.
        resolved = joinPath(resolved, found);
        if (!isDirectory(resolved)) return PathNotFound;
    }
    return 0;
}

int resolveExisting(const std::string& base, const SplitName& split, std::string& hostPath) {
    std::string directory;
    if (const int code = resolveDirectory(base, split.directory, directory)) return code;
    if (split.leaf.empty()) return FileNotFound;
    std::string found;
    if (!findEntry(directory, split.leaf, found)) return FileNotFound;
    hostPath = joinPath(directory, found);
    return 0;
}

bool hasWildCard(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}

int resolveName(std::string_view name, std::string& hostPath, bool& exists) {
    const SplitName split = splitName(name);
    std::string directory;
    if (const int code = resolveDirectory("", split.directory, directory)) return code;
    std::string leaf = split.leaf;
    std::string found;
    exists = !leaf.empty() && findEntry(directory, leaf, found);
    if (exists) leaf = found;
    hostPath = joinPath(directory, leaf);
    return 0;
}

// DOS matching: the name part and the extension (after the last dot) are matched separately;
// "*" takes the rest of its part, "?" one character or the end of the part.
namespace {

bool matchesPart(std::string_view pattern, std::string_view part) {
    std::size_t i = 0;
    for (const char p : pattern) {
        if (p == '*') return true;
        if (p == '?') {
            if (i < part.size()) ++i;
            continue;
        }
        if (i >= part.size() || std::toupper(static_cast<unsigned char>(p)) !=
                                    std::toupper(static_cast<unsigned char>(part[i])))
            return false;
        ++i;
    }
    return i == part.size();
}

void splitExtension(std::string_view name, std::string_view& base, std::string_view& extension) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        base = name;
        extension = {};
    } else {
        base = name.substr(0, dot);
        extension = name.substr(dot + 1);
    }
}

} // namespace

// A pattern without a dot has an empty extension, which only an empty one matches: "*" takes
// "README" but not "README.TXT", while "*.*" takes both.
bool matchesPattern(std::string_view pattern, std::string_view name) {
    std::string_view patternBase, patternExtension, nameBase, nameExtension;
    const std::size_t dot = pattern.rfind('.');
    if (dot == std::string_view::npos) {
        patternBase = pattern;
        patternExtension = {};
    } else {
        patternBase = pattern.substr(0, dot);
        patternExtension = pattern.substr(dot + 1);
    }
    splitExtension(name, nameBase, nameExtension);
    return matchesPart(patternBase, nameBase) && matchesPart(patternExtension, nameExtension);
}

std::string currentDirectory() {
    char* path = ::getcwd(nullptr, 0);
    if (path == nullptr) return {};
    std::string directory = path;
    std::free(path);
    return directory;
}

// An inode number is unique only within its device, so both must agree. If either path cannot be
// examined the answer is false, even for equal strings.
bool isSameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace dos
