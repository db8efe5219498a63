// The sub-solar point for a universal time from two degree-12 polynomials, with the
// equinox correction points of the EQUI keyword.
#pragma once

#include <array>

#include "quivenal/calendar.h"

namespace quivenal {

constexpr int MaxEquinoxPoints = 20;

struct EquinoxPoints {
    int equinoxCount = 0;
    std::array<DayNumber, MaxEquinoxPoints + 1> equinoxDay{}; // entries 1..20
    std::array<double, MaxEquinoxPoints + 1> equinoxWeight{}; // degrees per day
    // The correction at the point itself, 30 x weight; the fade is taken as a share of it.
    std::array<double, MaxEquinoxPoints + 1> equinoxShift{}; // degrees
};
extern EquinoxPoints equinoxPoints;
void resetEquinoxPoints();

struct SunPoint {
    double latitude;  // degrees, north positive
    double longitude; // degrees, east positive, -180..180
};
SunPoint sunPosition(DayNumber universalTime);
void addEquinoxPoint(const DateParts& parts);

} // namespace quivenal
