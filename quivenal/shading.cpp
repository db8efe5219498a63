#include "quivenal/shading.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "ega/draw.h"
#include "ega/ega.h"
#include "pc/pc.h"
#include "quivenal/display.h"
#include "quivenal/state.h"
#include "quivenal/viewport.h"

namespace quivenal {

namespace {

constexpr int RightAngle = 16384; // angle units in 90 degrees
constexpr int TableSteps = 128;   // table entries per right angle
constexpr uint8_t EscapeKey = 27;
constexpr uint8_t LitColour = 15;

// The table value at index (0..128) plus the step of that entry scaled by frac/256, with
// the product rounded and the division done as a right shift.
int32_t interpolate(const AngleTable& table, const AngleTable& step, int index, int32_t frac) {
    return table[index] + ((int32_t{step[index]} * frac + 128) >> 8);
}

// Round half to even to a 16-bit integer; values beyond the range saturate.
int16_t roundToInt16(double value) {
    const double r = std::nearbyint(value);
    if (!(r >= -32768)) return r > 0 ? int16_t{32767} : int16_t{-32768};
    if (r > 32767) return 32767;
    return static_cast<int16_t>(r);
}

int32_t roundToInt32(double value) {
    const double r = std::nearbyint(value);
    if (!(r >= -2147483648.0)) return r > 0 ? INT32_MAX : INT32_MIN;
    if (r > 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(r);
}

bool isAbortKey(uint8_t key) {
    return key == EscapeKey || key == 'X' || key == 'x';
}

// Reads a waiting key into lastKey; true when it asks for the pass to stop.
bool abortRequested() {
    if (!console::keyPressed()) return false;
    state.lastKey = console::readKey();
    return isAbortKey(state.lastKey);
}

void fillRow(int16_t y) {
    ega::fillSpan(0, y, ega::egaState.maxX);
}

// One row's lit span, centred on lon with half-width h, in the longitude window.
void fillLitSpan(int16_t y, double lon, double h) {
    const double west = lon - h;
    const double east = lon + h;
    const int16_t maxX = ega::egaState.maxX;
    if (west >= viewport.lonLow && east <= viewport.lonHigh) {
        ega::fillSpan(longitudeToX(west), y, longitudeToX(east));
    } else if (west >= viewport.lonLow) {
        ega::fillSpan(longitudeToX(west), y, maxX);
        ega::fillSpan(0, y, longitudeToX(east - 360));
    } else {
        ega::fillSpan(0, y, longitudeToX(east));
        ega::fillSpan(longitudeToX(west + 360), y, maxX);
    }
}

// The civil-twilight band: where the sun stands from 0 to 6 degrees below the horizon.
constexpr double TwilightDepthDeg = 6;
constexpr double NoSpan = -1; // the half-width of a row with nothing to mark

// The mark's centre (the sun, or with REV the point opposite it) and the altitude of that
// centre at the band's edge away from the lit span's own edge.
struct TwilightBand {
    double sinD = 0;
    double cosD = 1;
    double sinEdgeAltitude = 0;
    bool isInsideMark = false; // REV: the band is part of the marked night side
};

// The sine and cosine of every row's latitude on the screen. They depend on the map alone,
// so they are kept while it stays.
struct RowLatitudes {
    double north = std::nan("");
    double scaleY = std::nan("");
    std::vector<double> sines, cosines;
};
RowLatitudes rowLatitudes;

const RowLatitudes& latitudesOfRows() {
    RowLatitudes& rows = rowLatitudes;
    const auto rowCount = static_cast<std::size_t>(ega::egaState.maxY + 1);
    if (rows.north != viewport.bounds.north || rows.scaleY != viewport.scaleY ||
        rows.sines.size() != rowCount) {
        rows.north = viewport.bounds.north;
        rows.scaleY = viewport.scaleY;
        rows.sines.resize(rowCount);
        rows.cosines.resize(rowCount);
        for (std::size_t y = 0; y < rowCount; ++y) {
            const double rowLat = yToLatitude(static_cast<int16_t>(y));
            rows.sines[y] = std::sin(rowLat * degToRad);
            rows.cosines[y] = std::cos(rowLat * degToRad);
        }
    }
    return rows;
}

// Half-width in degrees of longitude of the part of row y where the mark's centre stands
// above the band's edge: 180 for the whole row, NoSpan for none of it.
double bandEdgeHalfWidth(const TwilightBand& band, int16_t y) {
    const RowLatitudes& rows = latitudesOfRows();
    const double sinLat = rows.sines[static_cast<std::size_t>(y)];
    const double across = rows.cosines[static_cast<std::size_t>(y)] * band.cosD;
    const double c = band.sinEdgeAltitude - sinLat * band.sinD;
    if (c >= across) return NoSpan;
    if (c <= -across) return 180;
    return std::acos(c / across) * radToDeg;
}

// Every other pixel, (x + y) even, of the part of the map from west to east.
void fillCheckerPiece(int16_t y, double west, double east) {
    west = std::max(west, viewport.bounds.west);
    east = std::min(east, viewport.bounds.east);
    if (west > east) return;
    const uint8_t pattern = (y & 1) ? 0x55 : 0xAA;
    ega::fillSpanPattern(longitudeToX(west), y, longitudeToX(east), pattern);
}

// The same from west to east brought into the longitude window, in two pieces where it
// crosses the window's edge.
void fillCheckerSpan(int16_t y, double west, double east) {
    if (west < viewport.lonLow || west >= viewport.lonHigh) {
        const double turns = std::floor((west - viewport.lonLow) / 360);
        west -= 360 * turns;
        east -= 360 * turns;
    }
    fillCheckerPiece(y, west, std::min(east, viewport.lonHigh));
    if (east > viewport.lonHigh) fillCheckerPiece(y, viewport.lonLow, east - 360);
}

// The band between the half-widths inner and outer on both sides of lon; one span across
// lon when nothing inside it is marked.
void fillBand(int16_t y, double lon, double inner, double outer) {
    if (outer <= inner) return;
    if (inner < 0) {
        fillCheckerSpan(y, lon - outer, lon + outer);
        return;
    }
    fillCheckerSpan(y, lon - outer, lon - inner);
    fillCheckerSpan(y, lon + inner, lon + outer);
}

// One row with its lit half-width h (NoSpan for none): the lit span as without the band,
// and the band beside it; with REV the band takes the edge of the marked span.
void fillRowWithBand(const TwilightBand& band, int16_t y, double lon, double h) {
    const double edge = bandEdgeHalfWidth(band, y);
    if (!band.isInsideMark) {
        if (h >= 0) fillLitSpan(y, lon, h);
        fillBand(y, lon, h, edge);
        return;
    }
    const double solid = std::min(h, edge);
    if (solid >= 0) fillLitSpan(y, lon, solid);
    fillBand(y, lon, solid, h);
}

// The sines of the latitudes the span loop steps through, from the first row's latitude by
// a fixed step. They stay the same from pass to pass while the sun's declination moves within
// a row, so they are kept: the same sums give the same sines.
struct RowSines {
    double firstLat = std::nan("");
    double step = std::nan("");
    std::vector<double> sines;
};
RowSines rowSines;

const std::vector<double>& sinesOfRows(double firstLat, double step, int count) {
    if (firstLat != rowSines.firstLat || step != rowSines.step ||
        static_cast<int>(rowSines.sines.size()) < count) {
        rowSines.firstLat = firstLat;
        rowSines.step = step;
        rowSines.sines.clear();
        double rowLat = firstLat;
        for (int row = 0; row < count; ++row) {
            rowSines.sines.push_back(std::sin(rowLat * degToRad));
            rowLat += step;
        }
    }
    return rowSines.sines;
}

// The rows of the span loop and the sun they are lit by.
struct SunRows {
    double firstLat; // degrees
    double rowStep;  // degrees of latitude per row
    double delta;    // the sun's declination, degrees
};

// The half-widths in degrees of longitude of the rows' lit spans, every row's worked out
// before any is drawn (they do not depend on one another, so their divisions and roots
// overlap).
std::vector<double> rowHalfWidths;

const std::vector<double>& realHalfWidths(const SunRows& sun, int rowCount) {
    const std::vector<double>& sines = sinesOfRows(sun.firstLat, sun.rowStep, rowCount);
    const double sinD = std::sin(sun.delta * degToRad);
    const double cos2D = std::cos(sun.delta * degToRad) * std::cos(sun.delta * degToRad);
    rowHalfWidths.resize(static_cast<std::size_t>(rowCount));
    double rowLat = sun.firstLat;
    for (std::size_t row = 0; row < rowHalfWidths.size(); ++row) {
        const double s = sines[row];
        const double q = cos2D - s * s;
        if (q > 0)
            rowHalfWidths[row] = 90 + std::atan(s * sinD / std::sqrt(q)) * radToDeg;
        else
            rowHalfWidths[row] = rowLat * sun.delta > 0 ? 180 : 0;
        rowLat += sun.rowStep;
    }
    return rowHalfWidths;
}

// The same by the integer form: sines scaled by 16384, angles in units of 65536 to the turn.
const std::vector<double>& tableHalfWidths(const SunRows& sun, int rowCount) {
    const double sinD = std::sin(sun.delta * degToRad);
    const double cos2D = std::cos(sun.delta * degToRad) * std::cos(sun.delta * degToRad);
    const int32_t sinDQ = roundToInt32(sinD * sineScale);
    const int32_t cos2DQ = roundToInt32(cos2D * sineScale * sineScale);
    const int16_t rowStepA = roundToInt16(sun.rowStep * degreesToAngle);
    int16_t rowLatA = roundToInt16(sun.firstLat * degreesToAngle);
    const int16_t sunLatA = roundToInt16(sun.delta * degreesToAngle);
    rowHalfWidths.resize(static_cast<std::size_t>(rowCount));
    for (double& h : rowHalfWidths) {
        const int32_t s = tableSine(rowLatA);
        const int32_t t = cos2DQ - s * s;
        if (t > 0) {
            const int16_t angle = tableArcTan(s * sinDQ, int32_t{integerSqrt(t)} * sineScale);
            h = 90 + angle * angleToDegrees;
        } else {
            h = ((rowLatA < 0) != (sunLatA < 0)) ? 0 : 180;
        }
        rowLatA = static_cast<int16_t>(static_cast<uint16_t>(rowLatA + rowStepA));
    }
    return rowHalfWidths;
}

} // namespace

int16_t tableSine(int16_t a) {
    // Beyond a right angle the table's last entry (step 0) holds: the value saturates at 1.
    const int magnitude = std::min(std::abs(int{a}), RightAngle);
    const uint16_t m = static_cast<uint16_t>(2 * magnitude);
    const int index = m >> 8;
    const int32_t frac = m & 0xFF;
    const int32_t r = interpolate(SineTable, SineStep, index, frac);
    return static_cast<int16_t>(a < 0 ? -r : r);
}

int16_t tableArcTan(int32_t y, int32_t x) {
    int sign = 1;
    // Magnitudes as unsigned 32-bit values, so that the most negative argument has one.
    uint32_t uy = static_cast<uint32_t>(y);
    uint32_t ux = static_cast<uint32_t>(x);
    if (y < 0) {
        uy = 0u - uy;
        sign = -sign;
    }
    if (x < 0) {
        ux = 0u - ux;
        sign = -sign;
    }
    const bool exchanged = uy > ux;
    if (exchanged) std::swap(uy, ux);
    // Scale the quotient by 2^15 without overflow.
    for (int i = 0; i < 15; ++i) {
        if (uy < (1u << 30))
            uy <<= 1;
        else
            ux >>= 1;
    }
    const uint32_t q = ux == 0 ? 0 : uy / ux; // 0..32768 (plus rounding)
    const int index = std::min<int>((q >> 8) & 0xFF, TableSteps);
    const int32_t frac = static_cast<int32_t>(q & 0xFF);
    int32_t r = interpolate(ArcTanTable, ArcTanStep, index, frac);
    if (exchanged) r = RightAngle - r;
    return static_cast<int16_t>(sign * r);
}

int16_t integerSqrt(int32_t n) {
    if (n <= 0) return 0;
    const uint32_t un = static_cast<uint32_t>(n);
    constexpr int Steps = 20;
    uint32_t r = 8192;
    uint32_t previous = 0;
    for (int step = 1; step <= Steps; ++step) {
        const uint32_t next = (r + un / r) / 2;
        // From above, the steps fall to the root and then stand still or alternate between
        // two values; the result of all twenty steps is then known without the divisions.
        if (next == r) break;
        if (next == previous) return static_cast<int16_t>((Steps - step) % 2 == 0 ? next : r);
        previous = r;
        r = next;
    }
    return static_cast<int16_t>(r);
}

void drawSunlitArea(double sunLatitude, double sunLongitude) {
    double delta = sunLatitude;
    double lambda = sunLongitude + settings.shadeShift;
    ega::egaState.colour = LitColour;
    if (settings.shadeShift > 10) delta = -delta;
    wrapLongitude(lambda);
    setWriteFunction(0);

    const bool withBand = settings.showTwilight;
    TwilightBand band;
    band.sinD = std::sin(delta * degToRad);
    band.cosD = std::cos(delta * degToRad);
    band.isInsideMark = settings.shadeShift > 10;
    band.sinEdgeAltitude =
        std::sin((band.isInsideMark ? TwilightDepthDeg : -TwilightDepthDeg) * degToRad);
    const auto fillCapRow = [&](int16_t y) {
        if (withBand)
            fillRowWithBand(band, y, lambda, 180);
        else
            fillRow(y);
    };

    // Northern polar day.
    if (delta > 0)
        for (int16_t y = latitudeToY(90); y <= latitudeToY(90 - delta) - 1; ++y) fillCapRow(y);

    const int16_t firstRow = latitudeToY(90 - std::abs(delta));
    const int16_t lastRow = latitudeToY(std::abs(delta) - 90);
    const int rowCount = std::max(0, lastRow - firstRow + 1);
    const SunRows sun{yToLatitude(firstRow), -1 / viewport.scaleY, delta};
    const std::vector<double>& halfWidths =
        settings.fastShading ? tableHalfWidths(sun, rowCount) : realHalfWidths(sun, rowCount);

    for (int16_t y = firstRow; y <= lastRow; ++y) {
        if (abortRequested()) return;
        const double h = halfWidths[static_cast<std::size_t>(y - firstRow)];
        if (withBand)
            fillRowWithBand(band, y, lambda, h);
        else
            fillLitSpan(y, lambda, h);
    }

    // Southern polar day.
    if (delta < 0)
        for (int16_t y = latitudeToY(-90 - delta) + 1; y <= latitudeToY(-90); ++y) fillCapRow(y);

    // The polar night rows, which the span loop does not reach, hold the band's far part.
    if (withBand && delta > 0)
        for (int16_t y = lastRow + 1; y <= latitudeToY(-90); ++y)
            fillRowWithBand(band, y, lambda, NoSpan);
    if (withBand && delta < 0)
        for (int16_t y = latitudeToY(90); y < firstRow; ++y)
            fillRowWithBand(band, y, lambda, NoSpan);

    setWriteFunction(0);
}

} // namespace quivenal
