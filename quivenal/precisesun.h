// The apparent sun from the IAU's standard algorithms (the ERFA library): the sub-solar
// point, the instants of sunrise and sunset at a place within a day, and the refraction
// of the elevation seen there.
#pragma once

#include <optional>

#include "quivenal/calendar.h"
#include "quivenal/ephemeris.h"

// The altitude of the sun's centre at sunrise and sunset, seen from the place: 34' of
// refraction at the horizon and the sun's 16' semi-diameter.
constexpr double StandardAltitudeDeg = -50.0 / 60;
// The earth's radius seen from the sun: a place on the surface sees the sun this much lower
// than the earth's centre does, at the horizon.
constexpr double SolarParallaxDeg = 8.794 / 3600;

// TT minus UT1 in seconds at a decimal year.
double deltaTSeconds(double year);

// The sub-solar point of the apparent sun (nutation and aberration included) at a
// universal time; the model time is universal time plus delta T.
SunPoint preciseSunPosition(DayNumber universalTime);

// Universal times of the sun's centre crossing the standard altitude upwards (rise) and
// downwards (set), the first of each from dayStart up to one day later; none where the
// sun does not cross that day.
struct SunEvents {
    std::optional<DayNumber> rise;
    std::optional<DayNumber> set;
};
SunEvents sunEventsOfDay(DayNumber dayStart, double latitudeRad, double longitudeRad);

// The elevation seen at a place of the elevation seen from the earth's centre: lowered by
// the parallax, lifted by the refraction of a standard atmosphere.
double apparentElevation(double elevationDeg);
