#include "quivenal/precisesun.h"

#include <array>
#include <cmath>
#include <vector>

#include <erfa.h>

#include "quivenal/daycrossings.h"
#include "quivenal/state.h"

namespace quivenal {

namespace {

constexpr double SecondsPerDay = 86400;
constexpr double DaysPerYear = 365.25;
constexpr double SpeedOfLightAuPerDay = 173.1446326846693;

// One polynomial of the delta T fit, in t = year - base, valid from its first year on.
struct DeltaTPiece {
    double fromYear;
    double baseYear;
    std::array<double, 6> coefficients; // seconds; constant term first
};
// Espenak and Meeus's fit of the observed and predicted values, for 1941 to 2050.
constexpr DeltaTPiece DeltaTPieces[] = {
    {1941, 1950, {29.07, 0.407, -1 / 233.0, 1 / 2547.0, 0, 0}},
    {1961, 1975, {45.45, 1.067, -1 / 260.0, -1 / 718.0, 0, 0}},
    {1986, 2000, {63.86, 0.3345, -0.060374, 0.0017275, 0.000651814, 0.00002373599}},
    {2005, 2000, {62.92, 0.32217, 0.005589, 0, 0, 0}},
};
constexpr double DeltaTPiecesEnd = 2050;
constexpr double DeltaTPredictionEnd = 2150;

// The long-term parabola of the tidal slowing of the earth's rotation.
double longTermDeltaT(double year) {
    const double u = (year - 1820) / 100; // centuries
    return -20 + 32 * u * u;
}

double polynomial(const std::array<double, 6>& coefficients, double t) {
    double p = 0;
    for (auto c = coefficients.rbegin(); c != coefficients.rend(); ++c) p = p * t + *c;
    return p;
}

double decimalYear(DayNumber universalTime) {
    return 1945 + (universalTime - 1) / DaysPerYear;
}

// The sun's sub-point a day fraction u into a day, interpolated through samples at the
// start, the middle and the end of the day. The longitude is carried with the earth's
// turn added back, so that what is interpolated changes slowly.
struct DaySun {
    std::array<double, 3> latitudeDeg;
    std::array<double, 3> turnFreeLongitudeDeg; // longitude + 360 x day fraction

    static double through(const std::array<double, 3>& y, double u) {
        return 2 * y[0] * (u - 0.5) * (u - 1) - 4 * y[1] * u * (u - 1) + 2 * y[2] * u * (u - 0.5);
    }
    double latitudeAt(double u) const { return through(latitudeDeg, u); }
    // The sun's hour angle at a place, in degrees, increasing by about 360 a day.
    double hourAngleAt(double u, double longitudeDeg) const {
        return longitudeDeg - through(turnFreeLongitudeDeg, u) + 360 * u;
    }
};

DaySun sampleDay(DayNumber dayStart) {
    DaySun day{};
    for (int i = 0; i < 3; ++i) {
        const double u = 0.5 * i;
        const SunPoint sun = preciseSunPosition(dayStart + u);
        double longitude = sun.longitude + 360 * u;
        // Unwrap onto the previous sample: the sun moves less than a degree a day against it.
        if (i > 0) {
            const double previous = day.turnFreeLongitudeDeg[i - 1];
            longitude += 360 * std::nearbyint((previous - longitude) / 360);
        }
        day.latitudeDeg[i] = sun.latitude;
        day.turnFreeLongitudeDeg[i] = longitude;
    }
    return day;
}

} // namespace

double deltaTSeconds(double year) {
    if (!(year >= DeltaTPieces[0].fromYear) || year >= DeltaTPredictionEnd)
        return longTermDeltaT(year);
    if (year >= DeltaTPiecesEnd)
        return longTermDeltaT(year) - 0.5628 * (DeltaTPredictionEnd - year);
    const DeltaTPiece* piece = &DeltaTPieces[0];
    for (const DeltaTPiece& p : DeltaTPieces)
        if (year >= p.fromYear) piece = &p;
    return polynomial(piece->coefficients, year - piece->baseYear);
}

DayNumber terrestrialTimeOf(DayNumber universalTime) {
    return universalTime + deltaTSeconds(decimalYear(universalTime)) / SecondsPerDay;
}

SunDirection apparentSunDirection(DayNumber terrestrialTime) {
    // The earth's heliocentric and barycentric position and velocity (au, au/day), with the
    // axes of the celestial reference system. Outside 1900-2100 the status only warns.
    double heliocentric[2][3];
    double barycentric[2][3];
    eraEpv00(JulianDateOfDayZero, terrestrialTime, heliocentric, barycentric);

    // The geometric direction to the sun, then the shift of the earth's motion, as seen.
    double toSun[3] = {-heliocentric[0][0], -heliocentric[0][1], -heliocentric[0][2]};
    SunDirection sun{};
    double direction[3];
    eraPn(toSun, &sun.distanceAu, direction);
    double velocity[3]; // in units of the speed of light
    eraSxp(1 / SpeedOfLightAuPerDay, barycentric[1], velocity);
    const double speed = eraPm(velocity);
    eraAb(direction, velocity, sun.distanceAu, std::sqrt(1 - speed * speed), sun.direction.data());
    return sun;
}

SunPoint preciseSunPosition(DayNumber universalTime) {
    const double ut1 = universalTime;
    const double tt = terrestrialTimeOf(universalTime);
    SunDirection apparent = apparentSunDirection(tt);

    // To the true equator and equinox of date, then against the earth's sidereal turn.
    double precessionNutation[3][3];
    eraPnm00b(JulianDateOfDayZero, tt, precessionNutation);
    double ofDate[3];
    eraRxp(precessionNutation, apparent.direction.data(), ofDate);
    double rightAscensionRad;
    double declinationRad;
    eraC2s(ofDate, &rightAscensionRad, &declinationRad);
    const double siderealRad = eraGst00b(JulianDateOfDayZero, ut1);

    double longitude = eraAnpm(rightAscensionRad - siderealRad) * radToDeg; // -180..180
    if (longitude < -180) longitude = -180;
    // Instants whose numbers the series cannot hold get the simple model's point, so that
    // the picture can still be drawn.
    if (!std::isfinite(declinationRad) || !std::isfinite(longitude))
        return sunPosition(universalTime);
    return {declinationRad * radToDeg, longitude};
}

SunEvents sunEventsOfDay(DayNumber dayStart, double latitudeRad, double longitudeRad) {
    if (!std::isfinite(dayStart) || !std::isfinite(latitudeRad) || !std::isfinite(longitudeRad))
        return {};
    const DaySun day = sampleDay(dayStart);
    const double longitudeDeg = longitudeRad * radToDeg;
    const double sinLatitude = std::sin(latitudeRad);
    const double cosLatitude = std::cos(latitudeRad);
    // The standard altitude as the earth's centre sees it.
    const double sinStandard = std::sin((StandardAltitudeDeg + SolarParallaxDeg) * degToRad);
    // Above the standard altitude where positive.
    const auto altitudeExcess = [&](double u) {
        const double latitude = day.latitudeAt(u) * degToRad;
        const double hourAngle = day.hourAngleAt(u, longitudeDeg) * degToRad;
        return sinLatitude * std::sin(latitude) +
               cosLatitude * std::cos(latitude) * std::cos(hourAngle) - sinStandard;
    };
    const std::vector<double> pieceEnds =
        meridianPieceEnds([&](double u) { return day.hourAngleAt(u, longitudeDeg); });
    return firstCrossings(altitudeExcess, pieceEnds, dayStart);
}

double apparentElevation(double elevationDeg) {
    if (!std::isfinite(elevationDeg)) return elevationDeg;
    const double topocentricDeg =
        elevationDeg - SolarParallaxDeg * std::cos(elevationDeg * degToRad);
    // Saemundsson's formula for a true altitude, in minutes of arc. It falls to nothing at
    // about 5 degrees below the horizon, where the sun is long out of sight.
    constexpr double LowestDeg = -5;
    if (!(topocentricDeg > LowestDeg) || topocentricDeg >= 90) return topocentricDeg;
    const double refractionArcMin =
        1.02 / std::tan((topocentricDeg + 10.3 / (topocentricDeg + 5.11)) * degToRad);
    return std::min(90.0, topocentricDeg + refractionArcMin / 60);
}

} // namespace quivenal
