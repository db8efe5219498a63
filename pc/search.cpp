/*
 * Does the whole of a directory search in its first call, then hands the results out one at a
 * time. Both ways of starting go through search, which reads the directories, filters and sorts
 * their entries into the caller's Search, and returns the first through findNext. Later calls only
 * move an index along that list, so files made or removed meanwhile don't change it.
 */
#include "pc/search.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pc/filenames.h"
#include "pc/newfile.h"
#include "pc/searchpath.h"
#include "pc/types.h"

namespace dos {

namespace {

// Links are followed, so a link reports its target's kind and size. A link to nothing returns 0
// before the later tests, and so passes as a normal, empty file even if its name begins with a
// dot.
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
        if (name.starts_with(platform::TemporaryPrefix)) continue;
        if (!matchesPattern(leafPattern, name)) continue;
        SearchEntry found;
        found.name = name;
        found.attributes =
            attributesOf(joinPath(directory.empty() ? "." : directory, name), name, found.size);
        // Normal files always match; hidden and system files and directories only when asked.
        const uint8_t special =
            found.attributes & (HiddenAttribute | SystemAttribute | DirectoryAttribute);
        // A hidden directory has 0x12 here: asked for with 0x10, 0x02 is left over and it is
        // skipped; with 0x12 nothing is left and it is listed.
        if ((special & ~attributes) != 0) continue;
        matches.push_back(found);
    }
    ::closedir(stream);
    // readdir promises no order. Each call gets an empty list, so every directory's matches are
    // sorted among themselves.
    std::sort(matches.begin(), matches.end(),
              [](const SearchEntry& a, const SearchEntry& b) { return a.name < b.name; });
    return 0;
}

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
        // Tested anew for each call, so without withData a match in the user's folder keeps the
        // data path out.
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
            // A match further on makes up for a directory missing where the pattern points:
            // PathNotFound becomes success.
            code = 0;
            return;
        }
    };
    if (!userFolder().empty()) searchFurther({userFolder()});
    searchFurther(dataPath());
    // Still set only when that directory failed and nothing turned up elsewhere; a readable one
    // without matches ends in NoMoreFiles instead.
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
    // At the end entry is left untouched, and further calls give the same code.
    if (search.next >= search.matches.size()) return NoMoreFiles;
    entry = search.matches[search.next++];
    return 0;
}

} // namespace dos
