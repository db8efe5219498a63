// The four palette tables and the colour editor of the CSET keyword.
#pragma once

#include <array>
#include <cstdint>

using PaletteTable = std::array<uint8_t, 17>;  // registers 0..15, then the border

extern PaletteTable palette;  // in force; edited by CSET and COL
extern const PaletteTable loadingPalette;
extern const PaletteTable toolPalette;
extern const PaletteTable standardPalette;
void resetPalettes();

void editColours();
