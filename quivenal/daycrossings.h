// Where the altitude of the sun or the moon crosses a standard altitude within a day: the
// pieces of the day between the body's meridian passages, in each of which its altitude only
// rises or only falls, and the first rise and set found in them.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "quivenal/calendar.h"

namespace quivenal {

// A quantity over one day, of the day fraction u from 0 to 1.
using DayFunction = std::function<double(double)>;

// A root of f between a and b, where f(a) and f(b) differ in sign, to a hundredth of a
// second (days).
double bisect(const DayFunction& f, double a, double b);

// 0, each instant the hour angle (degrees, increasing through the day) is a multiple of 180,
// and 1; none where the hour angle does not increase.
std::vector<double> meridianPieceEnds(const DayFunction& hourAngleDeg);

// Universal times of the first upward (rise) and downward (set) crossing of zero of a body's
// altitude above the standard one, from dayStart up to one day later, at most one in each
// piece; none where it does not cross that day.
struct DayEvents {
    std::optional<DayNumber> rise;
    std::optional<DayNumber> set;
};
DayEvents firstCrossings(const DayFunction& altitudeExcess, const std::vector<double>& pieceEnds,
                         DayNumber dayStart);

} // namespace quivenal
