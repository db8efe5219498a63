// The four palette tables and the colour editor of the CSET keyword.
#pragma once

#include <array>
#include <cstdint>

namespace quivenal {

using PaletteTable = std::array<uint8_t, 17>; // registers 0..15, then the border

extern PaletteTable palette; // in force; edited by CSET and COL
extern const PaletteTable loadingPalette;
extern const PaletteTable toolPalette;
extern const PaletteTable standardPalette;
void resetPalettes();

// The colour editor of the CSET keyword: shows every entry with its code and a sample, takes
// lines of an entry number and the letters of its colour until an empty line.
void editColours();
// The editor's screen and prompt, as each round of editColours writes it.
void drawColourEditor();

} // namespace quivenal
