#include "quivenal/moonevents.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <erfa.h>

#include "quivenal/moonposition.h"
#include "quivenal/state.h"

namespace quivenal {

namespace {

constexpr double MeanElongationDegPerDay = 12.19; // a synodic month of 29.53 days
constexpr double MinElongationDegPerDay = 9;      // the moon at its slowest, with margin
constexpr double MaxElongationDegPerDay = 17;
// Half a day's motion: the quarters' names hold for about a day around them.
constexpr double QuarterNameHalfWidthDeg = MeanElongationDegPerDay / 2;
constexpr double PrecisionDays = 0.1 / 86400; // a tenth of a second
constexpr int MaxSteps = 50;
constexpr double AuMetres = 149597870700;
constexpr double MoonRadiusAu = 1737400 / AuMetres;
constexpr int Wgs84 = 1; // ERFA's number for the reference ellipsoid

double elongationAt(DayNumber t) {
    return moonPhaseAt(t).elongationDeg;
}

// The instant nearest `from` in the direction given (+1 forwards, -1 backwards) at which the
// elongation is targetDeg; `from` itself when it is there already and the search goes back.
std::optional<DayNumber> findElongation(DayNumber from, double targetDeg, int direction) {
    const double startDeg = elongationAt(from);
    if (!std::isfinite(startDeg) || !std::isfinite(from)) return std::nullopt;
    double aheadDeg = std::fmod(direction * (targetDeg - startDeg) + 720, 360); // [0, 360)
    if (direction > 0 && aheadDeg < PrecisionDays * MeanElongationDegPerDay) aheadDeg = 360;
    DayNumber t = from + direction * aheadDeg / MeanElongationDegPerDay;
    // Newton's steps, with the rate from the last two points.
    double rate = MeanElongationDegPerDay;
    double previousT = from;
    double previousDeg = startDeg;
    for (int step = 0; step < MaxSteps; ++step) {
        const double deg = elongationAt(t);
        if (!std::isfinite(deg)) return std::nullopt;
        if (t != previousT) {
            const double measured = std::remainder(deg - previousDeg, 360) / (t - previousT);
            if (std::isfinite(measured))
                rate = std::clamp(measured, MinElongationDegPerDay, MaxElongationDegPerDay);
        }
        const double stepDays = std::remainder(targetDeg - deg, 360) / rate;
        previousT = t;
        previousDeg = deg;
        t += stepDays;
        if (std::abs(stepDays) < PrecisionDays) return t;
    }
    return std::nullopt;
}

// The moon as the place sees it over one day, u from 0 to 1.
struct MoonOverPlace {
    DayNumber dayStart;
    double latitudeRad;
    double longitudeRad;
    double placeAu[3]; // the place from the earth's centre, with the earth's axes

    // The sine of the centre's altitude seen from the place, less that of the altitude at
    // which the upper limb meets the refracted horizon: positive while the moon is up.
    double altitudeExcess(double u) const {
        const MoonPosition moon = moonPositionAt(dayStart + u);
        const double turn = moon.siderealRad;
        double toMoon[3];
        eraS2p(moon.rightAscensionRad, moon.declinationRad, moon.distanceAu, toMoon);
        // The place turned with the earth into the equator of date.
        const double x = placeAu[0] * std::cos(turn) - placeAu[1] * std::sin(turn);
        const double y = placeAu[0] * std::sin(turn) + placeAu[1] * std::cos(turn);
        double seen[3] = {toMoon[0] - x, toMoon[1] - y, toMoon[2] - placeAu[2]};
        const double distanceAu = eraPm(seen);
        const double up[3] = {std::cos(latitudeRad) * std::cos(longitudeRad + turn),
                              std::cos(latitudeRad) * std::sin(longitudeRad + turn),
                              std::sin(latitudeRad)};
        const double sinAltitude =
            (seen[0] * up[0] + seen[1] * up[1] + seen[2] * up[2]) / distanceAu;
        const double horizonRad =
            -MoonHorizonRefractionDeg * degToRad - std::asin(MoonRadiusAu / distanceAu);
        return sinAltitude - std::sin(horizonRad);
    }

    // The moon's hour angle in degrees, from the meridian westwards, carried on past 360.
    double hourAngleDeg(double u, double startDeg) const {
        const MoonPosition moon = moonPositionAt(dayStart + u);
        const double raw = (moon.siderealRad + longitudeRad - moon.rightAscensionRad) * radToDeg;
        // Against the sidereal turn the moon loses about 13 degrees a day.
        const double expected = startDeg + (SiderealDegreesPerDay - 13.2) * u;
        return raw + 360 * std::nearbyint((expected - raw) / 360);
    }
};

} // namespace

std::string_view quarterName(Quarter quarter) {
    switch (quarter) {
    case Quarter::newMoon:
        return "new moon";
    case Quarter::firstQuarter:
        return "first quarter";
    case Quarter::fullMoon:
        return "full moon";
    default:
        return "last quarter";
    }
}

std::optional<DayNumber> nextQuarter(DayNumber universalTime, Quarter quarter) {
    return findElongation(universalTime, 90.0 * static_cast<int>(quarter), 1);
}

std::optional<double> moonAgeDays(DayNumber universalTime) {
    const auto newMoon = findElongation(universalTime, 0, -1);
    if (!newMoon) return std::nullopt;
    return universalTime - *newMoon;
}

std::string_view phaseName(double elongationDeg) {
    constexpr std::string_view Between[] = {"waxing crescent", "waxing gibbous", "waning gibbous",
                                            "waning crescent"};
    const double e = std::fmod(std::fmod(elongationDeg, 360) + 360, 360);
    const int nearest = static_cast<int>(std::nearbyint(e / 90)) % 4;
    if (std::abs(e - 90.0 * std::nearbyint(e / 90)) <= QuarterNameHalfWidthDeg)
        return quarterName(Quarters[static_cast<std::size_t>(nearest)]);
    return Between[static_cast<std::size_t>(static_cast<int>(e / 90) % 4)];
}

MoonEvents moonEventsOfDay(DayNumber dayStart, double latitudeRad, double longitudeRad) {
    if (!std::isfinite(dayStart) || !std::isfinite(latitudeRad) || !std::isfinite(longitudeRad))
        return {};
    MoonOverPlace sky{dayStart, latitudeRad, longitudeRad, {}};
    double placeMetres[3];
    if (eraGd2gc(Wgs84, longitudeRad, latitudeRad, 0, placeMetres) != 0) return {};
    for (int i = 0; i < 3; ++i) sky.placeAu[i] = placeMetres[i] / AuMetres;

    const double startDeg = sky.hourAngleDeg(0, 0);
    const std::vector<double> pieceEnds =
        meridianPieceEnds([&](double u) { return sky.hourAngleDeg(u, startDeg); });
    return firstCrossings([&](double u) { return sky.altitudeExcess(u); }, pieceEnds, dayStart);
}

} // namespace quivenal
