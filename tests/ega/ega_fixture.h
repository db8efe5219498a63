// A clean card and library in graphics mode, and helpers that look at pixels straight in the
// planes (no latch or register touched).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>

#include "ega/ega.h"
#include "pc/adapter.h"

namespace egatest {

using Point = std::pair<int, int>;

class GraphicsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        adapter::resetCard();
        ega::resetEga();
        ega::setDefaults();
        ega::enterGraphics();
    }
};

inline uint8_t pixelAt(int x, int y, uint16_t page = adapter::Page0Offset) {
    return adapter::peekPixel(page, x, y);
}

// The same in a copy of the planes.
inline uint8_t pixelOf(const decltype(adapter::card.planes)& planes, int x, int y,
                       uint16_t page = adapter::Page0Offset) {
    const auto offset = static_cast<uint16_t>(page + y * adapter::RowBytes + x / 8);
    uint8_t colour = 0;
    for (int plane = 0; plane < adapter::PlaneCount; ++plane)
        colour |= static_cast<uint8_t>((planes[plane][offset] >> (7 - x % 8) & 1) << plane);
    return colour;
}

inline void setPixelDirect(int x, int y, uint8_t colour, uint16_t page = adapter::Page0Offset) {
    const auto offset = static_cast<uint16_t>(page + y * adapter::RowBytes + x / 8);
    const auto bit = static_cast<uint8_t>(0x80 >> (x % 8));
    for (int plane = 0; plane < adapter::PlaneCount; ++plane) {
        uint8_t& byte = adapter::card.planes[plane][offset];
        byte = (colour >> plane & 1) ? (byte | bit) : (byte & ~bit);
    }
}

// Every pixel of the page whose colour is not 0.
inline std::set<Point> litPixels(uint16_t page = adapter::Page0Offset) {
    std::set<Point> points;
    for (int y = 0; y < adapter::PageRows; ++y)
        for (int x = 0; x < adapter::RowBytes * 8; ++x)
            if (pixelAt(x, y, page) != 0) points.insert({x, y});
    return points;
}

// Fills all of the planes (both pages and the gaps) with a fixed pseudo-random pattern.
inline void scribble(uint32_t seed = 12345) {
    for (auto& plane : adapter::card.planes)
        for (auto& byte : plane) {
            seed = seed * 1103515245u + 12345u;
            byte = static_cast<uint8_t>(seed >> 16);
        }
}

} // namespace egatest
