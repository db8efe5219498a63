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

struct CompanionTable {
    std::vector<char32_t> letters; // in code point order
    std::vector<uint8_t> glyphs;   // a glyph of the slot's height for each letter, in order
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

// The glyph of a letter in the slot's companion table; null when the table lacks it. The
// table is read the first time it is asked for: from its file where one is found, else, for
// slots 0 and 2, the table built in beside their character sets; a file with a fault is
// named in a warning and not used.
const uint8_t* companionGlyph(int slot, char32_t letter);

// Whether the companion table of the 8 x 14 or the 8 x 8 set, the fonts of names, has the
// letter.
bool hasCompanionLetter(char32_t letter);

// Reads the four companion tables as the clock would, each fault a warning; the number of
// tables read from files.
int checkCompanionTables();

// Forgets the tables read (program start).
void resetCompanionTables();

} // namespace ega
