/*
 * Checks that entering and leaving graphics, choosing pages and colours, and filling, copying or
 * recolouring whole pages leave the right values in three places: egaState, the card's registers
 * and the bytes of its planes. GraphicsTest enters graphics afresh before each test, but the cases
 * looped over inside a test share one card and one egaState, so a loop sets again whatever its
 * next case depends on. Pixels are planted and read straight in the planes, which keeps the
 * registers as the tested call left them.
 */
#include "ega/ega.h"

#include <gtest/gtest.h>

#include "ega_fixture.h"
#include "pc/adapter.h"

namespace {

using adapter::card;
using adapter::Page0Offset;
using adapter::Page1Offset;
using egatest::GraphicsTest;
using egatest::pixelAt;
using egatest::setPixelDirect;
using namespace ega;

// One page in one plane: 350 rows of 80 bytes. The last row starts at 27920 and ends at 27999.
constexpr int PageBytes = 28000;

TEST_F(GraphicsTest, EnterGraphicsResetsStateAndRegisters) {
    // Values other than the expected ones go in first, page 1 included, so the checks fail if
    // entering graphics leaves old state standing.
    egaState.colour = 3;
    egaState.planeMask = 2;
    egaState.writeFunction = XorFunction;
    egaState.backgroundColour = 9;
    setPages(1, 1);
    enterGraphics();
    EXPECT_EQ(egaState.colour, 15);
    EXPECT_EQ(egaState.planeMask, 15);
    EXPECT_EQ(egaState.writeFunction, ReplaceFunction);
    EXPECT_EQ(egaState.backgroundColour, 0);
    EXPECT_EQ(egaState.drawAddress, Page0Address);
    EXPECT_EQ(egaState.shownAddress, Page0Address);
    EXPECT_EQ(egaState.rowOffset[1], 80);
    EXPECT_EQ(egaState.rowOffset[349], 27920);
    EXPECT_FALSE(egaState.firstEntry);
    EXPECT_TRUE(adapter::isGraphicsMode());
    EXPECT_EQ(card.shownPageOffset, Page0Offset);
    EXPECT_EQ(card.graphics.setReset, 0x0F);
    EXPECT_EQ(card.graphics.enableSetReset, 0x0F);
    EXPECT_EQ(card.graphics.bitMask, 0xFF);
    EXPECT_EQ(card.graphics.dataRotate, 0);
    EXPECT_EQ(card.graphics.mode, 0);
    EXPECT_EQ(card.sequencer.mapMask, 0x0F);
}

TEST_F(GraphicsTest, OnlyTheFirstEntryClearsWhenMemoryIsKept) {
    struct Case {
        bool firstEntry, keepVideoMemory, kept;
    };
    const Case cases[] = {
        {true, true, false},
        {false, true, true},
        {false, false, false},
        {true, false, false},
    };
    for (const auto& c : cases) {
        egaState.firstEntry = c.firstEntry;
        egaState.keepVideoMemory = c.keepVideoMemory;
        // The marker must be in place before the entry. It survives only when firstEntry is false
        // and keepVideoMemory is true; a first entry clears memory even if keeping was asked for.
        card.planes[2][Page1Offset + 7] = 0x5A;
        enterGraphics();
        EXPECT_EQ(card.planes[2][Page1Offset + 7], c.kept ? 0x5A : 0)
            << "first " << c.firstEntry << " keep " << c.keepVideoMemory;
        EXPECT_FALSE(egaState.firstEntry);
    }
    // setDefaults arms the flag again, so the next entry counts as a first one.
    setDefaults();
    EXPECT_TRUE(egaState.firstEntry);
}

TEST_F(GraphicsTest, SetDrawingStateTakesOnlyValidValues) {
    struct Case {
        int function, colour;
        uint8_t writeFunction, colourAfter;
    };
    // Function and colour are judged separately, each by its low byte: -1 becomes 255, which is no
    // valid function or colour and leaves the old setting. The functions are multiples of 8, from
    // 0 for replace to 24 for XOR. The registers are written even when both values are refused.
    const Case cases[] = {
        {5, 20, ReplaceFunction, 15},       // neither valid: state unchanged
        {24, 9, XorFunction, 9},            //
        {256, -1, ReplaceFunction, 15},     // low byte 0: replace
        {8 + 256, 256 + 4, AndFunction, 4}, // compared by their low 8 bits
        {-1, 255, ReplaceFunction, 15},     // reprogram from the state
        {16, 0, OrFunction, 0},             //
    };
    for (const auto& c : cases) {
        // Entering again brings back colour 15 and replace, the values that a refused argument
        // must leave.
        enterGraphics();
        egaState.planeMask = 0x35; // only the low four bits reach the Map Mask
        // Cleared so that the 0Fh found afterwards must come from setDrawingState.
        card.graphics.enableSetReset = 0;
        setDrawingState(c.function, c.colour);
        EXPECT_EQ(egaState.writeFunction, c.writeFunction) << c.function << "," << c.colour;
        EXPECT_EQ(egaState.colour, c.colourAfter) << c.function << "," << c.colour;
        EXPECT_EQ(card.graphics.dataRotate, c.writeFunction);
        EXPECT_EQ(card.graphics.setReset, c.colourAfter);
        EXPECT_EQ(card.graphics.enableSetReset, 0x0F);
        EXPECT_EQ(card.sequencer.mapMask, 0x05);
    }
}

TEST_F(GraphicsTest, SetPagesSelectsShownAndDrawnPages) {
    struct Case {
        int shown, drawn;
        VideoAddress shownAddress, drawAddress;
    };
    const Case cases[] = {
        {0, 0, Page0Address, Page0Address}, {1, 0, Page1Address, Page0Address},
        {0, 1, Page0Address, Page1Address}, {1, 1, Page1Address, Page1Address},
        {2, 7, Page0Address, Page0Address}, // anything but 1 is page 0
    };
    for (const auto& c : cases) {
        setPages(c.shown, c.drawn);
        EXPECT_EQ(egaState.shownAddress, c.shownAddress) << c.shown << "," << c.drawn;
        EXPECT_EQ(egaState.drawAddress, c.drawAddress) << c.shown << "," << c.drawn;
        // The page addresses double as offsets into the planes, so the card's shown page compares
        // with them directly.
        EXPECT_EQ(card.shownPageOffset, c.shownAddress);
    }
}

TEST_F(GraphicsTest, SetPaletteLoadsAllSeventeenRegisters) {
    std::array<uint8_t, 17> table{};
    // The values run from 63 down to 47, all different, so a register loaded from the wrong entry
    // shows up.
    for (int i = 0; i < 17; ++i) table[i] = static_cast<uint8_t>(63 - i);
    setPalette(table);
    EXPECT_EQ(card.paletteRegisters, table);
}

TEST_F(GraphicsTest, FillPlanesChangesOnlyTheChosenPlanesOfTheDrawnPage) {
    struct Case {
        int colourInForce, colour, planes, function;
        uint8_t before, after; // the colour of every pixel
    };
    // With 255 the fill takes the colour in force: plane 3 gets bit 3 of 15 or of 7, so 6 becomes
    // 14 and 14 becomes 6. In the last case 13h selects planes 0 and 1: 13 is binary 1101, its low
    // two bits give way to those of colour 2, and 1110 is 14.
    const Case cases[] = {
        {15, 0, 8, ReplaceFunction, 15, 7},     // clears plane 3 only
        {15, 255, 8, ReplaceFunction, 6, 14},   // colour 15 in force sets plane 3
        {7, 255, 8, ReplaceFunction, 14, 6},    // colour 7 in force clears it
        {15, 5, 15, XorFunction, 6, 3},         // XOR with colour 5
        {15, 9, 15, OrFunction, 6, 15},         //
        {15, 12, 15, AndFunction, 6, 4},        //
        {15, 2, 0x13, ReplaceFunction, 13, 14}, // planes taken by their low four bits
    };
    for (const auto& c : cases) {
        setDrawingState(ReplaceFunction, c.colourInForce);
        for (int y : {0, 200, 349})
            for (int x : {0, 333, 639}) {
                setPixelDirect(x, y, c.before);
                // Page 1 gets the same colour, so a fill that strayed onto it would show.
                setPixelDirect(x, y, c.before, Page1Offset);
            }
        // A mask unlike the plane choices above, so the Map Mask check proves that fillPlanes goes
        // back to egaState.planeMask.
        egaState.planeMask = 6;
        fillPlanes(c.colour, c.planes, c.function);
        for (int y : {0, 200, 349})
            for (int x : {0, 333, 639}) {
                EXPECT_EQ(pixelAt(x, y), c.after) << "colour " << c.colour << " at " << x;
                EXPECT_EQ(pixelAt(x, y, Page1Offset), c.before);
            }
        EXPECT_EQ(card.graphics.bitMask, 0xFF);
        EXPECT_EQ(card.sequencer.mapMask, 6);
        // Opened again so that the next case's setDrawingState programs all four planes.
        egaState.planeMask = 15;
    }
}

TEST_F(GraphicsTest, FillPlanesOnPageOneStaysInsideIt) {
    // On a cleared card, zeros written outside the page would go unseen.
    egatest::scribble();
    const auto before = card.planes;
    setPages(0, 1);
    fillPlanes(0, 15, ReplaceFunction);
    for (int plane = 0; plane < adapter::PlaneCount; ++plane)
        for (int offset = 0; offset < adapter::PlaneBytes; ++offset) {
            // The range is half open: the byte at Page1Offset + 28000 already lies outside and
            // must keep its old value.
            const bool inPage1 = offset >= Page1Offset && offset < Page1Offset + PageBytes;
            ASSERT_EQ(card.planes[plane][offset], inPage1 ? 0 : before[plane][offset])
                << "plane " << plane << " offset " << offset;
        }
}

TEST_F(GraphicsTest, CopyPageCopiesTheChosenPlanes) {
    struct Case {
        uint8_t planes;
    };
    // The masks choose all planes, then planes 0 and 2, then plane 3 alone. Each also seeds its
    // own background pattern.
    for (const Case c : {Case{15}, Case{5}, Case{8}}) {
        egatest::scribble(c.planes);
        const auto before = card.planes;
        egaState.planeMask = 3;
        copyPage(Page0Address, Page1Address, c.planes);
        for (int plane = 0; plane < adapter::PlaneCount; ++plane) {
            const bool copied = c.planes >> plane & 1;
            for (int i = 0; i < PageBytes; ++i) {
                ASSERT_EQ(card.planes[plane][Page1Offset + i],
                          copied ? before[plane][i] : before[plane][Page1Offset + i])
                    << "planes " << int(c.planes) << " plane " << plane << " byte " << i;
                ASSERT_EQ(card.planes[plane][i], before[plane][i]);
            }
            // The gap after the page is not touched.
            EXPECT_EQ(card.planes[plane][Page1Offset + PageBytes],
                      before[plane][Page1Offset + PageBytes]);
        }
        EXPECT_EQ(card.graphics.mode, 0);
        EXPECT_EQ(card.sequencer.mapMask, 3);
    }
}

TEST_F(GraphicsTest, FillPageWritesOneValueThroughWriteModeTwo) {
    egatest::scribble();
    egaState.planeMask = 9;
    // Value 1 sets plane 0 and clears the other three. The planes come from the argument 15: the
    // mask 9 in egaState would have left planes 1 and 2 scribbled.
    fillPage(Page0Address, 1, 15);
    for (int y : {0, 100, 349})
        for (int x : {0, 7, 8, 639}) EXPECT_EQ(pixelAt(x, y), 1) << x << "," << y;
    EXPECT_EQ(card.graphics.mode, 0);
    EXPECT_EQ(card.sequencer.mapMask, 9);
    // Only the chosen planes change.
    const auto before = card.planes;
    // The page also comes from the argument, as the drawn page is still page 0. Mask 4 picks plane
    // 2, whose bit is set in 0Fh, so its bytes become FFh.
    fillPage(Page1Address, 0x0F, 4);
    for (int i = 0; i < PageBytes; ++i) {
        ASSERT_EQ(card.planes[2][Page1Offset + i], 0xFF);
        ASSERT_EQ(card.planes[1][Page1Offset + i], before[1][Page1Offset + i]);
    }
}

TEST_F(GraphicsTest, RecolourPageChangesExactlyOneColour) {
    // Pixel x has colour x, so a match shares its byte with seven other colours that must survive.
    // The page's last pixel checks that the scan reaches the end, and the one on page 1 that it
    // goes no further.
    for (int x = 0; x < 16; ++x) setPixelDirect(x, 10, static_cast<uint8_t>(x));
    setPixelDirect(639, 349, 6);
    setPixelDirect(5, 5, 6, Page1Offset);
    recolourPage(6, 3);
    for (int x = 0; x < 16; ++x) EXPECT_EQ(pixelAt(x, 10), x == 6 ? 3 : x) << "colour " << x;
    EXPECT_EQ(pixelAt(639, 349), 3);
    EXPECT_EQ(pixelAt(5, 5, Page1Offset), 6);
    // Nothing is put back: read mode 1 stays, the last mask and the new colour stay.
    EXPECT_EQ(card.graphics.mode, 0x08);
    EXPECT_EQ(card.graphics.setReset, 3);
    EXPECT_EQ(card.graphics.colourCompare, 6);
    EXPECT_EQ(card.graphics.bitMask, 0x01); // pixel 639 of the last byte
    // Recolouring bypasses egaState: Set/Reset holds 3 while the state still says 15.
    EXPECT_EQ(egaState.colour, 15);
}

TEST_F(GraphicsTest, LeaveGraphicsTakesPageZeroAndKeepsPageOneOnRequest) {
    for (bool keep : {true, false}) {
        enterGraphics();
        // Both markers are written after the entry, so that leaving is what clears them. Page 0 is
        // lost in either case, page 1 only without keepVideoMemory.
        card.planes[0][100] = 0xAA;
        card.planes[1][Page1Offset + 100] = 0x55;
        egaState.keepVideoMemory = keep;
        leaveGraphics();
        EXPECT_FALSE(adapter::isGraphicsMode());
        EXPECT_EQ(card.planes[0][100], 0);
        EXPECT_EQ(card.planes[1][Page1Offset + 100], keep ? 0x55 : 0) << "keep " << keep;
    }
}

} // namespace
