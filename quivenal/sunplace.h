// The sun seen from the home place: rise and set times, azimuth and elevation, and the
// legend at the foot of the screen.
#pragma once

#include <string>

#include "quivenal/calendar.h"

namespace quivenal {

double polarAngle(double y, double x); // radians, 0 up to 2 pi

struct RiseSet {
    std::string riseText; // "hh:mm "
    std::string setText;
};
RiseSet riseAndSet(double dayFraction, double sunLatitude, double sunLongitude, double homeLatRad,
                   double homeLongRad);

// Rise and set in home time on the home-local day that holds homeTime, from the precise sun;
// "--:-- " for one that does not happen that day.
RiseSet preciseRiseAndSet(DayNumber homeTime, DayNumber universalTime, double homeLatRad,
                          double homeLongRad);

struct AzEl {
    double azimuth;   // degrees from north through east, 0 up to 360
    double elevation; // degrees, -90..90
};
AzEl sunAzEl(double sunLatitude, double sunLongitude, double homeLatRad, double homeLongRad);

// Draws the legend for settings.legendMode from the shared state.
void drawLegend();

} // namespace quivenal
