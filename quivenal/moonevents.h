// What the moon does over the days: the instants of its quarters, its age, the name of its
// phase, and its rise and set at a place, the first of each in a day.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "quivenal/calendar.h"
#include "quivenal/daycrossings.h"

namespace quivenal {

// In the order of the month, each at an elongation 90 degrees beyond the last.
enum class Quarter { newMoon, firstQuarter, fullMoon, lastQuarter };
constexpr std::array<Quarter, 4> Quarters = {Quarter::newMoon, Quarter::firstQuarter,
                                             Quarter::fullMoon, Quarter::lastQuarter};
std::string_view quarterName(Quarter quarter); // "new moon", "first quarter", ...

// The first instant after universalTime at which the moon reaches the quarter; none where
// the moon's position cannot be had.
std::optional<DayNumber> nextQuarter(DayNumber universalTime, Quarter quarter);

// Days since the last new moon; none where the moon's position cannot be had.
std::optional<double> moonAgeDays(DayNumber universalTime);

// The phase's name at an elongation: the four quarters within about half a day of theirs,
// the crescents and the gibbous moons between.
std::string_view phaseName(double elongationDeg);

// The refraction of a standard atmosphere at the horizon: the moon rises and sets when its
// upper limb, seen from the place, stands this much below the horizon.
constexpr double MoonHorizonRefractionDeg = 34.0 / 60;

// Universal times of the moon's upper limb rising and setting through the horizon of the
// place (on the earth's surface), the first of each from dayStart up to one day later; none
// where the moon does not cross that day.
using MoonEvents = DayEvents;
MoonEvents moonEventsOfDay(DayNumber dayStart, double latitudeRad, double longitudeRad);

} // namespace quivenal
