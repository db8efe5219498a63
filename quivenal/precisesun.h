// The apparent sun from the IAU's standard algorithms (the ERFA library): the sub-solar
// point, the instants of sunrise and sunset at a place within a day, and the refraction
// of the elevation seen there.
#pragma once

#include <array>
#include <optional>

#include "quivenal/calendar.h"
#include "quivenal/daycrossings.h"
#include "quivenal/ephemeris.h"

namespace quivenal {

// The altitude of the sun's centre at sunrise and sunset, seen from the place: 34' of
// refraction at the horizon and the sun's 16' semi-diameter.
constexpr double StandardAltitudeDeg = -50.0 / 60;
// The earth's radius seen from the sun: a place on the surface sees the sun this much lower
// than the earth's centre does, at the horizon.
constexpr double SolarParallaxDeg = 8.794 / 3600;

// Julian date of day number 0: day 1.0 is 1 January 1945 00:00, JD 2431456.5. ERFA takes
// dates in two parts, this base and the day number, which keeps their full precision.
constexpr double JulianDateOfDayZero = 2431455.5;

// TT minus UT1 in seconds at a decimal year.
double deltaTSeconds(double year);

// The model time of a universal time, which is taken as the earth's rotation time: delta T
// later, as a day number of terrestrial time.
DayNumber terrestrialTimeOf(DayNumber universalTime);

// The apparent sun seen from the earth's centre (aberration included) at a terrestrial time:
// its direction with the axes of the celestial reference system, and its distance.
struct SunDirection {
    std::array<double, 3> direction;
    double distanceAu;
};
SunDirection apparentSunDirection(DayNumber terrestrialTime);

// The sub-solar point of the apparent sun (nutation and aberration included) at a
// universal time; the model time is universal time plus delta T.
SunPoint preciseSunPosition(DayNumber universalTime);

// Universal times of the sun's centre crossing the standard altitude upwards (rise) and
// downwards (set), the first of each from dayStart up to one day later; none where the
// sun does not cross that day.
using SunEvents = DayEvents;
SunEvents sunEventsOfDay(DayNumber dayStart, double latitudeRad, double longitudeRad);

// The elevation seen at a place of the elevation seen from the earth's centre: lowered by
// the parallax, lifted by the refraction of a standard atmosphere.
double apparentElevation(double elevationDeg);

} // namespace quivenal
