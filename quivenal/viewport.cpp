#include "quivenal/viewport.h"

#include <cfloat>
#include <cmath>

#include "ega/ega.h"
#include "pc/exitchain.h"

namespace quivenal {

Viewport viewport;

void resetViewport() {
    viewport = Viewport{};
}

namespace {

constexpr double FullTurnDeg = 360;

// Bounds from a damaged map file can lie so far away that stepping by whole turns would
// never arrive (or, at that magnitude, not move at all); such a value is first brought to
// within a turn of the window's low end.
constexpr double FarDeg = 64 * FullTurnDeg;

void reduceFar(double& a, double low, double high) {
    if (a - high > FarDeg || low - a > FarDeg) a = low + std::fmod(a - low, FullTurnDeg);
}

// Adding 2^52 to a positive double below 2^52 leaves no bits below the units, so the sum is
// rounded to a whole number as nearbyint rounds (halves to even); taking 2^52 away again is
// exact. This holds only where doubles are worked out in double precision.
static_assert(FLT_EVAL_METHOD == 0);
constexpr double UnitsOnly = 4503599627370496.0; // 2^52

// Round half to even, then clamp to 0..last (NaN to 0).
int16_t roundAndClamp(double value, int16_t last) {
    if (!(value > 0)) return 0;
    if (value >= last) return last;
    const double r = (value + UnitsOnly) - UnitsOnly;
    return static_cast<int16_t>(r);
}

} // namespace

void setViewport(const mapfile::MapBounds& bounds) {
    viewport.bounds = bounds;
    viewport.lonLow = -180;
    viewport.lonHigh = 180;
    if (bounds.east > 180) {
        viewport.lonLow = bounds.west;
        viewport.lonHigh = bounds.west + FullTurnDeg;
    }
    // Reals do not trap on a zero divisor; the empty range is the division by zero.
    if (bounds.east == bounds.west || bounds.north == bounds.south)
        throw dos::RunError(dos::DivisionByZero, "map bounds enclose no area");
    viewport.scaleX = (ega::egaState.maxX + 1) / (bounds.east - bounds.west);
    viewport.scaleY = (ega::egaState.maxY + 1) / (bounds.north - bounds.south);
}

void wrapLongitude(double& lon) {
    reduceFar(lon, viewport.lonLow, viewport.lonHigh);
    while (lon > viewport.lonHigh) lon -= FullTurnDeg;
    while (lon < viewport.lonLow) lon += FullTurnDeg;
}

void wrapAngle180(double& a) {
    reduceFar(a, -180, 180);
    while (a > 180) a -= FullTurnDeg;
    while (a < -180) a += FullTurnDeg;
}

int16_t longitudeToX(double lon) {
    return roundAndClamp((lon - viewport.bounds.west) * viewport.scaleX, ega::egaState.maxX);
}

int16_t latitudeToY(double lat) {
    return roundAndClamp((viewport.bounds.north - lat) * viewport.scaleY, ega::egaState.maxY);
}

double yToLatitude(int16_t y) {
    return viewport.bounds.north - y / viewport.scaleY;
}

double xToLongitude(int16_t x) {
    return x / viewport.scaleX + viewport.bounds.west;
}

} // namespace quivenal
