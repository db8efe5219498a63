// What is on view: the text screen's buffer, and the whole 640 x 350 screen (the shown
// graphics page or the text screen) as host pixels through the palette registers.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/types.h"

namespace platform {

constexpr int ScreenWidth = 640;
constexpr int ScreenHeight = 350;
constexpr int CellHeight = 14; // the 8 x 14 font: 25 rows of 14 pixels fill 350

struct TextScreen {
    std::array<console::Cell, console::Columns * console::Rows> cells{};
    int column = 0; // 0-based cursor
    int row = 0;
    uint8_t attribute = 0x07;
    uint32_t serial = 0; // bumped by every change that shows
};
extern TextScreen textScreen;

void resetTextScreen(); // blanks in attribute 07h, cursor home, attribute 07h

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

// A code page 437 character as a Unicode code point, and as UTF-8 (0 and 255 as a space).
char32_t cp437CodePoint(uint8_t character);
std::string cp437ToUtf8(uint8_t character);
// The text screen as UTF-8: 25 lines, trailing blanks removed, trailing empty lines dropped
// when trimEmptyLines.
std::string textScreenAsUtf8(bool trimEmptyLines = true);

} // namespace platform
