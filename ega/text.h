// Bitmap fonts in four slots and text drawn with them on the page being drawn.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ega {

constexpr int FontSlotCount = 4;
// Glyph rows per slot: 0 the ROM 8 x 14 set, 1 "8x9.fon", 2 the ROM 8 x 8 set, 3 "4x6.fon".
constexpr int FontHeights[FontSlotCount] = {14, 9, 8, 6};
constexpr const char* FontFileNames[FontSlotCount] = {"14x9.fon", "8x9.fon", "8x8.fon", "4x6.fon"};

void drawChar(int16_t& x, int16_t y, uint8_t code);
void drawText(int16_t x, int16_t y, std::string_view text);

// A text of our glyphs, one unit a character cell: bits 0-7 hold its code page 437 code, the
// bits above the Unicode letter beyond code page 437 that the cell shows from the slot's
// companion table, 0 for none. Where the table lacks the letter, the code stands in for it.
using GlyphText = std::u32string;

constexpr char32_t glyphUnit(uint8_t code, char32_t letter = 0) {
    return letter << 8 | code;
}
constexpr uint8_t codeOf(char32_t unit) {
    return static_cast<uint8_t>(unit & 0xFF);
}
constexpr char32_t letterOf(char32_t unit) {
    return unit >> 8;
}
// Code page 437 text as glyphs, and the code page 437 codes of glyphs.
GlyphText glyphTextOf(std::string_view codes);
std::string codesOf(const GlyphText& text);

// Draws a text of glyphs as drawText draws its codes, each letter beyond code page 437 from
// the slot's companion table.
void drawGlyphText(int16_t x, int16_t y, const GlyphText& text);

// The glyph table of a slot, fetched as drawChar fetches it (for tests and text read-back).
const uint8_t* fontTable(int slot);

// Empties the slots and the companion tables and marks the ROM sets not fetched (program
// start).
void resetFonts();

} // namespace ega
