// The clock's settings record, its shared run-time variables, the constants set at start and
// the four fixed-point angle tables. Every module reads and writes these directly.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "ega/ega.h"
#include "ega/text.h"
#include "quivenal/calendar.h"

namespace quivenal {

// Everything keywords, the configuration file and keys can change. keepVideoMemory is the
// EGA library's own field (ega::egaState.keepVideoMemory); pcZone and homeZone live with the
// zones (quivenal/zones.h).
struct Settings {
    uint8_t legendMode = 4; // NoLegend, TimeLegend, SunLegend, FullLegend
    int16_t mapNumber = 1;
    int16_t mainMapNumber = 1;
    bool quiet = true;
    bool showNotice = true;
    bool showLines = false;
    double lineSpacing = 20; // degrees; only read once a LINE keyword has set showLines
    bool showLineNumbers = false;
    bool showCities = false;
    bool markCities = false;
    uint8_t screenMode = 0; // 0 NORM, 1 REV, 2 LIGHT, 3 DARK
    double shadeShift = 0;  // degrees added to the sun's longitude by the shading
    bool hideChanges = false;
    bool fastShading = false;
    bool showMapName = false;
    bool ps2Workaround = false;
    bool useRam = true;
    bool preciseSun = false;     // the apparent sun and true rise, set and elevation
    bool showTwilight = false;   // the civil-twilight band beside the terminator
    ega::GlyphText homePlace;    // HOME: a place line, the home place on every map; "" none
    std::string homePlaceSource; // where the HOME keyword came from, for its warnings
    bool showMoon = false;       // the moon's symbol on the sub-lunar point
};

constexpr uint8_t NormMode = 0;
constexpr uint8_t RevMode = 1;
constexpr uint8_t LightMode = 2;
constexpr uint8_t DarkMode = 3;

constexpr uint8_t NoLegend = 0;
constexpr uint8_t TimeLegend = 2; // one line: the time
constexpr uint8_t SunLegend = 3;  // one line: the home place's sunrise and sunset, the time
constexpr uint8_t FullLegend = 4; // two lines: the sun's position too, azimuth and elevation

extern Settings settings;

// The keyword applied next; "map1" at start.
constexpr std::size_t ParamBufferLength = 80;
extern std::string paramBuffer;

// The run-time variables the display cycle and the tools share.
struct SharedState {
    uint8_t lastKey = ' '; // the key read during this pass; a space means none
    bool pictureCurrent = false;
    bool copyPending = false;
    int16_t pagePhase = 4; // 2 or 4
    std::optional<ega::VideoAddress> page0Address;
    std::optional<ega::VideoAddress> page1Address;
    double clockOffset = 0; // days
    double timeRatio = 0;   // hours added to ratioHours on every pass
    double ratioHours = 0;  // hours
    DayNumber pcTime = 0;
    double pcZoneOffset = 0; // days, local minus universal time of pcZone
    DayNumber universalTime = 0;
    DayNumber homeTime = 0;
    std::string timeText;    // at most 80 characters
    double sunLatitude = 0;  // degrees
    double sunLongitude = 0; // degrees
    ega::GlyphText homeName; // at most 20 characters
    double homeLatRad = 0;
    double homeLongRad = 0;
    double sunAzimuth = 0;   // degrees
    double sunElevation = 0; // degrees
    std::string riseText;    // "hh:mm "
    std::string setText;
    int16_t mapAreaBottom = 349;
};

extern SharedState state;

// Constants set at start.
constexpr double degToRad = 0.017453292519943295;     // pi / 180
constexpr double radToDeg = 57.29577951308232;        // 180 / pi
constexpr double degreesToAngle = 182.04444444444445; // 65536 / 360
constexpr double angleToDegrees = 0.0054931640625;    // 360 / 65536
constexpr int sineScale = 16384;
constexpr double angleScale = 10430.378350470453; // 32768 / pi

// The fixed-point tables of the integer shading, entries 0..128.
constexpr int AngleTableSize = 129;
using AngleTable = std::array<int16_t, AngleTableSize>;
extern AngleTable SineTable;
extern AngleTable SineStep;
extern AngleTable ArcTanTable;
extern AngleTable ArcTanStep;

void buildAngleTables();

// Settings, paramBuffer and the shared state back to their start values.
void resetSharedState();

// Every module's state back to its start values, so tests start clean and in any order.
void resetProgramState();

} // namespace quivenal
