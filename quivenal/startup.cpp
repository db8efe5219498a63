/*
 * Brings the program from nothing to its running display cycle, and puts its state back for tests.
 * Settings are built in layers, each applied over the one before, so the command line has the last
 * word. The angle tables, the settings and both page addresses are in place before runDisplayCycle
 * is called.
 */
#include "quivenal/startup.h"

#include "common/abend.h"
#include "common/cp437.h"
#include "ega/ega.h"
#include "ega/pointer.h"
#include "ega/text.h"
#include "pc/diagnostics.h"
#include "pc/pc.h"
#include "quivenal/cycle.h"
#include "quivenal/display.h"
#include "quivenal/ephemeris.h"
#include "quivenal/help.h"
#include "quivenal/keywords.h"
#include "quivenal/maploader.h"
#include "quivenal/moon.h"
#include "quivenal/palette.h"
#include "quivenal/places.h"
#include "quivenal/prompts.h"
#include "quivenal/state.h"
#include "quivenal/viewport.h"
#include "quivenal/zones.h"
#include "quivenal/zoom.h"

namespace quivenal {

namespace {

// Fields not listed here keep their values; startUp relies on that for fastShading, which it sets
// beforehand.
void setDefaultSettings() {
    settings.quiet = true;
    settings.showNotice = true;
    settings.legendMode = FullLegend;
    settings.mapNumber = 1;
    settings.mainMapNumber = 1;
    settings.showLines = false;
    settings.showLineNumbers = false;
    settings.showCities = false;
    settings.markCities = false;
    settings.screenMode = NormMode;
    settings.hideChanges = false;
    settings.showMapName = false;
    settings.shadeShift = 0;
    for (PlaceSlot& slot : placeData.slots) {
        slot.latitude = 0;
        slot.longitude = 0;
    }
}

void setBuiltInZone() {
    ZoneRule& gmt = zones.zoneTable[0];
    // Cleared first, so that nothing of an earlier rule in this entry survives beside the new
    // names.
    gmt = ZoneRule{};
    gmt.key = gmt.standardName = gmt.daylightName = "GMT";
    zones.pcZone = gmt;
    zones.homeZone = gmt;
    state.pcZoneOffset = 0;
}

// Host options are taken out by the platform; every parameter left is a keyword, in UTF-8 as
// the terminal passes it, read as a line of quconfig.dat is (a HOME place's name keeps its
// letters).
void applyCommandLine() {
    keywordSource = "command line";
    for (int index = 1; index <= dos::paramCount(); ++index)
        applyKeyword(lineAsGlyphs(dos::paramStr(index), ParamBufferLength, keywordSource));
    keywordSource.clear();
}

} // namespace

// Page 1 is selected first and page 0 second, so both draw addresses can be read and drawing is
// left on page 0.
void enterClockDisplay() {
    ega::enterGraphics();
    switchDisplay(GraphicsFlag | DrawPage1Flag);
    state.page1Address = ega::egaState.drawAddress;
    switchDisplay(GraphicsFlag);
    ega::setPalette(loadingPalette);
    state.page0Address = ega::egaState.drawAddress;
}

std::vector<std::string> applyStartKeywords() {
    setDefaultSettings();
    setBuiltInZone();
    applyKeyword(paramBuffer);
    std::vector<std::string> configFiles = readConfigFile();
    applyCommandLine();
    return configFiles;
}

void startUp() {
    ega::initPointer();
    ega::setDefaults();
    console::setTextAttribute(0x0E);
    common::installAbnormalEnd(common::ProgramName::quivenal);
    state.page0Address.reset();
    // Without a coprocessor the integer tables do the shading. This comes before the keywords, so
    // it is only the starting value.
    settings.fastShading = fpu::detect() == fpu::Coprocessor::none;
    buildAngleTables();
    applyStartKeywords();
    if (settings.showNotice) showHelp(true);
    state.pictureCurrent = false;
    // Set after the keywords, as are the clock offset and ratio hours below, so the first pass
    // starts with no shift of the time.
    state.timeRatio = 0;
    enterClockDisplay();
    setWriteFunction(0);
    state.pagePhase = 4;
    state.lastKey = ' ';
    state.clockOffset = 0;
    state.ratioHours = 0;
    runDisplayCycle();
}

// A module that gains state of its own needs its reset called here, or values pass from one test
// to the next.
void resetProgramState() {
    resetSharedState();
    resetZones();
    resetEquinoxPoints();
    resetViewport();
    resetLoadState();
    resetPlaces();
    resetPalettes();
    resetEntryState();
    resetDisplaySwitch();
    resetMapList();
    resetMoonState();
    resetDiagnostics();
    keywordSource.clear();
    isCheckingOnly = false;
    ega::resetEga();
    adapter::resetCard();
}

} // namespace quivenal
