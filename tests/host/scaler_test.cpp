/*
 * Checks the table-driven scaler against the direct one: scaleIndexedRect, working from colour
 * indexes and a ScaleMap, must draw the same pixels as scaleScreenRows does from colours. A window
 * size gives a PictureArea, and the two together give the ScaleMap that both the drawing and the
 * reach queries use. The later tests check those queries, which tell the window pixels that a
 * changed part of the screen can touch; a reach that is too small would leave old pixels in the
 * window.
 */
#include "host/scaler.h"

#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <vector>

namespace {

struct Size {
    int width, height;
};

// Window sizes: the usual ones, sizes that are no multiple of anything, smaller than the
// screen, 1:1 across, wide and tall (black bars either way), and full-screen ones.
const Size WindowSizes[] = {{640, 480},   {800, 600},  {641, 481},  {333, 251},   {100, 75},
                            {640, 350},   {1000, 300}, {300, 1000}, {1280, 1024}, {1920, 1080},
                            {2560, 1440}, {1, 1},      {7, 3}};

// One picture in two forms: indexes with their colours for the table-driven scaler, pixels for the
// direct one. The two agree as randomScreen returns them; the last test then alters the indexes
// alone, since it never reads the pixels.
struct IndexedScreen {
    platform::ScreenIndexes indexes{};
    platform::IndexColours colours;
    platform::ScreenPixels pixels{};
};

// Every pixel random, in colours that are not the card's: each channel and each weight of
// the blend gets exercised.
std::unique_ptr<IndexedScreen> randomScreen(std::mt19937& random) {
    auto screen = std::make_unique<IndexedScreen>();
    platform::ScreenColours colours{};
    // The mask keeps the top byte zero, so none of these colours can equal the filler 0xDEADBEEF
    // used below.
    for (auto& colour : colours) colour = random() & 0xFFFFFF;
    platform::setIndexColours(screen->colours, colours);
    for (std::size_t i = 0; i < screen->indexes.size(); ++i) {
        screen->indexes[i] = static_cast<uint8_t>(random() & 15);
        screen->pixels[i] = colours[screen->indexes[i]];
    }
    return screen;
}

// The table-driven scaling draws exactly what the library's bilinear filter draws, whole and
// in parts, and a part writes nothing outside itself.
TEST(ScaleMapTest, DrawsWhatTheBilinearFilterDrawsWholeAndInParts) {
    std::mt19937 random(23);
    const auto screen = randomScreen(random);
    for (const Size size : WindowSizes) {
        const platform::PictureArea area =
            platform::pictureArea(size.width, size.height, platform::FitMode::letterbox);
        const std::size_t count = static_cast<std::size_t>(size.width) * size.height;
        // The filler makes a pixel that the scaler leaves out count as a mismatch, in the black
        // bars too.
        std::vector<uint32_t> expected(count), drawn(count, 0xDEADBEEF);
        platform::scaleScreenRows(screen->pixels, area, size.width, 0, size.height, expected.data(),
                                  size.width * 4);
        platform::ScaleMap map;
        platform::buildScaleMap(map, size.width, size.height, area);
        platform::scaleIndexedRect(screen->indexes, screen->colours, map,
                                   {0, 0, size.width, size.height}, drawn.data(), size.width * 4);
        int mismatches = 0;
        for (std::size_t i = 0; i < count; ++i) mismatches += drawn[i] != expected[i];
        EXPECT_EQ(mismatches, 0) << size.width << " x " << size.height;

        std::vector<uint32_t> part(count, 0xDEADBEEF);
        for (int trial = 0; trial < 20; ++trial) {
            const int x = static_cast<int>(random() % size.width);
            const int y = static_cast<int>(random() % size.height);
            // The rectangle is never empty and never leaves the window: in a window 7 wide, x = 5
            // allows a width of 1 or 2.
            const platform::PixelRect rect{x, y, 1 + static_cast<int>(random() % (size.width - x)),
                                           1 + static_cast<int>(random() % (size.height - y))};
            platform::scaleIndexedRect(screen->indexes, screen->colours, map, rect, part.data(),
                                       size.width * 4);
            for (int row = 0; row < size.height; ++row)
                for (int column = 0; column < size.width; ++column) {
                    const std::size_t i = static_cast<std::size_t>(row) * size.width + column;
                    const bool isInside = column >= rect.x && column < rect.x + rect.width &&
                                          row >= rect.y && row < rect.y + rect.height;
                    // Inside the rectangle a part must match the whole drawing, outside it the
                    // filler must be untouched. The same pass puts the filler back, so each trial
                    // starts from an unwritten buffer.
                    mismatches += isInside ? part[i] != expected[i] : part[i] != 0xDEADBEEF;
                    part[i] = 0xDEADBEEF;
                }
        }
        // The count carries on from the whole drawing, so a mismatch there is reported here a
        // second time.
        EXPECT_EQ(mismatches, 0) << "parts of " << size.width << " x " << size.height;
    }
}

// The reach of a run of the card's bytes is the reach of their columns.
TEST(ScaleMapTest, BytesReachWhatTheirColumnsReach) {
    for (const Size size : WindowSizes) {
        platform::ScaleMap map;
        platform::buildScaleMap(
            map, size.width, size.height,
            platform::pictureArea(size.width, size.height, platform::FitMode::letterbox));
        int mismatches = 0;
        // Tries each non-empty run of the 80 bytes in a row, 80 * 81 / 2 = 3240 for a size. The
        // end is exclusive on both scales: bytes 2 to 4 stand for columns 16 to 32.
        for (int first = 0; first < platform::ScreenWidth / 8; ++first)
            for (int end = first + 1; end <= platform::ScreenWidth / 8; ++end) {
                const platform::AxisReach bytes = platform::bytesReached(map, first, end);
                const platform::AxisReach columns =
                    platform::columnsReached(map, first * 8, end * 8);
                mismatches += bytes.firstTarget != columns.firstTarget ||
                              bytes.endTarget != columns.endTarget;
            }
        EXPECT_EQ(mismatches, 0) << size.width << " x " << size.height;
    }
}

// A screen pixel changed changes window pixels only in the columns it reaches and the rows
// whose taps take it.
TEST(ScaleMapTest, AChangedScreenPixelChangesOnlyWhatItReaches) {
    std::mt19937 random(5);
    auto screen = randomScreen(random);
    for (const Size size : {Size{640, 480}, Size{800, 600}, Size{333, 251}, Size{1280, 1024}}) {
        const platform::PictureArea area =
            platform::pictureArea(size.width, size.height, platform::FitMode::letterbox);
        platform::ScaleMap map;
        platform::buildScaleMap(map, size.width, size.height, area);
        const std::size_t count = static_cast<std::size_t>(size.width) * size.height;
        std::vector<uint32_t> before(count), after(count);
        const platform::PixelRect whole{0, 0, size.width, size.height};
        for (int trial = 0; trial < 12; ++trial) {
            // The first four trials take the corners, where a blend has no neighbour on one side:
            // trial 1 is the right end of the top row, trial 2 the left end of the bottom row. The
            // others are random.
            const int x = trial < 4 ? (trial & 1) * (platform::ScreenWidth - 1)
                                    : static_cast<int>(random() % platform::ScreenWidth);
            const int y = trial < 4 ? (trial >> 1) * (platform::ScreenHeight - 1)
                                    : static_cast<int>(random() % platform::ScreenHeight);
            // Drawn again in each trial, because the index changed by the trial before stays
            // changed.
            platform::scaleIndexedRect(screen->indexes, screen->colours, map, whole, before.data(),
                                       size.width * 4);
            uint8_t& index = screen->indexes[y * platform::ScreenWidth + x];
            // Adding 1 and wrapping from 15 to 0 always gives a different index that is still in
            // range.
            index = static_cast<uint8_t>((index + 1) & 15);
            platform::scaleIndexedRect(screen->indexes, screen->colours, map, whole, after.data(),
                                       size.width * 4);
            // The columns that take the pixel, in the rows whose taps take its row.
            const platform::AxisReach columns = platform::columnsReached(map, x, x + 1);
            const auto isRowReached = [&](int row) {
                // Rows above map.top or from map.bottom on lie outside the picture and take no
                // screen row. They have no entry in map.rows either, which starts at map.top, so
                // this test must come before the lookup.
                if (row < map.top || row >= map.bottom) return false;
                const platform::AxisTap& tap = map.rows[static_cast<std::size_t>(row - map.top)];
                // A tap blends two screen rows, and the weight is the share of the second. At
                // weight 0 the second row adds nothing, so a change in it must not show.
                return tap.first == y || (tap.second == y && tap.weight != 0);
            };
            int outside = 0, changedInside = 0;
            for (int row = 0; row < size.height; ++row)
                for (int column = 0; column < size.width; ++column) {
                    const std::size_t i = static_cast<std::size_t>(row) * size.width + column;
                    const bool isInside = column >= columns.firstTarget &&
                                          column < columns.endTarget && isRowReached(row);
                    // The two counts are judged differently. No pixel outside the reach may
                    // change, but inside it a small share of the changed colour can round away, so
                    // one changed pixel is enough there.
                    outside += !isInside && before[i] != after[i];
                    changedInside += isInside && before[i] != after[i];
                }
            EXPECT_EQ(outside, 0) << size.width << " x " << size.height << " at " << x << "," << y;
            // Upscaled, each screen pixel shows in the window.
            if (size.width >= platform::ScreenWidth) {
                EXPECT_GT(changedInside, 0) << size.width << " x " << size.height;
            }
        }
    }
}

} // namespace
