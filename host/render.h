// The screen on view, the shown graphics page or the text screen, as host pixels through the
// palette registers, and as colour indexes.
#pragma once

#include <array>
#include <cstdint>

#include "pc/textscreen.h"
#include "pc/types.h"

namespace platform {

// The 24-bit colour (0xRRGGBB) of a 6-bit palette code: two bits a channel.
uint32_t paletteColour(uint8_t code);

// The screen on view as 0xRRGGBB pixels, row by row.
using ScreenPixels = std::array<uint32_t, ScreenWidth * ScreenHeight>;
void renderScreen(ScreenPixels& pixels);
void renderGraphicsPage(ScreenPixels& pixels, uint16_t pageOffset);
void renderTextScreen(ScreenPixels& pixels);

// The screen as 4-bit colour indexes, row by row, and the colours of the 16 indexes now.
using ScreenIndexes = std::array<uint8_t, ScreenWidth * ScreenHeight>;
using ScreenColours = std::array<uint32_t, 16>;
ScreenColours screenColours();

// A rectangle of pixels: of the screen, or of a window.
struct PixelRect {
    int x = 0, y = 0;
    int width = 0, height = 0;
    bool isEmpty() const { return width <= 0 || height <= 0; }
};

// Rows [firstRow, endRow) and bytes [firstByte, endByte) of each row, read from the four planes
// of a page (each plane's bytes of the page, 80 a row).
using PagePlanes = std::array<const uint8_t*, 4>;
void renderGraphicsIndexes(ScreenIndexes& indexes, const PagePlanes& page, int firstRow, int endRow,
                           int firstByte, int endByte);
// Cells [firstColumn, endColumn) of text rows [firstRow, endRow) of cells (80 a row).
void renderTextIndexes(ScreenIndexes& indexes, const console::Cell* cells, int firstRow, int endRow,
                       int firstColumn, int endColumn);

} // namespace platform
