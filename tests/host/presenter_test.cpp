/*
 * Makes random changes to the emulated card's screen and checks that presenting only the changes
 * leaves a window with the same pixels as presenting everything. Each step changes the screen
 * through the fixture and then presents it to a list of WindowPair objects of different sizes. A
 * pair keeps its two ShownScreen states from step to step, so a mismatch can stem from an earlier
 * present. The card is global state, which is why SetUp resets it before each test.
 */
#include "host/presenter.h"

#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/testing/testinput.h"
#include "pc/pc.h"

namespace {

// A window that receives only the rectangles a present hands on, next to one presented
// whole every time: what the user sees must be the same.
struct WindowPair {
    WindowPair(int width, int height)
        : width(width), height(height), pushed(Pixels(width, height)),
          changedPixels(Pixels(width, height)), wholePixels(Pixels(width, height)),
          changed(std::make_unique<platform::ShownScreen>()),
          whole(std::make_unique<platform::ShownScreen>()) {}
    static std::vector<uint32_t> Pixels(int width, int height) {
        // A pixel that no rectangle ever covers keeps this filler and counts as a mismatch once
        // the whole present has put a colour there.
        return std::vector<uint32_t>(static_cast<std::size_t>(width) * height, 0xDEADBEEF);
    }
    platform::WindowPixels view(std::vector<uint32_t>& pixels) const {
        return {pixels.data(), width, height, width * 4};
    }
    // Presents both ways; returns the number of window pixels that differ.
    int present() {
        // Asked before the present, because the question is about the screen since the last one.
        // Only the answer false puts a demand on the list of rectangles.
        const bool isChanged = platform::hasScreenChanged(*changed);
        const auto& rects = platform::presentScreen(*changed, view(changedPixels), false);
        if (!isChanged) {
            EXPECT_TRUE(rects.empty()) << "a present of an unchanged screen";
        }
        // Copies the listed rectangles and nothing else. A pixel redrawn in changedPixels but
        // missing from the list stays old in pushed and is counted below.
        for (const platform::PixelRect& rect : rects)
            for (int y = rect.y; y < rect.y + rect.height; ++y)
                for (int x = rect.x; x < rect.x + rect.width; ++x)
                    pushed[y * width + x] = changedPixels[y * width + x];
        // The reference has a ShownScreen of its own, so this present cannot mark a change as
        // shown for the other window.
        platform::presentScreen(*whole, view(wholePixels), true);
        int mismatches = 0;
        for (std::size_t i = 0; i < pushed.size(); ++i) mismatches += pushed[i] != wholePixels[i];
        return mismatches;
    }
    int width, height;
    std::vector<uint32_t> pushed, changedPixels, wholePixels;
    std::unique_ptr<platform::ShownScreen> changed, whole;
};

class PresenterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testinput::reset();
        bios::setVideoMode(adapter::GraphicsMode);
    }
    // Bytes [first, first + count) of a page row, each plane in turn, as the card's writes
    // store them.
    void writeRowBytes(uint16_t page, int row, int first, int count) {
        for (int plane = 0; plane < adapter::PlaneCount; ++plane) {
            // The map mask picks the planes a write reaches: 1 << plane opens one at a time, 4 for
            // plane 2, so the planes get different random bytes.
            adapter::writeSequencer(adapter::MapMaskIndex, static_cast<uint8_t>(1 << plane));
            for (int byte = first; byte < first + count; ++byte)
                adapter::writeVideo(static_cast<uint16_t>(page + row * adapter::RowBytes + byte),
                                    static_cast<uint8_t>(random()));
        }
        // Opens all four planes again, or later writes would reach only the last one.
        adapter::writeSequencer(adapter::MapMaskIndex, 0x0F);
    }
    uint16_t shownPage() const { return adapter::card.shownPageOffset; }
    uint16_t hiddenPage() const {
        return shownPage() == adapter::Page0Offset ? adapter::Page1Offset : adapter::Page0Offset;
    }
    void changeGraphics(int step) {
        switch (random() % 6) {
        case 0: // a span of a row, often at an edge of the screen
        {
            // Steps divisible by 3 force an edge row: step 3 gives row 349, step 6 row 0. Steps
            // divisible by 5 start at byte 0 and those divisible by 7 run to the end of the row,
            // so step 35 writes all 80 bytes.
            const int row = step % 3 == 0 ? (step % 2) * 349 : static_cast<int>(random() % 350);
            const int first = step % 5 == 0 ? 0 : static_cast<int>(random() % 80);
            const int count =
                step % 7 == 0 ? 80 - first : 1 + static_cast<int>(random() % (80 - first));
            writeRowBytes(shownPage(), row, first, count);
            break;
        }
        case 1: // a block of rows, as a label or the shading changes them
        {
            const int top = static_cast<int>(random() % 340);
            const int first = static_cast<int>(random() % 70);
            // The bound is drawn anew for each row, so the block ends at the first draw that is
            // too small, but the top row is always written. The last byte stays inside the row:
            // first is at most 69 and the count at most 10.
            for (int row = top; row < top + 1 + static_cast<int>(random() % 40) && row < 350; ++row)
                writeRowBytes(shownPage(), row, first, 1 + static_cast<int>(random() % 10));
            break;
        }
        case 2: // the hidden page drawn, then shown
            for (int row = 0; row < 350; row += 1 + static_cast<int>(random() % 30))
                writeRowBytes(hiddenPage(), row, static_cast<int>(random() % 40), 20);
            // The comparison gives the page number, 1 when page 1 is the hidden one. When the draw
            // is even the page stays hidden and nothing visible has changed.
            if (random() % 2) bios::selectDisplayPage(hiddenPage() == adapter::Page1Offset);
            break;
        case 3: // a palette register
        {
            uint8_t palette[adapter::PaletteRegisterCount];
            std::copy(adapter::card.paletteRegisters.begin(), adapter::card.paletteRegisters.end(),
                      palette);
            palette[random() % 16] = static_cast<uint8_t>(random() & 0x3F);
            bios::setPaletteRegisters(palette);
            break;
        }
        case 4: // text for a while, then graphics again with the memory kept
            bios::setVideoMode(adapter::TextMode);
            console::write("back soon");
            // Presented here so that the windows hold text when graphics returns: the next present
            // must redraw the picture although the planes were kept.
            present(step);
            bios::setVideoMode(adapter::GraphicsMode | adapter::KeepMemoryBit);
            break;
        default: // nothing that shows
            writeRowBytes(hiddenPage(), static_cast<int>(random() % 350), 0, 80);
            break;
        }
    }
    void changeText(int step) {
        switch (random() % 4) {
        case 0:
            console::gotoXY(1 + static_cast<int>(random() % 80),
                            1 + static_cast<int>(random() % 25));
            break;
        case 1:
            console::setTextAttribute(static_cast<uint8_t>(random()));
            console::write(std::string(1 + random() % 100, static_cast<char>('!' + step % 90)));
            break;
        case 2:
            console::gotoXY(80, 25); // the last cell, then a scroll
            console::write("end\n");
            break;
        default:
            console::clearScreen();
            break;
        }
    }
    // A failed ASSERT_EQ leaves only this function: the remaining windows miss this step, and the
    // test goes on with the next.
    void present(int step) {
        for (WindowPair& window : windows)
            ASSERT_EQ(window.present(), 0)
                << "step " << step << ", " << window.width << " x " << window.height;
    }
    // The fixed seed makes a failing step repeatable; one draw more or less changes all that
    // follow.
    std::mt19937 random{11};
    std::vector<WindowPair> windows;
};

TEST_F(PresenterTest, PresentingTheChangesShowsWhatAWholePresentShows) {
    for (const auto& [width, height] :
         {std::pair{640, 480}, {800, 600}, {641, 483}, {333, 250}, {640, 350}, {1280, 1024}})
        windows.emplace_back(width, height);
    for (int row = 0; row < 350; ++row) writeRowBytes(shownPage(), row, 0, 80);
    present(-1);
    for (int step = 0; step < 150; ++step) {
        changeGraphics(step);
        present(step);
    }
    bios::setVideoMode(adapter::TextMode);
    for (int step = 0; step < 60; ++step) {
        changeText(step);
        present(step);
    }
}

// A window that changed its pixels (a new surface after a resize) is drawn whole.
TEST_F(PresenterTest, ANewWindowIsDrawnWhole) {
    auto shown = std::make_unique<platform::ShownScreen>();
    std::vector<uint32_t> small(320 * 240), large(1024 * 768);
    EXPECT_EQ(platform::presentScreen(*shown, {small.data(), 320, 240, 320 * 4}, false).size(), 1u);
    writeRowBytes(shownPage(), 10, 5, 1);
    const auto& rects = platform::presentScreen(*shown, {large.data(), 1024, 768, 1024 * 4}, false);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].width, 1024);
    EXPECT_EQ(rects[0].height, 768);
    writeRowBytes(shownPage(), 10, 5, 1);
    const auto& changed =
        platform::presentScreen(*shown, {large.data(), 1024, 768, 1024 * 4}, false);
    ASSERT_EQ(changed.size(), 1u);
    // One byte is eight screen pixels, about 13 across at 1024 / 640, so the limit of 1600 pixels
    // leaves room for the blend at the edges yet rules out a whole redraw.
    EXPECT_LT(changed[0].width * changed[0].height, 40 * 40);
}

} // namespace
