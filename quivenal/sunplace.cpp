#include "quivenal/sunplace.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "ega/ega.h"
#include "ega/text.h"
#include "quivenal/display.h"
#include "quivenal/precisesun.h"
#include "quivenal/state.h"

namespace quivenal {

namespace {

constexpr double Pi = 3.141592653589793;
constexpr double HalfPi = 1.5707963267948966;
constexpr double ThreeHalvesPi = 4.71238898038469;
constexpr double TwoPi = 6.283185307179586;
constexpr double RefractionAllowanceDays = 0.0034027777777777776; // 4.9 minutes
constexpr int MinutesPerDay = 1440;
constexpr const char* NoEventText = "--:-- "; // a rise or set that does not happen that day

constexpr int LegendFirstRow = 335;
constexpr int LegendSecondRow = 321;
constexpr uint8_t LegendBackground = 4;
constexpr uint8_t LegendColour = 12;
constexpr std::size_t ScreenColumns = 80; // 640 pixels of 8-pixel cells

// A time of day as a fraction brought into [0, 1) by whole days. Far-off values are first
// reduced in one step, so that no input keeps the loops going for ever.
double wrapDayFraction(double t) {
    if (!std::isfinite(t)) return 0;
    if (std::abs(t) > 1e6) t -= std::floor(t);
    while (t < 0) t += 1;
    while (t >= 1) t -= 1;
    return t;
}

// "hh:mm " of a fraction of a day, rounded to the minute; 24:00 shows 00:00.
std::string minuteText(double dayFraction) {
    int minutes = static_cast<int>(std::trunc(0.5 + MinutesPerDay * dayFraction));
    if (minutes >= MinutesPerDay) minutes -= MinutesPerDay;
    const int hours = minutes / 60 + 100;
    const int minute = minutes % 60 + 100;
    std::string text = "00:00 ";
    text[0] = static_cast<char>('0' + hours / 10 % 10);
    text[1] = static_cast<char>('0' + hours % 10);
    text[3] = static_cast<char>('0' + minute / 10 % 10);
    text[4] = static_cast<char>('0' + minute % 10);
    return text;
}

// A number right-aligned in 7 characters with 2 decimals, as "%7.2f" writes it into 32 bytes.
// Where the library converts reals itself (the same digits, by definition), without printf.
std::string number(double value) {
#if __cpp_lib_to_chars >= 201611L
    constexpr std::size_t Longest = 31;
    constexpr std::size_t Width = 7;
    std::array<char, 400> digits{}; // room for any double with two decimals
    const char* end = std::to_chars(digits.data(), digits.data() + digits.size(), value,
                                    std::chars_format::fixed, 2)
                          .ptr;
    std::string text(digits.data(), std::min<std::size_t>(end - digits.data(), Longest));
    if (text.size() < Width) text.insert(0, Width - text.size(), ' ');
    return text;
#else
    char text[32];
    std::snprintf(text, sizeof text, "%7.2f", value);
    return text;
#endif
}

// Round to nearest, halves to the even neighbour.
int16_t roundHalfEven(double x) {
    return static_cast<int16_t>(std::nearbyint(x));
}

int16_t centredX(std::size_t characters) {
    return roundHalfEven((639 - 8 * static_cast<double>(characters)) / 2);
}

// Where the legend's two rows are drawn.
std::array<TextSpot, 2> legendSpots;

// A line centred on its row, and a shorter one than before leaves no ends of the longer one.
int16_t clearedLineStart(std::size_t characters, int16_t row) {
    const int16_t left = centredX(characters);
    const int right = left + 8 * static_cast<int>(characters);
    TextSpot& spot = legendSpots[row == LegendFirstRow ? 0 : 1];
    clearAroundText(spot, left, right, row, row + ega::FontHeights[0]);
    return left;
}

void drawCentredLine(std::string line, int16_t row) {
    if (line.size() > ScreenColumns) line.resize(ScreenColumns);
    ega::drawText(clearedLineStart(line.size(), row), row, line);
}

// A line with the home place's name, whose letters may lie beyond code page 437.
void drawCentredLine(ega::GlyphText line, int16_t row) {
    if (line.size() > ScreenColumns) line.resize(ScreenColumns);
    ega::drawGlyphText(clearedLineStart(line.size(), row), row, line);
}

// The rise and set of the last day asked for. They change only with the day and the home
// place, and finding them takes three positions of the sun.
struct KeptDay {
    bool isKnown = false;
    DayNumber dayStart = 0;
    double latitudeRad = 0;
    double longitudeRad = 0;
    SunEvents events;
};
KeptDay keptDay;

} // namespace

double polarAngle(double y, double x) {
    if (x == 0) return y < 0 ? ThreeHalvesPi : HalfPi;
    const double r = std::atan(std::abs(y / x));
    if (x < 0) return y < 0 ? Pi + r : Pi - r;
    return y < 0 ? TwoPi - r : r;
}

RiseSet riseAndSet(double dayFraction, double sunLatitude, double sunLongitude, double homeLatRad,
                   double homeLongRad) {
    const double declinationRad = sunLatitude * degToRad;
    const double latitudeRad = homeLatRad;
    const double cosDeclination = std::cos(declinationRad);
    const double sinLatitude = std::sin(latitudeRad);
    const double q = cosDeclination * cosDeclination - sinLatitude * sinLatitude;

    // Half the day arc, in degrees of hour angle; without a horizon crossing the sun either
    // never sets (home and sun on the same side of the equator) or never rises.
    double halfArcDeg;
    if (q > 0)
        halfArcDeg =
            90 + radToDeg * std::atan(sinLatitude * std::sin(declinationRad) / std::sqrt(q));
    else
        halfArcDeg = latitudeRad * sunLatitude > 0 ? 180 : 0;

    const double homeLongitudeDeg = homeLongRad * radToDeg;
    double rise = (sunLongitude - halfArcDeg - homeLongitudeDeg) / 360 + dayFraction;
    double set = (sunLongitude + halfArcDeg - homeLongitudeDeg) / 360 + dayFraction;
    rise -= RefractionAllowanceDays;
    set += RefractionAllowanceDays;
    return {minuteText(wrapDayFraction(rise)), minuteText(wrapDayFraction(set))};
}

RiseSet preciseRiseAndSet(DayNumber homeTime, DayNumber universalTime, double homeLatRad,
                          double homeLongRad) {
    // Zone offsets are whole seconds; rounded, the day's start is the same on every pass.
    const double zoneOffset = std::nearbyint((homeTime - universalTime) * 86400) / 86400; // days
    const DayNumber localMidnight = std::floor(homeTime);
    const DayNumber dayStart = localMidnight - zoneOffset;
    if (!keptDay.isKnown || keptDay.dayStart != dayStart || keptDay.latitudeRad != homeLatRad ||
        keptDay.longitudeRad != homeLongRad)
        keptDay = {true, dayStart, homeLatRad, homeLongRad,
                   sunEventsOfDay(dayStart, homeLatRad, homeLongRad)};
    const auto text = [&](const std::optional<DayNumber>& event) {
        if (!event) return std::string(NoEventText);
        return minuteText(*event + zoneOffset - localMidnight);
    };
    return {text(keptDay.events.rise), text(keptDay.events.set)};
}

AzEl sunAzEl(double sunLatitude, double sunLongitude, double homeLatRad, double homeLongRad) {
    const double declinationRad = sunLatitude * degToRad;
    const double latitudeRad = homeLatRad;
    const double hourAngleRad = homeLongRad - sunLongitude * degToRad; // positive after noon
    const double a = std::cos(hourAngleRad) * std::cos(declinationRad);
    const double b = std::sin(hourAngleRad) * std::cos(declinationRad);
    const double c = std::sin(declinationRad);
    const double sinLatitude = std::sin(latitudeRad);
    const double cosLatitude = std::cos(latitudeRad);

    AzEl result;
    result.azimuth = radToDeg * polarAngle(-b, cosLatitude * c - sinLatitude * a);
    const double e = sinLatitude * c + cosLatitude * a; // sine of the elevation
    // Rounding can put |e| a hair above 1 with the sun overhead or at the nadir.
    const double cosElevationSquared = 1 - e * e;
    const double cosElevation = cosElevationSquared > 0 ? std::sqrt(cosElevationSquared) : 0;
    result.elevation = radToDeg * polarAngle(e, cosElevation);
    if (result.elevation > 180) result.elevation -= 360;
    return result;
}

void drawLegend() {
    if (settings.legendMode == NoLegend) return;
    ega::egaState.planeMask = 15;
    ega::egaState.backgroundColour = LegendBackground;
    ega::egaState.colour = LegendColour;
    ega::egaState.fontSlot = 0;
    setWriteFunction(0);
    ega::setDrawingState(-1, -1);

    const ega::GlyphText riseAndSetText =
        ega::glyphTextOf(" ") + state.homeName +
        ega::glyphTextOf(" Sun Rise/Set=" + state.riseText.substr(0, 5) + "/" + state.setText);
    switch (settings.legendMode) {
    case FullLegend: {
        const std::string latitude =
            number(std::abs(state.sunLatitude)) + (state.sunLatitude < 0 ? "S" : "N");
        const std::string longitude =
            number(std::abs(state.sunLongitude)) + (state.sunLongitude < 0 ? "W" : "E");
        drawCentredLine(" Sun Lat/Long=" + latitude + longitude + "   " + state.timeText + " ",
                        LegendFirstRow);
        drawCentredLine(riseAndSetText +
                            ega::glyphTextOf("  Sun Az/El=" + number(state.sunAzimuth) +
                                             number(state.sunElevation) + " "),
                        LegendSecondRow);
        break;
    }
    case SunLegend:
        drawCentredLine(riseAndSetText + ega::glyphTextOf("  " + state.timeText + " "),
                        LegendFirstRow);
        break;
    case TimeLegend:
        drawCentredLine(state.timeText, LegendFirstRow);
        break;
    default:
        break;
    }
}

} // namespace quivenal
