// The companion glyph tables: for each font slot, glyphs of letters beyond code page 437,
// read from a text file beside the slot's font file. Each table lists its own letters, so
// a user can add one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ega/text.h"

namespace ega {

constexpr const char* CompanionFileNames[FontSlotCount] = {"14x9.glyphs", "8x9.glyphs",
                                                           "8x8.glyphs", "4x6.glyphs"};

// The Latin blocks, where the letters of names lie: ASCII to Latin Extended-B, and Latin
// Extended Additional. Their characters are counted one after the other.
struct CodeBlock {
    char32_t first, last;
};
constexpr CodeBlock LatinBlocks[] = {{0x0000, 0x024F}, {0x1E00, 0x1EFF}};
constexpr std::size_t LatinCodes = (0x024F + 1) + (0x1EFF - 0x1E00 + 1);

// The place of a character among the Latin blocks' LatinCodes; none for another.
constexpr std::optional<std::size_t> latinPlace(char32_t code) {
    std::size_t before = 0;
    for (const CodeBlock& block : LatinBlocks) {
        if (code >= block.first && code <= block.last) return before + (code - block.first);
        before += block.last - block.first + 1;
    }
    return std::nullopt;
}

struct CompanionTable {
    std::vector<char32_t> letters; // in code point order
    std::vector<uint8_t> glyphs;   // a glyph of the slot's height for each letter, in order
    // For each character of the Latin blocks, 1 + its place in `letters`, 0 for none.
    std::vector<uint16_t> latinLetters = std::vector<uint16_t>(LatinCodes, 0);
};

// What is wrong with a table's text, and on which line.
struct CompanionFault {
    int line = 0;
    std::string message;
};

// A table from its text, for glyphs of `height` rows: after comment lines ("#") the line
// "height H", then for each letter a line "U+" and its code point in hexadecimal (anything
// may follow after a space), and H lines of 8 pixels, "#" set and "." clear. Blank lines
// and comment lines may stand between glyphs. None, and the fault, for any other text.
std::optional<CompanionTable> parseCompanionTable(std::string_view text, int height,
                                                  CompanionFault& fault);

// The slot's companion table, read the first time it is asked for: from its file where one
// is found, else, for slots 0 and 2, the table built in beside their character sets; a file
// with a fault is named in a warning and not used.
const CompanionTable& companionTable(int slot);

// The glyph of a letter in a table of glyphs of `height` rows; null when the table lacks it.
const uint8_t* glyphOf(const CompanionTable& table, char32_t letter, int height);

// The glyph of a letter in the slot's companion table; null when the table lacks it.
const uint8_t* companionGlyph(int slot, char32_t letter);

// Whether the companion table of the 8 x 14 or the 8 x 8 set, the fonts of names, has the
// letter.
bool hasCompanionLetter(char32_t letter);

// A count that changes whenever a table is read or the tables are forgotten, for what is
// worked out from them to be worked out again.
uint32_t companionTablesRead();

// Reads the four companion tables as the clock would, each fault a warning; the number of
// tables read from files.
int checkCompanionTables();

// Forgets the tables read (program start).
void resetCompanionTables();

} // namespace ega
