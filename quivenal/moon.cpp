#include "quivenal/moon.h"

#include <algorithm>
#include <cmath>

#include "ega/draw.h"
#include "ega/ega.h"
#include "quivenal/display.h"
#include "quivenal/state.h"
#include "quivenal/viewport.h"

namespace quivenal {

MoonState moonState;

namespace {

constexpr double PositionKeptDays = 1.0 / 1440; // a minute
// The lit part moves across one of the 31 pixels inside the rim in no less than about seven
// hours, near a quarter, where it moves fastest.
constexpr double PhaseKeptDays = 3.0 / 24;
constexpr int HalfRows = MoonSymbolRows / 2;
constexpr int HalfColumns = MoonSymbolColumns / 2;
// The disc's radii in pixels: 9 x 7 looks round on the 4:3 screen.
constexpr double RadiusX = MoonSymbolColumns / 2.0;
constexpr double RadiusY = MoonSymbolRows / 2.0;
constexpr uint8_t ShadingPlane = 8;
constexpr uint8_t MarkColour = 15; // on the shading plane alone: the lit mark set
constexpr uint8_t ClearColour = 0;

constexpr uint16_t columnBit(int dx) {
    return static_cast<uint16_t>(1 << (dx + HalfColumns));
}

bool isKept(bool isKnown, DayNumber at, DayNumber universalTime, double keptDays) {
    return isKnown && std::abs(universalTime - at) <= keptDays;
}

void refreshMoon(DayNumber universalTime) {
    if (!isKept(moonState.isPlaced, moonState.placedAt, universalTime, PositionKeptDays)) {
        moonState.point = subLunarPoint(moonPositionAt(universalTime));
        moonState.placedAt = universalTime;
        moonState.isPlaced = true;
    }
    if (!isKept(moonState.isPhased, moonState.phasedAt, universalTime, PhaseKeptDays)) {
        const MoonPhase phase = moonPhaseAt(universalTime);
        moonState.symbol = moonSymbol(phase.illuminatedFraction, phase.brightLimbRad);
        moonState.phasedAt = universalTime;
        moonState.isPhased = true;
    }
}

bool isOnMap(const MoonPoint& point, double longitude) {
    const MapBounds& bounds = viewport.bounds;
    return point.latitude >= bounds.south && point.latitude <= bounds.north &&
           longitude >= bounds.west && longitude <= bounds.east;
}

// The pixels of the symbol's disc, from the top row: dx and dy from its centre.
template <typename Visit> void forEachDiscPixel(Visit visit) {
    for (int row = 0; row < MoonSymbolRows; ++row)
        for (int dx = -HalfColumns; dx <= HalfColumns; ++dx)
            if (moonState.symbol.disc[row] & columnBit(dx)) visit(row, dx, row - HalfRows);
}

} // namespace

void resetMoonState() {
    moonState = MoonState{};
}

MoonSymbol moonSymbol(double illuminatedFraction, double brightLimbRad) {
    MoonSymbol symbol{};
    const auto isInDisc = [](int dx, int dy) {
        const double u = dx / RadiusX;
        const double v = dy / RadiusY;
        return u * u + v * v <= 1;
    };
    // The rim: the pixels of the disc beside one outside it.
    for (int row = 0; row < MoonSymbolRows; ++row) {
        const int dy = row - HalfRows;
        for (int dx = -HalfColumns; dx <= HalfColumns; ++dx) {
            if (!isInDisc(dx, dy)) continue;
            symbol.disc[row] |= columnBit(dx);
            if (!isInDisc(dx - 1, dy) || !isInDisc(dx + 1, dy) || !isInDisc(dx, dy - 1) ||
                !isInDisc(dx, dy + 1))
                symbol.rim[row] |= columnBit(dx);
        }
    }
    // Inside the rim, lit where the point lies on the sun's side of the terminator, a half
    // ellipse across the disc: at the limb for a new moon, through the centre at a quarter, at
    // the far limb when full. The inside's own radii put its edge pixels near the limb, so a
    // crescent of a few days already shows.
    const double terminator = 1 - 2 * std::clamp(illuminatedFraction, 0.0, 1.0);
    const double towardsEast = std::sin(brightLimbRad);
    const double towardsNorth = std::cos(brightLimbRad);
    for (int row = 0; row < MoonSymbolRows; ++row) {
        const double v = (HalfRows - row) / (RadiusY - 1); // north positive
        for (int dx = -HalfColumns; dx <= HalfColumns; ++dx) {
            if (!(symbol.disc[row] & ~symbol.rim[row] & columnBit(dx))) continue;
            const double u = dx / (RadiusX - 1);
            const double along = u * towardsEast + v * towardsNorth; // towards the sun
            const double across = u * towardsNorth - v * towardsEast;
            if (along > terminator * std::sqrt(std::max(0.0, 1 - across * across)))
                symbol.lit[row] |= columnBit(dx);
        }
    }
    return symbol;
}

MoonPoint moonPointAt(DayNumber universalTime) {
    refreshMoon(universalTime);
    const double turnedDeg = SiderealDegreesPerDay * (universalTime - moonState.placedAt);
    return {moonState.point.latitude, std::remainder(moonState.point.longitude - turnedDeg, 360)};
}

void placeMoonMarker() {
    const MoonPoint point = moonPointAt(state.universalTime);
    double longitude = point.longitude;
    wrapLongitude(longitude);
    moonState.isOnMap = std::isfinite(longitude) && isOnMap(point, longitude);
    if (!moonState.isOnMap) return;
    moonState.x = longitudeToX(longitude);
    moonState.y = latitudeToY(point.latitude);
    moonState.ground.fill(0);
    forEachDiscPixel([](int row, int dx, int dy) {
        const auto x = static_cast<int16_t>(moonState.x + dx);
        const auto y = static_cast<int16_t>(moonState.y + dy);
        if (ega::readPixel(x, y) & ShadingPlane) moonState.ground[row] |= columnBit(dx);
    });
}

void drawMoonMarker() {
    if (!moonState.isOnMap) return;
    ega::EgaState& drawing = ega::egaState;
    drawing.planeMask = ShadingPlane;
    setWriteFunction(0);
    forEachDiscPixel([&](int row, int dx, int dy) {
        const int x = moonState.x + dx;
        const int y = moonState.y + dy;
        const uint16_t bit = columnBit(dx);
        const bool isMarked = (moonState.symbol.rim[row] & bit) ? !(moonState.ground[row] & bit)
                                                                : (moonState.symbol.lit[row] & bit);
        drawing.colour = isMarked ? MarkColour : ClearColour;
        ega::plotPixel(static_cast<int16_t>(x), static_cast<int16_t>(y));
    });
    drawing.colour = MarkColour;
    setWriteFunction(2);
}

} // namespace quivenal
