// The moon from the IAU's standard algorithms (the ERFA library): its geocentric apparent
// position of date and the sidereal time it is seen against, and its phase, the sun's light
// on it as seen from the earth's centre. Either sun model may be in use; the phase always
// takes the apparent sun of the precise model.
#pragma once

#include "quivenal/calendar.h"

namespace quivenal {

struct MoonPosition {
    double rightAscensionRad; // true equator and equinox of date
    double declinationRad;
    double distanceAu;  // from the earth's centre
    double siderealRad; // Greenwich apparent sidereal time
};
MoonPosition moonPositionAt(DayNumber universalTime);

// The sub-lunar point of a position: latitude its declination, longitude its right ascension
// less the sidereal time, -180..180.
struct MoonPoint {
    double latitude;  // degrees, north positive
    double longitude; // degrees, east positive
};
MoonPoint subLunarPoint(const MoonPosition& position);

struct MoonPhase {
    double elongationDeg;       // the moon's ecliptic longitude of date less the sun's, [0, 360)
    double illuminatedFraction; // of the disc, 0..1
    double brightLimbRad;       // from the moon's centre towards the sun, from north through east
};
MoonPhase moonPhaseAt(DayNumber universalTime);

// The earth's turn against the stars: the sidereal time gains this much a day of universal
// time, so a sub-lunar point moves west by it while the moon itself stands still.
constexpr double SiderealDegreesPerDay = 360.98564736629;

} // namespace quivenal
