#include "quivenal/display.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ega/ega.h"
#include "host/testing/testinput.h"
#include "pc/adapter.h"
#include "quivenal/maploader.h"
#include "quivenal/palette.h"
#include "quivenal/state.h"

using namespace quivenal;

namespace {

constexpr uint16_t Page1 = adapter::Page1Offset;

class DisplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testinput::reset();
        adapter::resetCard();
        ega::resetEga();
        ega::setDefaults();
        resetSharedState();
        resetPalettes();
        resetDisplaySwitch();
        resetLoadState();
    }

    // Start-up's two switches: page addresses recorded, page 0 drawn and shown.
    static void startGraphics() {
        // Each address is read from the drawing state right after its switch, since the next
        // switch replaces it: code 3 draws on page 1 and code 1 on page 0.
        ega::enterGraphics();
        switchDisplay(3);
        state.page1Address = ega::egaState.drawAddress;
        switchDisplay(1);
        state.page0Address = ega::egaState.drawAddress;
    }

    // Writes straight into the card's memory, past the plane mask and the write function, so the
    // pattern does not depend on the drawing state. A page has 350 rows of 640 / 8 = 80 bytes,
    // which makes 28000.
    static void fillPlane(uint16_t page, int plane, uint8_t value) {
        auto& bytes = adapter::card.planes[plane];
        std::fill(bytes.begin() + page, bytes.begin() + page + 28000, value);
    }
    static bool planeIs(uint16_t page, int plane, uint8_t value) {
        const auto& bytes = adapter::card.planes[plane];
        return std::all_of(bytes.begin() + page, bytes.begin() + page + 28000,
                           [value](uint8_t b) { return b == value; });
    }
};

TEST_F(DisplayTest, StartUpSwitchesRecordBothPages) {
    startGraphics();
    EXPECT_EQ(state.page1Address, ega::Page1Address);
    EXPECT_EQ(state.page0Address, ega::Page0Address);
    EXPECT_TRUE(adapter::isGraphicsMode());
    EXPECT_EQ(displaySwitch.inGraphics, 1);
    EXPECT_EQ(ega::egaState.drawAddress, ega::Page0Address);
    EXPECT_EQ(ega::egaState.shownAddress, ega::Page0Address);
    // Mask 8 leaves only plane 3, the shading plane, open to later drawing.
    EXPECT_EQ(ega::egaState.planeMask, 8);
    EXPECT_TRUE(std::equal(palette.begin(), palette.end(), adapter::card.paletteRegisters.begin()));
}

TEST_F(DisplayTest, PagesChangeWithoutReenteringGraphics) {
    startGraphics();
    fillPlane(0, 0, 0x5A);
    switchDisplay(3);
    switchDisplay(1);
    // A mode set would have cleared the frame buffer.
    EXPECT_TRUE(planeIs(0, 0, 0x5A));
    // Code 5 separates the two pages: drawing goes to page 0 while page 1 is on view.
    switchDisplay(5);
    EXPECT_EQ(ega::egaState.drawAddress, ega::Page0Address);
    EXPECT_EQ(ega::egaState.shownAddress, ega::Page1Address);
    EXPECT_EQ(adapter::card.shownPageOffset, Page1);
    EXPECT_EQ(displaySwitch.drawnPage, 0);
    EXPECT_EQ(displaySwitch.shownPage, 1);
}

TEST_F(DisplayTest, ShadingPlaneResetByMode) {
    struct Case {
        uint8_t screenMode;
        bool ownColours;
        uint8_t plane3; // expected afterwards, from 0x3C
    };
    // The starting pattern 0x3C differs from both 0x00 and 0xFF, so an untouched plane cannot be
    // mistaken for a cleared or a filled one. A map with its own colours keeps plane 3 in either
    // screen mode tried.
    const Case cases[] = {{NormMode, false, 0x00}, {RevMode, false, 0x00}, {LightMode, false, 0xFF},
                          {DarkMode, false, 0x00}, {NormMode, true, 0x3C}, {LightMode, true, 0x3C}};
    for (const Case& c : cases) {
        // The fixture is set up once per test, so each case starts afresh by calling it again.
        SetUp();
        startGraphics();
        settings.screenMode = c.screenMode;
        displaySwitch.ownColoursMap = c.ownColours;
        for (int p = 0; p < 4; ++p) fillPlane(0, p, 0x3C);
        // 9 is 1 with 8 added: page 0 in graphics, and the shading plane reset as well.
        switchDisplay(9);
        EXPECT_TRUE(planeIs(0, 3, c.plane3)) << int(c.screenMode) << " own " << c.ownColours;
        for (int p = 0; p < 3; ++p) EXPECT_TRUE(planeIs(0, p, 0x3C)) << "plane " << p;
        EXPECT_EQ(ega::egaState.planeMask, 8);
    }
}

// A map that brings its own colours: each pass begins from its plane 3 as loaded wherever
// markers were drawn on it, so the moon in LIGHT and DARK does not build up either.
TEST_F(DisplayTest, OwnPlane3ComesBackBeforeEachPassThatDrawsMarkers) {
    struct Case {
        uint8_t screenMode;
        bool showMoon;
        uint8_t plane3; // expected afterwards, from 0x3C as loaded and 0x81 since
    };
    const Case cases[] = {{NormMode, false, 0x3C},
                          {LightMode, false, 0x81},
                          {LightMode, true, 0x3C},
                          {DarkMode, true, 0x3C}};
    for (const Case& c : cases) {
        SetUp();
        startGraphics();
        displaySwitch.ownColoursMap = true;
        fillPlane(0, 3, 0x3C);
        keepOwnPlane3();
        fillPlane(0, 3, 0x81);
        settings.screenMode = c.screenMode;
        settings.showMoon = c.showMoon;
        resetShadingPlane();
        EXPECT_TRUE(planeIs(0, 3, c.plane3)) << int(c.screenMode) << " moon " << c.showMoon;
    }
}

TEST_F(DisplayTest, TextModeParksTheShownPicture) {
    // Page 0 on view: it is copied to page 1 before the text screen and back after it (with
    // mode sets that keep video memory, as HIDECH has them).
    startGraphics();
    ega::egaState.keepVideoMemory = true;
    fillPlane(0, 2, 0x81);
    // Page 1 starts empty, so 0x81 found there later can only have come from page 0.
    fillPlane(Page1, 2, 0x00);
    switchDisplay(8); // as 0: bits above 0 count only with graphics
    EXPECT_FALSE(adapter::isGraphicsMode());
    EXPECT_EQ(displaySwitch.inGraphics, 0);
    EXPECT_TRUE(planeIs(Page1, 2, 0x81));
    switchDisplay(1);
    EXPECT_TRUE(adapter::isGraphicsMode());
    EXPECT_TRUE(planeIs(0, 2, 0x81));

    // Page 1 on view: it survives as it is.
    SetUp();
    startGraphics();
    ega::egaState.keepVideoMemory = true;
    switchDisplay(5);
    // The pages hold different patterns: had page 0 been copied here too, page 1 would read 0x11.
    fillPlane(0, 1, 0x11);
    fillPlane(Page1, 1, 0x77);
    switchDisplay(0);
    EXPECT_TRUE(planeIs(Page1, 1, 0x77));
}

TEST_F(DisplayTest, NoPageCopyBeforeTheAddressesAreKnown) {
    ega::enterGraphics();
    // Filled after the mode set, which would otherwise clear it. The card is put into graphics
    // directly, so no page address has been recorded yet.
    fillPlane(Page1, 0, 0x42);
    switchDisplay(1); // first entry: the picture of page 1 is not copied to page 0
    EXPECT_TRUE(planeIs(0, 0, 0x00));
}

TEST_F(DisplayTest, WriteFunction) {
    startGraphics();
    struct Case {
        int mode;
        uint8_t function;
    };
    // Only mode 2 selects XOR; the unknown 24 falls back to replacing, as 0 and 1 do.
    const Case cases[] = {{2, ega::XorFunction},
                          {1, ega::ReplaceFunction},
                          {0, ega::ReplaceFunction},
                          {24, ega::ReplaceFunction}};
    for (const Case& c : cases) {
        setWriteFunction(c.mode);
        EXPECT_EQ(ega::egaState.writeFunction, c.function) << c.mode;
        // The card's register must follow the recorded state, since the two are separate copies of
        // the setting.
        EXPECT_EQ(adapter::card.graphics.dataRotate, c.function) << c.mode;
    }
}

} // namespace
