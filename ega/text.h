// Bitmap fonts in four slots and text drawn with them on the page being drawn.
#pragma once

#include <cstdint>
#include <string_view>

namespace ega {

constexpr int FontSlotCount = 4;
// Glyph rows per slot: 0 the ROM 8 x 14 set, 1 "8x9.fon", 2 the ROM 8 x 8 set, 3 "4x6.fon".
constexpr int FontHeights[FontSlotCount] = {14, 9, 8, 6};
constexpr const char* FontFileNames[FontSlotCount] = {"14x9.fon", "8x9.fon", "8x8.fon", "4x6.fon"};

void drawChar(int16_t& x, int16_t y, uint8_t code);
void drawText(int16_t x, int16_t y, std::string_view text);

// The glyph table of a slot, fetched as drawChar fetches it (for tests and text read-back).
const uint8_t* fontTable(int slot);

// Empties the slots and marks the ROM sets not fetched (program start).
void resetFonts();

} // namespace ega
