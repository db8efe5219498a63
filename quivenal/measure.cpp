/*
 * Runs an interactive loop that measures great-circle distances between three map points, the
 * third of which follows the pointer. On each pass button bits 0 and 1 move points 1 and 2 to the
 * pointer, and bit 2 ends the loop after that pass. Moves only flag a point as changed; the text
 * in the band is redrawn once the pointer has rested. All drawing goes through the shared drawing
 * colour, so each helper sets it before it draws.
 */
#include "quivenal/measure.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "ega/draw.h"
#include "ega/ega.h"
#include "ega/pointer.h"
#include "ega/text.h"
#include "pc/pc.h"
#include "quivenal/display.h"
#include "quivenal/palette.h"
#include "quivenal/places.h"
#include "quivenal/state.h"
#include "quivenal/sunplace.h"
#include "quivenal/viewport.h"

namespace quivenal {

namespace {

constexpr double EarthRadiusKm = 6366;
constexpr double EarthRadiusMiles = 3956;
constexpr int16_t ReadoutTopRow = 321;
constexpr int16_t ReadoutBottomRow = 335;
constexpr int RestTicksBeforeReadout = 3; // more than this many ticks at rest

struct MeasurePoint {
    double latitude = 0;
    double longitude = 0;
    int16_t markerX = 0;
    int16_t markerY = 0;
    // The map's colour beneath the marker, put back when the marker moves away. Only points 1 and
    // 2 have their marker moved or blinked.
    uint8_t underColour = 0;
    // Set on every move and cleared only by drawReadout, so moves made before the pointer rests
    // are not lost.
    bool changed = false;
};

using Points = std::array<MeasurePoint, 4>; // 1..3

// Adding 1000 keeps the leading zero: 7 becomes "1007" and gives "07".
std::string lastTwoDigits(long value) {
    const std::string text = std::to_string(1000 + value);
    return text.substr(text.size() - 2);
}

// The width is fixed so that new text covers the old. The longest distance, half a turn, is 6366 *
// pi = 19999.4 km and just fills the 7 characters.
std::string fixed7(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%7.1f", value);
    return text;
}

int16_t pointColumn(int k) {
    return static_cast<int16_t>(12 + 210 * (k - 1));
}

void drawTextInColour(int16_t x, int16_t y, const std::string& text, int colour) {
    ega::egaState.colour = static_cast<uint8_t>(colour);
    ega::drawText(x, y, text);
}

// Colours 11, 13 and 15 tell the points apart. At 8 pixels a character, the 3-character label
// takes 24 pixels and the 11-character latitude 88, which puts the longitude at 112.
void drawPointReadout(int k, const MeasurePoint& point) {
    const int16_t column = pointColumn(k);
    const int colour = 2 * k + 9;
    drawTextInColour(column, ReadoutBottomRow, std::to_string(k) + ": ", colour);
    drawTextInColour(static_cast<int16_t>(column + 24), ReadoutBottomRow,
                     formatAngle(point.latitude, "NS"), colour);
    drawTextInColour(static_cast<int16_t>(column + 112), ReadoutBottomRow,
                     formatAngle(point.longitude, "EW"), colour);
}

// The pairs 1-2, 1-3 and 2-3 have i + j - 2 = 1, 2 and 3, so each gets its own column. The "n"
// only holds a place: j is drawn there last, 2 characters in, in its own point's colour.
void drawPairReadout(int i, int j, const Points& points) {
    const double theta = centralAngle(points[i].latitude, points[i].longitude, points[j].latitude,
                                      points[j].longitude);
    const int16_t column = pointColumn(i + j - 2);
    const std::string kmText = std::to_string(i) + "-n:" + fixed7(EarthRadiusKm * theta) + " km/";
    const std::string miText = fixed7(EarthRadiusMiles * theta) + " mi";
    drawTextInColour(column, ReadoutTopRow, kmText, 2 * i + 9);
    drawTextInColour(static_cast<int16_t>(column + 8 * kmText.size()), ReadoutTopRow, miText,
                     2 * i + 9);
    drawTextInColour(static_cast<int16_t>(column + 16), ReadoutTopRow, std::to_string(j),
                     2 * j + 9);
    ega::egaState.colour = 15;
}

void drawReadout(Points& points) {
    for (int k = 1; k <= 3; ++k)
        if (points[k].changed) drawPointReadout(k, points[k]);
    for (int i = 1; i <= 2; ++i)
        for (int j = i + 1; j <= 3; ++j)
            if (points[i].changed || points[j].changed) drawPairReadout(i, j, points);
    // Cleared only after both loops, since the pair loop still reads the flags.
    for (int k = 1; k <= 3; ++k) points[k].changed = false;
}

void plotInColour(int16_t x, int16_t y, uint8_t colour) {
    ega::egaState.colour = colour;
    ega::plotPixel(x, y);
}

// Bit 2 of the tick count flips every four ticks, switching point 1 between colours 11 and 10 and
// point 2 between 13 and 12.
void blinkMarkers(const Points& points) {
    const bool bright = (bios::tickByte() & 4) != 0;
    for (int k = 1; k <= 2; ++k)
        plotInColour(points[k].markerX, points[k].markerY,
                     static_cast<uint8_t>(bright ? 2 * k + 9 : 2 * k + 8));
}

void drawBand() {
    ega::egaState.colour = 12;
    for (int16_t row = ReadoutTopRow; row <= ega::egaState.maxY - 2; ++row)
        ega::fillSpan(1, row, static_cast<int16_t>(ega::egaState.maxX - 1));
}

} // namespace

// Works from the chord between the two points on a unit sphere, which stays accurate for close
// points where an arc cosine would lose digits. Two points on the equator 90 degrees apart give s
// = 0.5, two equal legs, and so 45 degrees doubled.
double centralAngle(double latitudeP, double longitudeP, double latitudeQ, double longitudeQ) {
    const long double phiP = latitudeP * degToRad, lambdaP = longitudeP * degToRad;
    const long double phiQ = latitudeQ * degToRad, lambdaQ = longitudeQ * degToRad;
    const long double a = std::sin(phiP) - std::sin(phiQ);
    const long double b = std::sin(lambdaP) * std::cos(phiP) - std::sin(lambdaQ) * std::cos(phiQ);
    const long double c = std::cos(lambdaP) * std::cos(phiP) - std::cos(lambdaQ) * std::cos(phiQ);
    const long double s = ((b * b + c * c) + a * a) / 4; // the square of half the chord
    // Near a diameter rounding can push s past 1: the angle is then half a turn.
    const long double rest = s > 1 ? 0.0L : std::sqrt(1 - s);
    return 2 * polarAngle(static_cast<double>(std::sqrt(s)), static_cast<double>(rest));
}

// Needs two letters, the first for zero and above, the second for negative values. With "EW",
// -73.515625 gives 73 degrees, 30.9375 minutes cut to 30 and 56.25 seconds cut to 56, then W.
// Cutting instead of rounding means no carry into the next unit.
std::string formatAngle(double value, std::string_view letters) {
    // Bounds of a damaged map can make a pixel's position no number; it shows as 0.
    if (!std::isfinite(value)) value = 0;
    wrapAngle180(value);
    char letter = letters[0];
    if (value < 0) {
        value = std::fabs(value);
        letter = letters[1];
    }
    const long degrees = static_cast<long>(std::trunc(value));
    char text[16];
    std::snprintf(text, sizeof text, "%4ld", degrees);
    const double minutes = 60 * (value - degrees);
    const long wholeMinutes = static_cast<long>(std::trunc(minutes));
    const double seconds = 60 * (minutes - wholeMinutes);
    const long wholeSeconds = static_cast<long>(std::trunc(seconds));
    return std::string(text) + ' ' + lastTwoDigits(wholeMinutes) + ' ' +
           lastTwoDigits(wholeSeconds) + letter;
}

void measureDistances() {
    // A click before the tool started (one that focused the window, say) is no command of it.
    ega::dropPendingPresses();
    const ega::VideoAddress page0 = state.page0Address.value_or(ega::Page0Address);
    const ega::VideoAddress page1 = state.page1Address.value_or(ega::Page1Address);
    if (displaySwitch.shownPage == 0) ega::copyPage(page0, page1, 15);
    enterToolDisplay(12);
    ega::setPalette(toolPalette);
    drawBand();

    Points points;
    for (int k = 1; k <= 3; ++k) {
        points[k].latitude = placeData.slots[k].latitude;
        points[k].longitude = placeData.slots[k].longitude;
        points[k].changed = true;
    }
    int16_t x = longitudeToX(points[3].longitude);
    int16_t y = latitudeToY(points[3].latitude);
    // The colours are read before the first blink, so they are the map's or the band's and not a
    // marker's.
    for (int k = 1; k <= 3; ++k) {
        points[k].markerX = longitudeToX(points[k].longitude);
        points[k].markerY = latitudeToY(points[k].latitude);
        points[k].underColour = ega::readPixel(points[k].markerX, points[k].markerY);
    }
    ega::moveCursor(x, y);
    uint8_t passTick = bios::tickByte();
    int restTicks = 0;
    int16_t previousX = x;
    int16_t previousY = y;

    uint16_t buttons = 0;
    do {
        ega::pollPointer(x, y, buttons);
        // A marker moves with the cursor off the page: its old pixel may lie under the
        // cursor, whose saved area would otherwise put the marker back when it moves on.
        const bool movesMarker = (buttons & 3) != 0;
        if (movesMarker) ega::hideCursor();
        for (int k = 1; k <= 3; ++k) {
            // Or-ing in 4 makes point 3 follow the pointer on every pass. With buttons = 2 the
            // value is 6: point 1 is skipped, points 2 and 3 move.
            if (((buttons | 4) >> (k - 1) & 1) == 0) continue;
            MeasurePoint& point = points[k];
            point.latitude = yToLatitude(y);
            point.longitude = xToLongitude(x);
            point.changed = true;
            if (k < 3) {
                // The old pixel is restored before the new one is read. With a button held and the
                // pointer still, both are the same pixel, and the other order would save the
                // marker's own colour.
                plotInColour(point.markerX, point.markerY, point.underColour);
                point.markerX = x;
                point.markerY = y;
                point.underColour = ega::readPixel(x, y);
            }
        }
        if (movesMarker) ega::drawCursor();
        const uint8_t tick = bios::tickByte();
        if (x == previousX && y == previousY)
            restTicks += (tick - passTick) & 127;
        else
            restTicks = 0;
        passTick = tick;
        if (restTicks > RestTicksBeforeReadout) {
            // The pointer may rest on the band: the text goes under the cursor only while
            // the cursor is off, so that its saved area holds the new text.
            ega::hideCursor();
            drawReadout(points);
            ega::drawCursor();
        }
        previousX = x;
        previousY = y;
        blinkMarkers(points);
    } while ((buttons & 4) == 0);

    ega::hideCursor();
    state.pictureCurrent = false;
    ega::setPalette(palette);
    ega::copyPage(page1, page0, 15);
}

} // namespace quivenal
