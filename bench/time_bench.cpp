// Time and sun, as each display pass uses them.
#include <benchmark/benchmark.h>

#include "ega/ega.h"
#include "pc/adapter.h"
#include "quivenal/ephemeris.h"
#include "quivenal/precisesun.h"
#include "quivenal/state.h"
#include "quivenal/sunplace.h"
#include "quivenal/zones.h"

using namespace quivenal;

namespace {

// The library may call this function several times while it settles on an iteration count, so the
// reset and the start time come before the loop: a run begins anew, and its setup is not timed.
void sunPositionPass(benchmark::State& run) {
    resetEquinoxPoints();
    DayNumber t = 15878.5;
    for (auto _ : run) {
        benchmark::DoNotOptimize(sunPosition(t));
        // One second is 1/86400 of a day, so two passes in a row do not ask for the same time.
        t += 1.0 / 86400;
    }
}
BENCHMARK(sunPositionPass);

void preciseSunPositionPass(benchmark::State& run) {
    DayNumber t = 29758.5;
    for (auto _ : run) {
        benchmark::DoNotOptimize(preciseSunPosition(t));
        t += 1.0 / 86400;
    }
}
BENCHMARK(preciseSunPositionPass);

// A new day's rise and set at each call, as when the clock runs a day a pass.
void preciseRiseAndSetOfADay(benchmark::State& run) {
    const double homeLatRad = 51.5 * degToRad, homeLongRad = -0.1 * degToRad;
    DayNumber dayStart = 29758;
    for (auto _ : run) {
        benchmark::DoNotOptimize(sunEventsOfDay(dayStart, homeLatRad, homeLongRad));
        dayStart += 1;
    }
}
BENCHMARK(preciseRiseAndSetOfADay)->Unit(benchmark::kMicrosecond);

void riseSetAndAzElPass(benchmark::State& run) {
    const double homeLatRad = 51.5 * degToRad, homeLongRad = -0.1 * degToRad;
    double sunLongitude = -180;
    for (auto _ : run) {
        benchmark::DoNotOptimize(riseAndSet(0.5, 23.44, sunLongitude, homeLatRad, homeLongRad));
        benchmark::DoNotOptimize(sunAzEl(23.44, sunLongitude, homeLatRad, homeLongRad));
        // Quarter degrees are exact in binary: the values run from -180 to 179.25, then start
        // again, 1438 in all.
        sunLongitude = sunLongitude > 179 ? -180 : sunLongitude + 0.25;
    }
}
BENCHMARK(riseSetAndAzElPass);

void displayConversionPass(benchmark::State& run) {
    resetZones();
    resetSharedState();
    defineZone("ZONE EST EST -5 EDT -4 88/4/3/7 88/10/30/6");
    zones.pcZone = zones.zoneTable[findZone("EST")];
    zones.homeZone = zones.pcZone;
    state.pcTime = 15878.5;
    for (auto _ : run) {
        convertDisplayTime();
        // The conversion leaves its result in shared state, so the text's address is handed over
        // in place of a return value.
        benchmark::DoNotOptimize(state.timeText.data());
        state.pcTime += 1.0 / 86400;
    }
}
BENCHMARK(displayConversionPass);

// A time label of a place in a zone that follows the system's database, in a year of the
// listed changes and in one that the zone's rule for later years gives.
void databaseZoneOffset(benchmark::State& run, DayNumber firstDay) {
    resetZones();
    if (!followDatabaseZone("NYC", "America/New_York", 20000)) {
        // A skipped run has to return before it enters the loop; it then reports this message
        // instead of a time.
        run.SkipWithError("no time-zone database");
        return;
    }
    // A copy taken here keeps the table search out of the timed loop.
    const ZoneRule zone = zones.zoneTable[findZone("NYC")];
    DayNumber t = firstDay;
    for (auto _ : run) {
        benchmark::DoNotOptimize(zoneOffset(zone, t));
        t += 0.37;
        // Steps of 0.37 day, or 8.88 hours, vary the time of day as well as the date; after about
        // 9054 of them, a little over nine years, t starts again.
        if (t > firstDay + 3350) t = firstDay;
    }
}
BENCHMARK_CAPTURE(databaseZoneOffset, in2026, 29650.5);
// The two starts lie 23376 days apart, which is 64 years of 365.25 days.
BENCHMARK_CAPTURE(databaseZoneOffset, in2090, 53026.5);

void fullLegendPass(benchmark::State& run) {
    adapter::resetCard();
    ega::resetEga();
    ega::setDefaults();
    ega::enterGraphics();
    resetSharedState();
    settings.legendMode = FullLegend;
    state.timeText = "88/06/21 12:00:00 EDT";
    state.homeName = ega::glyphTextOf("New York");
    state.riseText = "04:25 ";
    state.setText = "19:31 ";
    state.sunLatitude = 23.44;
    state.sunLongitude = -0.31;
    state.sunAzimuth = 181.5;
    state.sunElevation = 72.9;
    // The legend's inputs are set once above, so only the drawing is timed.
    for (auto _ : run) drawLegend();
}
BENCHMARK(fullLegendPass);

} // namespace
