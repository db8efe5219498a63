// Directory search by a DOS pattern ("MAP*.EGA", "NEW\\*.MAP") with an attribute mask, where
// the pattern points and then along the user's folder and the data path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// Directory entry attributes.
constexpr uint8_t ReadOnlyAttribute = 0x01;
constexpr uint8_t HiddenAttribute = 0x02;
constexpr uint8_t SystemAttribute = 0x04;
constexpr uint8_t VolumeIdAttribute = 0x08;
constexpr uint8_t DirectoryAttribute = 0x10;
constexpr uint8_t ArchiveAttribute = 0x20;
constexpr uint8_t AnyFileAttributes = 0x3F;

struct SearchEntry {
    std::string name; // the name as stored on the host (no directory part)
    uint8_t attributes = 0;
    uint32_t size = 0;
    bool isInSearchPath = false; // found in the user's folder or a data directory
};
struct Search {
    std::vector<SearchEntry> matches;
    std::size_t next = 0;
};
// 0 and the first entry, or a DOS code (18 no more files, 3 path not found).
int findFirst(Search& search, std::string_view pattern, uint8_t attributes, SearchEntry& entry);
int findNext(Search& search, SearchEntry& entry);
// The same search that lists the matches where the pattern points and, after them, those of
// the user's folder and those of the first data directory that has any.
int findFirstWithData(Search& search, std::string_view pattern, uint8_t attributes,
                      SearchEntry& entry);

} // namespace dos
