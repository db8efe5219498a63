#include "pc/filenames.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/ascii.h"
#include "pc/files.h"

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
    DIR* stream = ::opendir(dir.c_str());
    if (stream == nullptr) return false;
    std::vector<std::string> candidates;
    while (const dirent* entry = ::readdir(stream))
        if (equalsIgnoringAsciiCase(entry->d_name, name)) candidates.emplace_back(entry->d_name);
    ::closedir(stream);
    if (candidates.empty()) return false;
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
        split.directory = slash == 0 ? "/" : path.substr(0, slash);
        split.leaf = path.substr(slash + 1);
    }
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
        resolved = "/";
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

namespace {

std::vector<std::string> dataDirectories;
bool isDataPathSet = false;

std::vector<std::string> defaultDataPath() {
    if (const char* variable = std::getenv("QUIVENAL_DATA")) {
        std::vector<std::string> directories;
        std::string list = variable;
        std::size_t start = 0;
        while (start <= list.size()) {
            std::size_t end = list.find(':', start);
            if (end == std::string::npos) end = list.size();
            if (end > start) directories.push_back(list.substr(start, end - start));
            start = end + 1;
        }
        return directories;
    }
    // An installed program finds the data installed beside it (PREFIX/bin and
    // PREFIX/share/quivenal), wherever the prefix was moved; a program run from its build
    // tree finds the source tree's data/. An installed copy never looks into the tree it was
    // built from.
    std::vector<std::string> directories;
    char executable[4096];
    const ssize_t length = readlink("/proc/self/exe", executable, sizeof executable - 1);
    std::string programDirectory;
    if (length > 0) {
        const std::string path(executable, static_cast<std::size_t>(length));
        programDirectory = path.substr(0, path.find_last_of('/'));
        const std::string beside = programDirectory + "/../share/quivenal";
        struct stat info {};
        if (stat(beside.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            directories.push_back(beside);
    }
#if defined(QUIVENAL_SOURCE_DATA_DIR) && defined(QUIVENAL_BINARY_DIR)
    char* buildTree = realpath(QUIVENAL_BINARY_DIR, nullptr);
    if (buildTree != nullptr && programDirectory == buildTree)
        directories.emplace_back(QUIVENAL_SOURCE_DATA_DIR);
    std::free(buildTree);
#endif
#ifdef QUIVENAL_INSTALL_DATA_DIR
    directories.emplace_back(QUIVENAL_INSTALL_DATA_DIR);
#endif
    return directories;
}

} // namespace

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

uint8_t attributesOf(const std::string& path, const std::string& name, uint32_t& size) {
    struct stat info {};
    size = 0;
    if (::stat(path.c_str(), &info) != 0) return 0;
    uint8_t attributes = 0;
    if (S_ISDIR(info.st_mode)) {
        attributes |= DirectoryAttribute;
    } else {
        attributes |= ArchiveAttribute;
        size = info.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(info.st_size);
    }
    if (::access(path.c_str(), W_OK) != 0) attributes |= ReadOnlyAttribute;
    if (!name.empty() && name.front() == '.') attributes |= HiddenAttribute;
    return attributes;
}

// The matches of leafPattern in directory (already resolved); 0 or PathNotFound.
int searchDirectory(const std::string& directory, const std::string& leafPattern,
                    uint8_t attributes, std::vector<SearchEntry>& matches) {
    DIR* stream = ::opendir(directory.empty() ? "." : directory.c_str());
    if (stream == nullptr) return PathNotFound;
    while (const dirent* entry = ::readdir(stream)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        // A file still being written is no one's input.
        if (name.starts_with(TemporaryPrefix)) continue;
        if (!matchesPattern(leafPattern, name)) continue;
        SearchEntry found;
        found.name = name;
        found.attributes =
            attributesOf(joinPath(directory.empty() ? "." : directory, name), name, found.size);
        // Normal files always match; hidden and system files and directories only when asked.
        const uint8_t special =
            found.attributes & (HiddenAttribute | SystemAttribute | DirectoryAttribute);
        if ((special & ~attributes) != 0) continue;
        matches.push_back(found);
    }
    ::closedir(stream);
    std::sort(matches.begin(), matches.end(),
              [](const SearchEntry& a, const SearchEntry& b) { return a.name < b.name; });
    return 0;
}

} // namespace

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

namespace {

// The matches where the pattern points; then, when withData is set or there are none yet,
// those of the user's folder, and in the same way those of the first data directory that
// has any.
int search(Search& search, std::string_view pattern, uint8_t attributes, SearchEntry& entry,
           bool withData) {
    search = Search{};
    SplitName split = splitName(pattern);
    if (split.leaf.empty()) split.leaf = "*.*";
    std::string directory;
    int code = resolveDirectory("", split.directory, directory);
    if (code == 0) code = searchDirectory(directory, split.leaf, attributes, search.matches);
    const auto searchFurther = [&](const std::vector<std::string>& bases) {
        if ((!withData && !search.matches.empty()) || split.isAbsolute) return;
        for (const std::string& base : bases) {
            std::string furtherDirectory;
            std::vector<SearchEntry> found;
            if (resolveDirectory(base, split.directory, furtherDirectory) != 0) continue;
            if (searchDirectory(furtherDirectory, split.leaf, attributes, found) != 0) continue;
            if (found.empty()) continue;
            for (SearchEntry& match : found) {
                match.isInSearchPath = true;
                search.matches.push_back(std::move(match));
            }
            code = 0;
            return;
        }
    };
    if (!userFolder().empty()) searchFurther({userFolder()});
    searchFurther(dataPath());
    if (code != 0) return code;
    return findNext(search, entry);
}

} // namespace

int findFirst(Search& found, std::string_view pattern, uint8_t attributes, SearchEntry& entry) {
    return search(found, pattern, attributes, entry, false);
}

int findFirstWithData(Search& found, std::string_view pattern, uint8_t attributes,
                      SearchEntry& entry) {
    return search(found, pattern, attributes, entry, true);
}

int findNext(Search& search, SearchEntry& entry) {
    if (search.next >= search.matches.size()) return NoMoreFiles;
    entry = search.matches[search.next++];
    return 0;
}

void setDataPath(std::vector<std::string> directories) {
    dataDirectories = std::move(directories);
    isDataPathSet = true;
}

const std::vector<std::string>& dataPath() {
    if (!isDataPathSet) setDataPath(defaultDataPath());
    return dataDirectories;
}

void resetDataPath() {
    dataDirectories.clear();
    isDataPathSet = false;
}

namespace {

std::string userDirectory;

bool isAbsolutePath(const char* path) {
    return path != nullptr && path[0] == '/';
}

} // namespace

void setUserFolder(std::string directory) {
    userDirectory = std::move(directory);
}

const std::string& userFolder() {
    return userDirectory;
}

std::string userConfigFolder(std::string_view programName) {
#ifdef __EMSCRIPTEN__
    // The web page has no user's files: its only files are the bundled ones.
    (void)programName;
    return {};
#else
    // A relative XDG_CONFIG_HOME is no folder of anyone's and is passed over, as is the
    // variable set empty.
    const std::string name(programName);
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); isAbsolutePath(config))
        return joinPath(config, name);
    if (const char* home = std::getenv("HOME"); isAbsolutePath(home))
        return joinPath(joinPath(home, ".config"), name);
    return {};
#endif
}

std::string currentDirectory() {
    char* path = ::getcwd(nullptr, 0);
    if (path == nullptr) return {};
    std::string directory = path;
    std::free(path);
    return directory;
}

bool isSameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace dos
