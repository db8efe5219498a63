// Pixels, lines, ellipse outlines and horizontal spans. A pixel is written by putting its
// one-bit mask into the Bit Mask, reading its byte (which loads the latches) and writing it
// back: with Set/Reset on every plane the value written plays no part.
#include "ega/draw.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "ega/ega.h"
#include "pc/adapter.h"

namespace ega {

namespace {

constexpr uint8_t ReadMode0 = 0x00;
constexpr uint8_t ReadMode1 = 0x08;

constexpr uint8_t pixelMask(int16_t x) {
    return static_cast<uint8_t>(0x80 >> (x & 7));
}

// The byte of the drawn page that holds pixel (x, y), by the row table.
inline uint16_t pixelAddress(int16_t x, int16_t y) {
    return static_cast<uint16_t>(egaState.drawAddress + egaState.rowOffset[y] + (x >> 3));
}

// The same by multiplication, for the reads that do not check their point: any coordinates
// stay inside the 64 KB window.
inline uint16_t pixelAddressUnchecked(int16_t x, int16_t y) {
    return static_cast<uint16_t>(egaState.drawAddress + adapter::RowBytes * y + (x >> 3));
}

inline bool isOnScreen(int16_t x, int16_t y) {
    return static_cast<uint16_t>(x) <= static_cast<uint16_t>(egaState.maxX) &&
           static_cast<uint16_t>(y) <= static_cast<uint16_t>(egaState.maxY);
}

// Pixels plotted as plotPixelPreset plots them, in their order, handed to the card a batch
// at a time. Points off the screen are skipped.
struct PixelBatch {
    std::array<adapter::PixelWrite, 256> pixels;
    int count = 0;
};

void flushPixels(PixelBatch& batch) {
    adapter::rewritePixels(batch.pixels.data(), batch.count);
    batch.count = 0;
}

inline void addPixel(PixelBatch& batch, int x, int y) {
    const auto px = static_cast<int16_t>(x), py = static_cast<int16_t>(y);
    if (!isOnScreen(px, py)) return;
    batch.pixels[static_cast<std::size_t>(batch.count++)] = {pixelAddress(px, py), pixelMask(px)};
    if (batch.count == static_cast<int>(batch.pixels.size())) flushPixels(batch);
}

// The part on the screen of column x from y1 to y2, top down.
struct ColumnPart {
    int top, bottom; // top > bottom: none
};

ColumnPart columnPart(int16_t x, int16_t y1, int16_t y2) {
    if (static_cast<uint16_t>(x) > static_cast<uint16_t>(egaState.maxX)) return {1, 0};
    return {std::max<int>(std::min(y1, y2), 0), std::min<int>(std::max(y1, y2), egaState.maxY)};
}

// Whether the row table puts the column's rows a card row apart, as it does once graphics
// are entered.
bool isColumnOnRowTable(int16_t x, int16_t y1, int16_t y2) {
    const ColumnPart part = columnPart(x, y1, y2);
    return part.top >= part.bottom ||
           egaState.rowOffset[part.bottom] - egaState.rowOffset[part.top] ==
               adapter::RowBytes * (part.bottom - part.top);
}

void drawColumn(int16_t x, int16_t y1, int16_t y2) {
    const ColumnPart part = columnPart(x, y1, y2);
    if (part.top > part.bottom) return;
    adapter::rewriteVideoColumn(pixelAddress(x, static_cast<int16_t>(part.top)),
                                part.bottom - part.top + 1, pixelMask(x));
}

} // namespace

void plotPixelPreset(int16_t x, int16_t y) {
    if (!isOnScreen(x, y)) return;
    setGraphics(adapter::BitMaskIndex, pixelMask(x));
    adapter::rewriteVideo(pixelAddress(x, y));
}

void plotPixel(int16_t x, int16_t y) {
    if (y < 0 || y > egaState.maxY || x < 0 || x > egaState.maxX) return;
    setGraphics(adapter::DataRotateIndex, egaState.writeFunction);
    setGraphics(adapter::SetResetIndex, egaState.colour);
    setGraphics(adapter::EnableSetResetIndex, 0x0F);
    setGraphics(adapter::BitMaskIndex, pixelMask(x));
    adapter::rewriteVideo(pixelAddress(x, y));
}

uint8_t readPixel(int16_t x, int16_t y) {
    setGraphics(adapter::ModeIndex, ReadMode0);
    const uint16_t offset = pixelAddressUnchecked(x, y);
    const uint8_t mask = pixelMask(x);
    uint8_t colour = 0;
    for (uint8_t plane = 0; plane < adapter::PlaneCount; ++plane) {
        setGraphics(adapter::ReadMapSelectIndex, plane);
        if (adapter::readVideo(offset) & mask) colour |= static_cast<uint8_t>(1 << plane);
    }
    return colour;
}

bool isPixelColour(int16_t x, int16_t y, uint8_t colour) {
    setGraphics(adapter::ColourCompareIndex, colour);
    setGraphics(adapter::ModeIndex, ReadMode1);
    return (adapter::readVideo(pixelAddressUnchecked(x, y)) & pixelMask(x)) != 0;
}

// Both ends included; the line runs from the end with the smaller major coordinate, and
// points off the screen are skipped one by one.
void drawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    setDrawingState(-1, -1);
    const int dx = std::abs(x2 - x1);
    const int dy = std::abs(y2 - y1);
    if (dx == 0 && isColumnOnRowTable(x1, y1, y2)) {
        drawColumn(x1, y1, y2);
        return;
    }
    PixelBatch batch;
    if (dy > dx) {
        if (y1 > y2) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        const int step = x1 > x2 ? -1 : 1;
        int err = -(dy / 2);
        int x = x1;
        for (int y = y1; y <= y2; ++y) {
            addPixel(batch, x, y);
            err += dx;
            if (err > 0) {
                err -= dy;
                x += step;
            }
        }
    } else {
        if (x1 > x2) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        const int step = y1 > y2 ? -1 : 1;
        int err = -(dx / 2);
        int y = y1;
        for (int x = x1; x <= x2; ++x) {
            addPixel(batch, x, y);
            err += dy;
            if (err > 0) {
                err -= dx;
                y += step;
            }
        }
    }
    flushPixels(batch);
}

// E tracks B*x^2 + A*y^2 - A*B; each step goes across or down, whichever keeps |E| smaller.
// The sums are held in 64 bits so that no radius can overflow them.
void drawEllipse(int16_t cx, int16_t cy, int16_t rx, int16_t ry) {
    setDrawingState(-1, -1);
    const int64_t a = int64_t{rx} * rx;
    const int64_t b = int64_t{ry} * ry;
    int64_t e = 0;
    int x = 0;
    int y = ry;
    PixelBatch batch;
    const auto plot = [&batch](int px, int py) { addPixel(batch, px, py); };
    do {
        plot(cx + x, cy + y);
        if (y > 0) plot(cx + x, cy - y);
        if (x > 0) {
            plot(cx - x, cy + y);
            if (y > 0) plot(cx - x, cy - y);
        }
        const int64_t ex = e + b * (2 * x + 1);
        const int64_t ey = e + a * (1 - 2 * y);
        if (std::llabs(ex) < std::llabs(ey)) {
            ++x;
            e = ex;
        } else {
            --y;
            e = ey;
        }
    } while (x <= rx && y >= 0);
    flushPixels(batch);
}

void fillSpan(int16_t x1, int16_t y, int16_t x2) {
    setDrawingState(egaState.writeFunction, egaState.colour);
    if (x1 > x2) std::swap(x1, x2);
    if (y < 0 || y > egaState.maxY) return;
    const auto clamp = [](int16_t x) -> int16_t {
        if (x <= 0) return 0;
        if (x >= egaState.maxX) return egaState.maxX;
        return x;
    };
    x1 = clamp(x1);
    x2 = clamp(x2);
    if (x2 - x1 < 16) {
        PixelBatch batch;
        for (int x = x1; x <= x2; ++x) addPixel(batch, x, y);
        flushPixels(batch);
        return;
    }
    const uint16_t row = static_cast<uint16_t>(egaState.drawAddress + egaState.rowOffset[y]);
    const int first = x1 >> 3;
    const int last = x2 >> 3;
    adapter::rewriteVideoSpan(static_cast<uint16_t>(row + first), last - first + 1,
                              static_cast<uint8_t>(0xFF >> (x1 & 7)),
                              static_cast<uint8_t>((0x7F80 >> (x2 & 7)) & 0xFF), 0xFF);
}

void fillSpanPattern(int16_t x1, int16_t y, int16_t x2, uint8_t pattern) {
    setDrawingState(egaState.writeFunction, egaState.colour);
    if (y < 0 || y > egaState.maxY) return;
    x1 = std::max<int16_t>(x1, 0);
    x2 = std::min(x2, egaState.maxX);
    if (x1 > x2) return;
    const uint16_t row = static_cast<uint16_t>(egaState.drawAddress + egaState.rowOffset[y]);
    const int first = x1 >> 3;
    const int last = x2 >> 3;
    const auto leftMask = static_cast<uint8_t>(0xFF >> (x1 & 7));
    const auto rightMask = static_cast<uint8_t>(0x7F80 >> (x2 & 7));
    if (first == last) {
        setGraphics(adapter::BitMaskIndex, pattern & leftMask & rightMask);
        adapter::rewriteVideo(static_cast<uint16_t>(row + first));
    } else {
        // The whole bytes between take the pattern as it is.
        adapter::rewriteVideoSpan(static_cast<uint16_t>(row + first), last - first + 1,
                                  pattern & leftMask, pattern & rightMask, pattern);
    }
    setGraphics(adapter::BitMaskIndex, 0xFF);
}

} // namespace ega
