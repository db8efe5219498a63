// The screen on view as pixels, and as colour indexes.
#include "host/render.h"

#include <cstring>

#include "pc/adapter.h"
#include "pc/romfont.h"

namespace platform {

// Bits 6 and 7 of the code are ignored. For example, code 0x14 sets bits 2 and 4, so red gets 170,
// green 85 and blue 0, which gives 0xAA5500; code 0x3F gives 0xFFFFFF.
uint32_t paletteColour(uint8_t code) {
    // Bits 0-2: blue, green, red at two thirds; bits 3-5: the same at one third.
    const auto channel = [code](int primaryBit, int secondaryBit) {
        return static_cast<uint32_t>(((code >> primaryBit) & 1) * 170 +
                                     ((code >> secondaryBit) & 1) * 85);
    };
    return channel(2, 5) << 16 | channel(1, 4) << 8 | channel(0, 3);
}

namespace {

// For a byte of one plane, its eight pixels' bits in that plane's place of eight packed
// 4-bit colour indexes (leftmost pixel in the low nibble).
struct PlaneSpread {
    std::array<std::array<uint32_t, 256>, adapter::PlaneCount> table{};
    PlaneSpread() {
        // Each plane sets only its own bit of every nibble, so the four planes' entries can be
        // joined with a plain OR. In plane 1, value 0x80 gives 0x00000002 (leftmost pixel) and
        // value 0x01 gives 0x20000000 (rightmost).
        for (int plane = 0; plane < adapter::PlaneCount; ++plane)
            for (int value = 0; value < 256; ++value)
                for (int pixel = 0; pixel < 8; ++pixel)
                    if ((value >> (7 - pixel)) & 1)
                        table[plane][value] |= 1u << (pixel * 4 + plane);
    }
};
// Filled during static initialization, so the render functions must not be called from another
// file's static initializers, which may run before it.
const PlaneSpread planeSpread;

// For a byte of one plane, its eight pixels' bits in that plane's place of eight indexes, one
// byte each in memory order (leftmost pixel first).
struct PlaneBytesSpread {
    std::array<std::array<uint64_t, 256>, adapter::PlaneCount> table{};
    PlaneBytesSpread() {
        for (int plane = 0; plane < adapter::PlaneCount; ++plane)
            for (int value = 0; value < 256; ++value) {
                uint8_t pixels[8] = {};
                for (int pixel = 0; pixel < 8; ++pixel)
                    pixels[pixel] = static_cast<uint8_t>(((value >> (7 - pixel)) & 1) << plane);
                // Copying the bytes, rather than shifting them into place, keeps the leftmost
                // pixel first in memory on either byte order. In plane 2, value 0x81 becomes the
                // bytes 4, 0, 0, 0, 0, 0, 0, 4.
                std::memcpy(&table[plane][value], pixels, sizeof pixels);
            }
    }
};
const PlaneBytesSpread planeBytesSpread;

} // namespace

// Reads the card's planes directly and fills the whole picture in one run of out, so every byte
// column must yield exactly eight pixels or all later ones shift.
void renderGraphicsPage(ScreenPixels& pixels, uint16_t pageOffset) {
    const adapter::Card& card = adapter::card;
    std::array<uint32_t, 16> colours{};
    for (int index = 0; index < 16; ++index)
        colours[index] = paletteColour(card.paletteRegisters[index]);
    // Two neighbouring pixels at a time: their two indexes to their two colours.
    std::array<std::array<uint32_t, 2>, 256> pairs{};
    // The low nibble is the left pixel, as in planeSpread: pair 0x21 gives colours[1], then
    // colours[2].
    for (int pair = 0; pair < 256; ++pair) pairs[pair] = {colours[pair & 15], colours[pair >> 4]};
    const auto& spread = planeSpread.table;
    uint32_t* out = pixels.data();
    for (int y = 0; y < ScreenHeight; ++y) {
        for (int column = 0; column < adapter::RowBytes; ++column) {
            // The cast wraps the offset at 65536, so a page that starts near the end of the
            // address range carries on from offset 0.
            const uint16_t offset =
                static_cast<uint16_t>(pageOffset + y * adapter::RowBytes + column);
            const uint32_t indexes =
                spread[0][card.planes[0][offset]] | spread[1][card.planes[1][offset]] |
                spread[2][card.planes[2][offset]] | spread[3][card.planes[3][offset]];
            for (int pair = 0; pair < 4; ++pair) {
                const auto& two = pairs[(indexes >> (pair * 8)) & 0xFF];
                *out++ = two[0];
                *out++ = two[1];
            }
        }
    }
}

// Draws the cells without a cursor; in the presenter, drawTextCursor adds it to the indexes.
void renderTextScreen(ScreenPixels& pixels) {
    const uint8_t* font = bios::romCharacterSet(CellHeight);
    std::array<uint32_t, 16> colours{};
    for (int index = 0; index < 16; ++index)
        colours[index] = paletteColour(adapter::card.paletteRegisters[index]);
    for (int row = 0; row < console::Rows; ++row) {
        for (int column = 0; column < console::Columns; ++column) {
            const console::Cell cell = textScreen.cells[row * console::Columns + column];
            const uint32_t foreground = colours[cell.attribute & 0x0F];
            // The mask drops the attribute's top bit, leaving backgrounds 0 to 7: attribute 0x9E
            // draws colour 14 on colour 1.
            const uint32_t background = colours[(cell.attribute >> 4) & 0x07];
            for (int line = 0; line < CellHeight; ++line) {
                // Without a font, a character above the space shows as a block six pixels wide and
                // the rest stay blank.
                const uint8_t bits = font != nullptr ? font[cell.character * CellHeight + line]
                                                     : (cell.character > ' ' ? 0x7E : 0x00);
                uint32_t* out = &pixels[(row * CellHeight + line) * ScreenWidth + column * 8];
                for (int bit = 7; bit >= 0; --bit)
                    *out++ = ((bits >> bit) & 1) ? foreground : background;
            }
        }
    }
}

ScreenColours screenColours() {
    ScreenColours colours{};
    for (int index = 0; index < 16; ++index)
        colours[index] = paletteColour(adapter::card.paletteRegisters[index]);
    return colours;
}

// Rows and bytes are half-open ranges, and indexes outside them are left as they were: bytes 3 to
// 5 rewrite pixels 24 to 39 of each row. The plane pointers must point at the start of the page,
// since nothing wraps here as it does in renderGraphicsPage.
void renderGraphicsIndexes(ScreenIndexes& indexes, const PagePlanes& page, int firstRow, int endRow,
                           int firstByte, int endByte) {
    const auto& spread = planeBytesSpread.table;
    for (int y = firstRow; y < endRow; ++y) {
        uint8_t* out = &indexes[static_cast<std::size_t>(y) * ScreenWidth + firstByte * 8];
        const int rowStart = y * adapter::RowBytes;
        for (int column = rowStart + firstByte; column < rowStart + endByte; ++column) {
            const uint64_t eight = spread[0][page[0][column]] | spread[1][page[1][column]] |
                                   spread[2][page[2][column]] | spread[3][page[3][column]];
            std::memcpy(out, &eight, sizeof eight);
            out += 8;
        }
    }
}

// cells is the whole screen's array even when one cell is drawn. A redrawn cell loses any cursor
// lines in it, so takeTextChanges calls drawTextCursor after this, not before.
void renderTextIndexes(ScreenIndexes& indexes, const console::Cell* cells, int firstRow, int endRow,
                       int firstColumn, int endColumn) {
    const uint8_t* font = bios::romCharacterSet(CellHeight);
    for (int row = firstRow; row < endRow; ++row) {
        for (int column = firstColumn; column < endColumn; ++column) {
            const console::Cell cell = cells[row * console::Columns + column];
            const uint8_t foreground = cell.attribute & 0x0F;
            const uint8_t background = (cell.attribute >> 4) & 0x07;
            for (int line = 0; line < CellHeight; ++line) {
                const uint8_t bits = font != nullptr ? font[cell.character * CellHeight + line]
                                                     : (cell.character > ' ' ? 0x7E : 0x00);
                uint8_t* out = &indexes[(row * CellHeight + line) * ScreenWidth + column * 8];
                for (int bit = 7; bit >= 0; --bit)
                    *out++ = ((bits >> bit) & 1) ? foreground : background;
            }
        }
    }
}

void renderScreen(ScreenPixels& pixels) {
    if (adapter::isGraphicsMode())
        renderGraphicsPage(pixels, adapter::card.shownPageOffset);
    else
        renderTextScreen(pixels);
}

} // namespace platform
