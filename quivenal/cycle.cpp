#include "quivenal/cycle.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/abend.h"
#include "common/cp437.h"
#include "ega/draw.h"
#include "ega/ega.h"
#include "host/start.h"
#include "pc/pc.h"
#include "quivenal/calendar.h"
#include "quivenal/display.h"
#include "quivenal/ephemeris.h"
#include "quivenal/grid.h"
#include "quivenal/help.h"
#include "quivenal/keywords.h"
#include "quivenal/labels.h"
#include "quivenal/maploader.h"
#include "quivenal/measure.h"
#include "quivenal/moon.h"
#include "quivenal/moonscreen.h"
#include "quivenal/places.h"
#include "quivenal/precisesun.h"
#include "quivenal/prompts.h"
#include "quivenal/shading.h"
#include "quivenal/state.h"
#include "quivenal/sunplace.h"
#include "quivenal/zones.h"
#include "quivenal/zoom.h"

namespace quivenal {

namespace {

constexpr uint8_t EscapeKey = 27;
constexpr int RatioPromptIndent = 35; // the length of the F prompt

bool isExitKey(uint8_t key) {
    return key == EscapeKey || key == 'X' || key == 'x';
}

void discardWaitingKeys() {
    while (console::keyPressed()) console::readKey();
}

void askTimeRatio() {
    switchDisplay(ResetShadingFlag);
    do {
        console::write("enter scale in hours per iteration ");
        state.timeRatio = readReal(0);
    } while (!finishEntry(RatioPromptIndent));
    state.pictureCurrent = false;
}

// The change of the PC-zone time that makes the home zone show `typed`: the distance from
// the home time now to `typed`, corrected where daylight time begins or ends in between and
// one zone's offset at the typed moment differs from its offset now. A typed time that a
// change skips or repeats is read as the display conversion reads one.
double pcTimeChangeFor(DayNumber typed) {
    // Offsets are fractions of a day, and universal time is local time minus the offset. With home
    // time 10.0 at offset 1/24, typed time 200.0 at offset 2/24 and an unchanging PC zone, the
    // result is 190 - 1/24: the clocks move 190 days, but real time moves one hour less.
    const double homeOffsetNow = zoneOffset(zones.homeZone, state.universalTime);
    const double homeOffset = localTimeOffset(zones.homeZone, typed);
    const double pcOffset = zoneOffset(zones.pcZone, typed - homeOffset);
    return typed - state.homeTime + (homeOffsetNow - homeOffset) + (pcOffset - state.pcZoneOffset);
}

// The displayed home-zone time continues from exactly the time typed.
void askTime() {
    switchDisplay(0);
    console::clearScreen();
    DateParts parts;
    do {
        // Read again on every round, so a rejected entry starts over from the current time and not
        // from half-typed fields.
        parts = datePartsOf(state.homeTime);
        console::write(" currently ");
        console::write(formatDayNumber(state.homeTime));
        console::writeLine();
        console::write(" enter year month(1-12) day(1-31) hours minutes seconds ");
        console::write(zoneName(zones.homeZone, state.universalTime));
        console::writeLine();
        // Positions run from 6 (year) down to 1 (second), matching the order the prompt asks for.
        for (int position = 6; position >= 1; --position)
            parts.at(position) =
                static_cast<uint16_t>(readInteger(static_cast<int16_t>(parts.at(position))));
    } while (!finishEntry(0));
    // Must come before the conversion to a day number: 44 becomes 2044 and 45 becomes 1945, while
    // 1900 and above stay as typed.
    parts.year = completeTypedYear(parts.year);
    // The home time already contains the hours gained by the time ratio, so they are moved into
    // the offset before being cleared. With 48 ratio hours the offset takes over 2 days; clearing
    // them alone would put the clock 2 days behind the typed time.
    state.clockOffset += pcTimeChangeFor(dayNumberOf(parts)) + state.ratioHours / 24;
    state.ratioHours = 0;
    state.pictureCurrent = false;
}

// A line written at the cursor, to be blanked again wherever scrolling has moved it since.
struct ShownLine {
    std::string text;
    int row = 0; // 1-based; 0 when nothing is shown
};

void showLine(ShownLine& line, const std::string& text) {
    line.text = text.substr(0, console::Columns - 1); // a full row would wrap onto the next
    line.row = console::cursorRow();
    console::writeLine(line.text);
}

void eraseLine(ShownLine& line) {
    while (line.row >= 1 && !console::screenLine(line.row).starts_with(line.text)) --line.row;
    if (line.row < 1) return;
    const int column = console::cursorColumn(), row = console::cursorRow();
    console::gotoXY(1, line.row);
    console::write(std::string(line.text.size(), ' '));
    console::gotoXY(column, row);
    line.row = 0;
}

// What was wrong with a typed keyword shows under it until the next line is typed.
void enterKeywords() {
    switchDisplay(0);
    console::clearScreen();
    keywordSource = "P prompt";
    ShownLine problem;
    do {
        console::write("Enter parameter (null to end) - ");
        const std::string typed = console::readLine(ParamBufferLength);
        eraseLine(problem);
        applyKeyword(lineAsGlyphs(typed, ParamBufferLength, keywordSource));
        if (!keywordProblem.empty()) showLine(problem, keywordProblem);
    } while (!paramBuffer.empty());
    keywordSource.clear();
    state.pictureCurrent = false;
    state.lastKey = ' ';
}

void showHelpAndWait() {
    switchDisplay(0);
    showHelp(false);
    console::gotoXY(20, 25);
    console::write("press any key to continue ...");
    // Keys typed earlier are dropped so that they cannot dismiss the help at once; the second
    // discard keeps surplus keys from running as commands.
    discardWaitingKeys();
    console::readKey();
    discardWaitingKeys();
    state.lastKey = ' ';
    state.pictureCurrent = false;
}

// SHOWMOON given at start: the moon of the first picture, once the home place is known.
void showMoonScreenAndWait() {
    moonState.isScreenAsked = false;
    switchDisplay(0);
    writeMoonScreen();
    console::writeLine();
    console::write("press any key to continue ...");
    discardWaitingKeys();
    console::readKey();
    discardWaitingKeys();
    state.pictureCurrent = false;
}

// P and the semicolon are handled by runDisplayCycle after the time ratio has been added. Other
// keys fall through to the default and do nothing, including the exit keys, which the loop tests
// itself.
void runKeyCommand(uint8_t key) {
    switch (key) {
    case 'F':
    case 'f':
        askTimeRatio();
        break;
    case 'R':
    case 'r':
        // All three parts go to zero together, which returns the display to the plain PC clock.
        // The static picture does not depend on them here and is not marked stale.
        state.clockOffset = 0;
        state.timeRatio = 0;
        state.ratioHours = 0;
        break;
    case 'D':
    case 'd':
        measureDistances();
        break;
    case 'Z':
    case 'z':
        zoomMaps();
        break;
    case 'T':
    case 't':
        askTime();
        break;
    default:
        break;
    }
}

void endProgram() {
    discardWaitingKeys();
    ega::egaState.keepVideoMemory = false;
    switchDisplay(0);
    console::clearScreen();
    common::restorePreviousExitHandler();
}

} // namespace

// The static picture on page 0: map, grid, places.
void rebuildPicture() {
    ega::egaState.colour = 15;
    loadMap();
    if (settings.legendMode == FullLegend)
        state.mapAreaBottom = 321;
    else if (settings.legendMode == TimeLegend || settings.legendMode == SunLegend)
        state.mapAreaBottom = 335;
    else
        state.mapAreaBottom = ega::egaState.maxY;
    // The legend's rows, which a picture cut to fill a wide screen keeps whole.
    platform::setLegendRows(
        settings.legendMode == NoLegend ? 0 : ega::egaState.maxY + 1 - state.mapAreaBottom);
    ega::egaState.planeMask = 15;
    ega::setDrawingState(-1, -1);
    if (settings.showLines) drawGrid();
    placeAndLabelPlaces();
    keepCleanPicture();
    ega::egaState.fontSlot = 0;
    ega::egaState.colour = 15;
    if (settings.hideChanges) {
        ega::egaState.planeMask = 8;
        state.copyPending = true;
    } else {
        state.copyPending = false;
        ega::copyPage(*state.page0Address, *state.page1Address, 15);
        switchDisplay(GraphicsFlag | ResetShadingFlag);
    }
    state.pictureCurrent = true;
    state.pagePhase = 2;
}

// Everything that changes with time, over the static picture on the page being drawn.
void drawTimedPicture() {
    resetShadingPlane();
    state.pcTime = state.ratioHours / 24 + (clockNow() + state.clockOffset);
    convertDisplayTime();
    const SunPoint sun = settings.preciseSun ? preciseSunPosition(state.universalTime)
                                             : sunPosition(state.universalTime);
    state.sunLatitude = sun.latitude;
    state.sunLongitude = sun.longitude;
    if (settings.screenMode == NormMode || settings.screenMode == RevMode)
        drawSunlitArea(state.sunLatitude, state.sunLongitude);
    if (loadState.frameOn) drawFrame();
    const double dayFraction = state.homeTime - std::trunc(state.homeTime);
    const RiseSet riseSet = settings.preciseSun
                                ? preciseRiseAndSet(state.homeTime, state.universalTime,
                                                    state.homeLatRad, state.homeLongRad)
                                : riseAndSet(dayFraction, state.sunLatitude, state.sunLongitude,
                                             state.homeLatRad, state.homeLongRad);
    state.riseText = riseSet.riseText;
    state.setText = riseSet.setText;
    const AzEl azEl =
        sunAzEl(state.sunLatitude, state.sunLongitude, state.homeLatRad, state.homeLongRad);
    state.sunAzimuth = azEl.azimuth;
    state.sunElevation = settings.preciseSun ? apparentElevation(azEl.elevation) : azEl.elevation;
    if (settings.showMoon) placeMoonMarker();
    drawSunMarker();
    if (settings.showMoon) drawMoonMarker();
    if (!settings.quiet) speaker::toneOn(440);
    drawLegend();
    if (settings.showCities && placeData.anyTimeLabel) drawTimeLabels();
    setWriteFunction(0);
    if (!settings.quiet) speaker::toneOff();
}

void runDisplayCycle() {
    for (;;) {
        if (isExitKey(state.lastKey)) break;
        state.lastKey = ' ';
        if (!state.pictureCurrent) rebuildPicture();
        drawTimedPicture();
        if (state.copyPending) {
            state.copyPending = false;
            ega::copyPage(*state.page0Address, *state.page1Address, 15);
        }
        if (console::keyPressed()) state.lastKey = console::readKey();
        switchDisplay(state.pagePhase + 1);
        state.pagePhase = static_cast<int16_t>(6 - state.pagePhase);
        platform::endOfPass();
        if (state.lastKey != ' ') runKeyCommand(state.lastKey);
        if (state.timeRatio != 0) state.ratioHours += state.timeRatio;
        if (state.lastKey == 'P' || state.lastKey == 'p') enterKeywords();
        if (state.lastKey == ';') showHelpAndWait();
        if (moonState.isScreenAsked && state.pictureCurrent) showMoonScreenAndWait();
    }
    endProgram();
}

} // namespace quivenal
