/*
 * Drives the pointer with simulated keys, shift flags, mouse and clock ticks, then checks
 * pointerState, the values handed back by polling and the pixels in the planes. A test calls
 * initPointer before it moves, draws or polls the cursor, and a simulated mouse has to be set
 * before that call to be found. Tests of drawing scribble over the planes while the cursor is
 * hidden and keep a copy, which the planes must equal once it is hidden again.
 */
#include "ega/pointer.h"

#include <gtest/gtest.h>

#include <vector>

#include "ega/ega.h"
#include "ega_fixture.h"
#include "host/testing/testinput.h"

namespace {

using adapter::card;
using egatest::pixelAt;
using egatest::Point;
using namespace ega;

constexpr int PageBytes = 28000;

// The cross-hair's pixels relative to the hot spot, row by row from the pattern's picture.
std::set<Point> crossHair() {
    // The hot spot is column 8 of row 8, a gap in the picture, so the pixel pointed at stays
    // visible. The first mark, at column 7 of row 4, becomes (-1, -4).
    const char* const rows[16] = {
        "................", "................", "................", "................",
        ".......###......", ".......###......", "........#.......", "....##..#..##...",
        "....####.####...", "....##..#..##...", "........#.......", ".......###......",
        ".......###......", "................", "................", "................",
    };
    std::set<Point> points;
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c)
            if (rows[r][c] == '#') points.insert({c - 8, r - 8});
    return points;
}

class PointerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testinput::reset();
        resetEga();
        setDefaults();
        enterGraphics();
    }
    // Moves the cursor to (x, y) from a hidden state with the tick count given.
    void showAt(int x, int y, uint32_t tick) {
        testinput::setTickCount(tick);
        // Hiding comes before the new coordinates are stored, so a cursor still on the screen is
        // taken down with its own position in force. Storing them directly skips moveCursor and
        // its clamping.
        hideCursor();
        pointerState.cursorX = static_cast<int16_t>(x);
        pointerState.cursorY = static_cast<int16_t>(y);
        drawCursor();
    }
};

TEST_F(PointerTest, MoveCursorClampsToTheScreen) {
    struct Case {
        int x, y, cursorX, cursorY;
    };
    // Column 0 is out of reach for the cursor: x is held to 1 to 639, while y may run from 0 to
    // 349.
    const Case cases[] = {
        {0, -5, 1, 0}, {700, 400, 639, 349}, {320, 175, 320, 175}, {-1, 100, 1, 100}, {1, 0, 1, 0},
    };
    initPointer();
    for (const auto& c : cases) {
        moveCursor(static_cast<int16_t>(c.x), static_cast<int16_t>(c.y));
        EXPECT_EQ(pointerState.cursorX, c.cursorX) << c.x << "," << c.y;
        EXPECT_EQ(pointerState.cursorY, c.cursorY) << c.x << "," << c.y;
        EXPECT_TRUE(pointerState.cursorShown);
    }
}

// Everywhere, and most of all at the edges, the cursor changes only its own pixels that lie
// on the screen, and hiding it puts back every byte of the frame buffer.
TEST_F(PointerTest, CursorDrawsItsPatternAndHidingRestoresEverything) {
    // The 16 by 16 pattern covers x - 8 to x + 7 and y - 8 to y + 7. The spots take in the
    // corners, patterns that start on a byte boundary (x = 16 starts at column 8) or one pixel
    // past it (x = 17), and patterns that just fit: x = 632 ends at column 639 and y = 342 at row
    // 349.
    const Point spots[] = {{320, 175}, {1, 0},   {639, 349}, {1, 349},   {639, 0},
                           {5, 3},     {8, 8},   {9, 9},     {632, 345}, {16, 200},
                           {17, 200},  {636, 7}, {100, 342}};
    const auto pattern = crossHair();
    initPointer();
    for (const auto& [x, y] : spots) {
        egatest::scribble(static_cast<uint32_t>(x * 1000 + y));
        const auto before = card.planes;
        showAt(x, y, 4); // tick bit 2 set: colour 15
        for (int plane = 0; plane < adapter::PlaneCount; ++plane)
            for (int offset = 0; offset < adapter::PlaneBytes; ++offset) {
                // Any byte that changed must belong to page 0, the first 28000 bytes of a plane.
                if (card.planes[plane][offset] == before[plane][offset]) continue;
                ASSERT_LT(offset, PageBytes) << x << "," << y;
            }
        for (int py = 0; py < 350; ++py)
            for (int px = 0; px < 640; ++px) {
                const bool onPattern = pattern.count({px - x, py - y}) > 0;
                if (onPattern) {
                    // The window of 19 pixels each way is wider than the bytes the pattern can
                    // touch, which reach at most 15 columns from the hot spot, so damage to
                    // neighbours in a shared byte is caught.
                    ASSERT_EQ(pixelAt(px, py), 15) << x << "," << y << " at " << px << "," << py;
                } else if (std::abs(px - x) < 20 && std::abs(py - y) < 20) {
                    ASSERT_EQ(pixelAt(px, py), egatest::pixelOf(before, px, py))
                        << x << "," << y << " at " << px << "," << py;
                }
            }
        hideCursor();
        EXPECT_FALSE(pointerState.cursorShown);
        EXPECT_TRUE(card.planes == before) << x << "," << y;
    }
}

TEST_F(PointerTest, RestingCursorBlinksAndKeepsItsSavedArea) {
    // Set before initPointer, which looks for the mouse; state 1 means that it was found.
    testinput::setMouse(200, 100);
    initPointer();
    ASSERT_EQ(pointerState.mouseState, 1);
    egatest::scribble();
    const auto before = card.planes;
    testinput::setTickCount(0);
    int16_t x = 0, y = 0;
    uint16_t buttons = 0;
    // This poll brings the cursor from its starting place to the mouse and saves what lies under
    // it, so the copy of savedArea is taken afterwards.
    pollPointer(x, y, buttons);
    const auto saved = pointerState.savedArea;
    // Each poll with a mouse waits for the next tick; the colour follows bit 2 of the tick.
    for (int poll = 0; poll < 12; ++poll) {
        pollPointer(x, y, buttons);
        const uint8_t tick = bios::tickByte();
        // The pixel four rows above the hot spot belongs to the pattern's top bar. Bit 2 changes
        // every four ticks, so twelve polls see both colours.
        EXPECT_EQ(pixelAt(200, 96), (tick & 4) ? 15 : 0) << "tick " << int(tick);
        // A blink must not save the area again: the cursor's own pixels would be taken for
        // background, and hiding would leave them on the screen.
        EXPECT_EQ(pointerState.savedArea, saved);
    }
    hideCursor();
    EXPECT_TRUE(card.planes == before);
}

TEST_F(PointerTest, HidingAHiddenCursorChangesNothing) {
    initPointer();
    // Scribbled after initPointer, so that putting back a stale saved area would show.
    egatest::scribble();
    const auto before = card.planes;
    hideCursor();
    EXPECT_TRUE(card.planes == before);
    EXPECT_EQ(card.graphics.enableSetReset, 0x0F);
    EXPECT_EQ(card.sequencer.mapMask, egaState.planeMask);
}

TEST_F(PointerTest, KeysMoveThePointerAndGiveButtons) {
    struct Key {
        bool extended;
        uint8_t code;
    };
    struct Case {
        const char* what;
        std::vector<Key> keys;
        uint8_t shiftFlags;
        int x, y; // handed back, from (100, 100)
        uint16_t buttons;
    };
    // A plain character is looked up by its code among the same numbers as the scan codes: 'H' is
    // 72, the Up arrow, and 't' is 116, which steps 8 to the right. Two Ctrl+Left and a 't' thus
    // give 100 - 8 - 8 + 8 = 92. Esc is the exception and counts only as a plain key.
    const Case cases[] = {
        {"Up arrow", {{true, 72}}, 0, 100, 99, 0},
        {"H like Up", {{false, 'H'}}, 0, 100, 99, 0},
        {"x does nothing", {{false, 'x'}}, 0, 100, 100, 0},
        {"Esc", {{false, 27}}, 0, 100, 100, 4},
        {"Ctrl", {}, bios::CtrlFlag, 100, 100, 1},
        {"Alt", {}, bios::AltFlag, 100, 100, 2},
        {"two arrows", {{true, 77}, {true, 77}}, 0, 102, 100, 0},
        {"8 6 2 4", {{false, '8'}, {false, '6'}, {false, '6'}}, 0, 116, 92, 0},
        {"Ctrl+Left, t", {{true, 115}, {true, 115}, {false, 't'}}, 0, 92, 100, 0},
        {"End", {{true, 79}}, 0, 639, 349, 0},
        {"End, Home", {{true, 79}, {true, 71}}, 0, 0, 0, 0},
        {"scan 27 is not Esc", {{true, 27}}, 0, 100, 100, 0},
        {"160 and 164", {{true, 160}, {true, 164}, {true, 164}}, 0, 100, 108, 0},
    };
    initPointer();
    // State 2 means that no mouse was found, so polling starts from the x and y passed in.
    ASSERT_EQ(pointerState.mouseState, 2);
    for (const auto& c : cases) {
        for (const Key& key : c.keys) {
            if (key.extended)
                testinput::queueExtendedKey(key.code);
            else
                testinput::queueKey(key.code);
        }
        testinput::setShiftFlags(c.shiftFlags);
        int16_t x = 100, y = 100;
        // All bits are set beforehand, so the poll has to store the buttons and not merely add to
        // them.
        uint16_t buttons = 0xFFFF;
        pollPointer(x, y, buttons);
        EXPECT_EQ(x, c.x) << c.what;
        EXPECT_EQ(y, c.y) << c.what;
        EXPECT_EQ(buttons, c.buttons) << c.what;
        // One poll empties the whole queue; in "End, Home" both jumps happen before the position
        // is handed back.
        EXPECT_EQ(testinput::queuedKeyCount(), 0) << c.what;
        EXPECT_FALSE(console::keyPressed()) << c.what;
        // The cursor follows, drawn at least at column 1.
        EXPECT_EQ(pointerState.cursorX, std::max(c.x, 1)) << c.what;
        EXPECT_EQ(pointerState.cursorY, c.y) << c.what;
    }
}

TEST_F(PointerTest, MouseGivesPositionAndButtonsAndFollowsTheCursor) {
    testinput::setMouse(300, 200, 5);
    initPointer();
    ASSERT_EQ(pointerState.mouseState, 1);
    testinput::setShiftFlags(bios::AltFlag);
    testinput::queueExtendedKey(80); // Down arrow
    // Zeros go in, yet 300 and 201 come out: with a mouse the poll starts from the mouse's
    // position and then applies the Down key.
    int16_t x = 0, y = 0;
    uint16_t buttons = 0;
    pollPointer(x, y, buttons);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 201);
    EXPECT_EQ(buttons, 5 | 2);
    // The mouse is put where the cursor went, so the next poll starts there.
    pollPointer(x, y, buttons);
    EXPECT_EQ(y, 201);
}

TEST_F(PointerTest, MouseIsProbedOncePerRun) {
    initPointer();
    EXPECT_EQ(pointerState.mouseState, 2);
    testinput::setMouse(10, 10);
    moveCursor(50, 60);
    // The mouse added after the first probe stays unnoticed. The second call does hide the cursor
    // and return it to (1, 0), until resetPointer makes the next initPointer probe again.
    initPointer();
    EXPECT_EQ(pointerState.mouseState, 2);
    EXPECT_EQ(pointerState.cursorX, 1);
    EXPECT_EQ(pointerState.cursorY, 0);
    EXPECT_FALSE(pointerState.cursorShown);
    resetPointer();
    initPointer();
    EXPECT_EQ(pointerState.mouseState, 1);
}

TEST_F(PointerTest, MouseCallWithoutADriverLeavesTheRegisters) {
    testinput::removeMouse();
    // Distinct values, so that a register cleared or swapped by the call would show.
    mouse::Registers registers{0, 11, 22, 33};
    mouseCall(registers);
    EXPECT_EQ(registers.ax, 0);
    EXPECT_EQ(registers.bx, 11);
    EXPECT_EQ(registers.cx, 22);
    EXPECT_EQ(registers.dx, 33);
}

} // namespace
