// Pixel and line primitives on the page being drawn, through the card's registers.
#pragma once

#include <cstdint>

namespace ega {

void plotPixelPreset(int16_t x, int16_t y);
void plotPixel(int16_t x, int16_t y);
uint8_t readPixel(int16_t x, int16_t y);
bool isPixelColour(int16_t x, int16_t y, uint8_t colour);
void drawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void drawEllipse(int16_t cx, int16_t cy, int16_t rx, int16_t ry);
void fillSpan(int16_t x1, int16_t y, int16_t x2);
// Columns x1 to x2 of row y, clipped to the screen, where the pattern byte has a 1 bit
// (bit 7 the leftmost column of each byte).
void fillSpanPattern(int16_t x1, int16_t y, int16_t x2, uint8_t pattern);

} // namespace ega
