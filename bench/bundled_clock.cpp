/*
 * Brings the clock's shared state to a known start and then steps it. startBundledClock resets
 * before it applies keywords, startFastForwardingClock builds on it, and passOfFastForwardingClock
 * relies on that set-up having run.
 */
#include "bundled_clock.h"

#include <string>

#include "ega/ega.h"
#include "host/testing/testinput.h"
#include "pc/files.h"
#include "quivenal/cycle.h"
#include "quivenal/display.h"
#include "quivenal/keywords.h"
#include "quivenal/startup.h"
#include "quivenal/state.h"

using namespace quivenal;

void startBundledClock(bool withGrid) {
    testinput::reset();
    resetProgramState();
    dos::setDataPath({std::string(QUIVENAL_SOURCE_DIR) + "/data"});
    ega::setDefaults();
    buildAngleTables();
    applyKeyword("map1");
    readConfigFile();
    applyKeyword("CITY");
    if (withGrid) applyKeyword("LINE15");
    enterClockDisplay();
    setWriteFunction(0);
}

void startFastForwardingClock() {
    startBundledClock(false);
    applyKeyword("MARK");
    applyKeyword("FULL");
    state.timeRatio = 1;
    rebuildPicture();
}

void passOfFastForwardingClock() {
    drawTimedPicture();
    switchDisplay(state.pagePhase + 1);
    // Subtracting from 6 swaps two phases that add up to 6: 2 becomes 4, then 2 again.
    state.pagePhase = static_cast<int16_t>(6 - state.pagePhase);
    state.ratioHours += state.timeRatio;
}
