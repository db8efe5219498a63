/*
 * Draws the latitude and longitude lines with their degree labels, and the marker at the sub-solar
 * point. Both turn degrees into pixels through the viewport and set up the shared EGA drawing
 * state first, so their order among other drawing matters. Lines go down pixel by pixel over ocean
 * or land colour, while labels are plain text and the marker is XORed.
 */
#include "quivenal/grid.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "common/mapfile.h"
#include "ega/draw.h"
#include "ega/ega.h"
#include "ega/text.h"
#include "quivenal/display.h"
#include "quivenal/state.h"
#include "quivenal/viewport.h"

namespace quivenal {

namespace {

constexpr uint8_t LabelColour = 15;
constexpr uint8_t MarkerColour = 15;
constexpr uint8_t LabelFontSlot = 2; // the 8 x 8 font
constexpr int LabelCharWidth = 8;

// Bounds from a damaged map file could make a line loop run for ever, or step by nothing at
// that magnitude; a map within the earth's ranges tries a few hundred lines at most.
constexpr int MaxLinesTried = 2000;

// Pixels of other colours stay as they are, so a line passes behind whatever else the map shows.
void setGridPixel(int16_t x, int16_t y) {
    if (ega::isPixelColour(x, y, mapfile::OceanColour) ||
        ega::isPixelColour(x, y, mapfile::LandColour))
        ega::plotPixel(x, y);
}

// |value| rounded half to even, in decimal, then the hemisphere letter.
std::string gridLabel(double value, char negative, char positive) {
    // The largest double has 309 digits before the point, so even a wild value fits. As an
    // example, -22.5 rounds to 22 and gives "22S", and 0 gives "0N".
    char digits[320];
    std::snprintf(digits, sizeof digits, "%.0f", std::nearbyint(std::fabs(value)));
    return digits + std::string(1, value < 0 ? negative : positive);
}

void drawLabel(int16_t x, int16_t y, const std::string& text) {
    ega::egaState.colour = LabelColour;
    ega::drawText(x, y, text);
}

} // namespace

void gridLineAcross(int16_t x1, int16_t y, int16_t x2) {
    ega::egaState.colour = mapfile::GridLineColour;
    // The int counter can pass x2 even at the top of the int16_t range, so the loop ends.
    for (int x = x1; x <= x2; ++x) setGridPixel(static_cast<int16_t>(x), y);
}

void gridLineDown(int16_t x, int16_t y1, int16_t y2) {
    ega::egaState.colour = mapfile::GridLineColour;
    for (int y = y1; y <= y2; ++y) setGridPixel(x, static_cast<int16_t>(y));
}

void drawGrid() {
    // Set before the test of showLines, because switchDisplay leaves the mask at the shading plane
    // alone.
    ega::egaState.planeMask = 15;
    ega::setDrawingState(-1, -1);
    if (!settings.showLines) return;
    ega::egaState.fontSlot = LabelFontSlot;
    const uint8_t background = ega::egaState.backgroundColour;
    ega::egaState.backgroundColour = ega::TransparentBackground;
    const int16_t maxX = ega::egaState.maxX;
    const int16_t maxY = ega::egaState.maxY;
    const double spacing = settings.lineSpacing;

    // Starts one step beyond the pole on a multiple of the spacing: 20 gives 100, then 80, 60 and
    // so on through 0.
    double lat = (std::trunc(90 / spacing) + 1) * spacing;
    for (int tries = 0; lat >= viewport.bounds.south && tries < MaxLinesTried; ++tries) {
        const int16_t y = latitudeToY(lat);
        // Leaves room for the eight rows of a label, y - 3 to y + 4.
        if (3 < y && y < maxY - 4) {
            gridLineAcross(0, y, maxX);
            if (settings.showLineNumbers) {
                const std::string label = gridLabel(lat, 'S', 'N');
                const int width = LabelCharWidth * static_cast<int>(label.size());
                drawLabel(1, static_cast<int16_t>(y - 3), label);
                drawLabel(static_cast<int16_t>(maxX - 1 - width), static_cast<int16_t>(y - 3),
                          label);
            }
        }
        lat -= spacing;
    }

    // Truncation rounds a negative quotient up, so one more step is taken off: -170 at spacing 20
    // gives -8, then -9, and starts at -180.
    double lon = (std::trunc(viewport.lonLow / spacing) - 1) * spacing;
    for (int tries = 0; lon <= viewport.bounds.east && tries < MaxLinesTried; ++tries) {
        const int16_t x = longitudeToX(lon);
        if (16 < x && x < maxX - 16) {
            gridLineDown(x, 0, maxY);
            if (settings.showLineNumbers) {
                double v = lon;
                // Only the copy is wrapped; lon itself must keep rising past bounds.east to end
                // the loop.
                wrapAngle180(v);
                const std::string label = gridLabel(v, 'W', 'E');
                const int halfWidth = LabelCharWidth / 2 * static_cast<int>(label.size());
                drawLabel(static_cast<int16_t>(x - halfWidth + 2), 1, label);
            }
        }
        lon += spacing;
    }
    ega::egaState.backgroundColour = background;
}

void drawSunMarker() {
    double lon = state.sunLongitude;
    wrapLongitude(lon);
    const int16_t x = longitudeToX(lon);
    const int16_t y = latitudeToY(state.sunLatitude);
    ega::egaState.colour = MarkerColour;
    ega::egaState.backgroundColour = ega::TransparentBackground;
    setWriteFunction(2);
    // LIGHT and DARK draw no marker, yet leave here with XOR and the transparent background
    // already set.
    if (settings.screenMode != NormMode && settings.screenMode != RevMode) return;
    ega::drawLine(x, static_cast<int16_t>(y - 6), x, static_cast<int16_t>(y + 6));
    ega::drawLine(static_cast<int16_t>(x - 9), y, static_cast<int16_t>(x + 9), y);
    ega::drawEllipse(x, y, 9, 6);
    ega::drawEllipse(x, y, 6, 4);
}

} // namespace quivenal
