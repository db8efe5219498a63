/*
 * Follows a change of map through the display cycle and counts land pixels on each video page to
 * tell which picture is where. A rebuild draws on page 0, a timed pass completes it, a pending
 * copy brings it to page 1, and the switch then chooses the page on view. The tests share the
 * global program state and the emulated card, so SetUp resets the state and keywords are applied
 * before the clock display is entered.
 */
#include "quivenal/cycle.h"

#include <gtest/gtest.h>

#include <string>

#include "ega/ega.h"
#include "host/testing/testinput.h"
#include "pc/adapter.h"
#include "pc/files.h"
#include "quivenal/display.h"
#include "quivenal/keywords.h"
#include "quivenal/startup.h"
#include "quivenal/state.h"

using namespace quivenal;

namespace {

class CycleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testinput::reset();
        resetProgramState();
        dos::setDataPath({std::string(QUIVENAL_SOURCE_DIR) + "/data"});
        ega::setDefaults();
        buildAngleTables();
    }
    void TearDown() override { dos::setDataPath({}); }

    static void enterClockDisplay() {
        ::enterClockDisplay();
        setWriteFunction(0);
    }
    // One full pass in its required order: the copy must come before the switch, or page 1 could
    // be shown with the old picture. pagePhase flips between p and 6 - p, so two passes bring it
    // back to its start.
    void runPass() {
        if (!state.pictureCurrent) rebuildPicture();
        drawTimedPicture();
        if (state.copyPending) {
            state.copyPending = false;
            ega::copyPage(*state.page0Address, *state.page1Address, 15);
        }
        switchDisplay(state.pagePhase + 1);
        state.pagePhase = static_cast<int16_t>(6 - state.pagePhase);
    }
    static int landPixels(uint16_t page) {
        int count = 0;
        // The mask drops plane 3, so colours 2 and 10 both count as land whatever the shading.
        for (int y = 0; y < 321; ++y)
            for (int x = 0; x < 640; ++x) count += (adapter::peekPixel(page, x, y) & 7) == 2;
        return count;
    }
};

// With HIDECH the old picture stays on view while the new one is drawn on the hidden page,
// and the new one is shown whole after its first pass.
TEST_F(CycleTest, HiddenChangesKeepTheOldPictureOnViewUntilTheNewOneIsComplete) {
    applyKeyword("NOMAP");
    applyKeyword("HIDECH");
    ASSERT_TRUE(ega::egaState.keepVideoMemory);
    enterClockDisplay();
    runPass();
    runPass();
    ASSERT_EQ(landPixels(adapter::card.shownPageOffset), 0); // the ocean alone

    applyKeyword("MAP1");
    // From here the steps of runPass() are taken one by one, so that the page on view can be
    // examined between them.
    state.pictureCurrent = false;
    rebuildPicture();
    EXPECT_EQ(adapter::card.shownPageOffset, adapter::Page1Offset);
    EXPECT_EQ(landPixels(adapter::Page1Offset), 0) << "the old picture is on view";
    EXPECT_GT(landPixels(adapter::Page0Offset), 10000) << "the world map is drawn behind it";

    drawTimedPicture();
    EXPECT_EQ(landPixels(adapter::card.shownPageOffset), 0) << "still the old picture mid-pass";
    ASSERT_TRUE(state.copyPending);
    state.copyPending = false;
    // Mask 15 copies all four planes; afterwards both pages hold the new map.
    ega::copyPage(*state.page0Address, *state.page1Address, 15);
    switchDisplay(state.pagePhase + 1);
    EXPECT_GT(landPixels(adapter::card.shownPageOffset), 10000);
}

// Without HIDECH the rebuild is drawn where it is seen, on page 0.
TEST_F(CycleTest, ShownChangesDrawTheRebuildOnThePageOnView) {
    applyKeyword("NOMAP");
    enterClockDisplay();
    runPass();
    runPass();
    applyKeyword("MAP1");
    state.pictureCurrent = false;
    rebuildPicture();
    EXPECT_EQ(adapter::card.shownPageOffset, adapter::Page0Offset);
    EXPECT_GT(landPixels(adapter::Page0Offset), 10000);
}

} // namespace
