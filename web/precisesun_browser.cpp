// The precise sun on the web page. The page has no ERFA library, so PRECISE shows the sun of
// the simple model: its sub-solar point, and rise and set found where its centre crosses the
// standard altitude, as the precise sun's are. Said once, when first asked.
#include "quivenal/precisesun.h"

#include <cmath>

#include "platform/diagnostics.h"
#include "quivenal/sunplace.h"

namespace {

constexpr double MinuteDays = 1.0 / 1440;

void sayOnce() {
    static bool isSaid = false;
    if (isSaid) return;
    isSaid = true;
    warn("PRECISE", "the web page has no ERFA library; the simple sun is shown");
}

double elevationAt(DayNumber universalTime, double latitudeRad, double longitudeRad) {
    const SunPoint sun = sunPosition(universalTime);
    return sunAzEl(sun.latitude, sun.longitude, latitudeRad, longitudeRad).elevation -
           StandardAltitudeDeg;
}

// The crossing within one minute, halved down to about a second.
DayNumber crossing(DayNumber before, DayNumber after, double latitudeRad, double longitudeRad) {
    const bool isRising = elevationAt(before, latitudeRad, longitudeRad) < 0;
    for (int step = 0; step < 6; ++step) {
        const DayNumber middle = (before + after) / 2;
        if ((elevationAt(middle, latitudeRad, longitudeRad) < 0) == isRising)
            before = middle;
        else
            after = middle;
    }
    return (before + after) / 2;
}

} // namespace

SunPoint preciseSunPosition(DayNumber universalTime) {
    sayOnce();
    return sunPosition(universalTime);
}

SunEvents sunEventsOfDay(DayNumber dayStart, double latitudeRad, double longitudeRad) {
    sayOnce();
    SunEvents events;
    double previous = elevationAt(dayStart, latitudeRad, longitudeRad);
    for (int minute = 1; minute <= 1440 && !(events.rise && events.set); ++minute) {
        const DayNumber t = dayStart + minute * MinuteDays;
        const double now = elevationAt(t, latitudeRad, longitudeRad);
        if (previous < 0 && now >= 0 && !events.rise)
            events.rise = crossing(t - MinuteDays, t, latitudeRad, longitudeRad);
        if (previous >= 0 && now < 0 && !events.set)
            events.set = crossing(t - MinuteDays, t, latitudeRad, longitudeRad);
        previous = now;
    }
    return events;
}

// The simple model's elevation stands as it is.
double apparentElevation(double elevationDeg) {
    return elevationDeg;
}
