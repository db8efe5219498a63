// The display cycle on the bundled data: a pass over a current picture (world map, full
// legend, the bundled cities with their local times) and a rebuild with grid and places.
#include <benchmark/benchmark.h>

#include "bundled_clock.h"
#include "quivenal/cycle.h"
#include "quivenal/display.h"
#include "quivenal/keywords.h"
#include "quivenal/places.h"
#include "quivenal/state.h"

using namespace quivenal;

namespace {

void displayPass(benchmark::State& run, const char* sunKeyword) {
    startBundledClock(false);
    applyKeyword(sunKeyword);
    rebuildPicture();
    for (auto _ : run) {
        drawTimedPicture();
        switchDisplay(state.pagePhase + 1);
        state.pagePhase = static_cast<int16_t>(6 - state.pagePhase);
    }
    run.counters["timeLabels"] = placeData.anyTimeLabel ? placeData.placeCount : 0;
}
// The sun of the simple model, the apparent sun with its true rise and set, and the
// apparent sun with the twilight band.
BENCHMARK_CAPTURE(displayPass, simple, "SIMPLE")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(displayPass, precise, "PRECISE")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(displayPass, twilight, "TWILIGHT")->Unit(benchmark::kMicrosecond);
// The moon's symbol too, its position kept for the minute as a clock at its own pace keeps it.
BENCHMARK_CAPTURE(displayPass, moon, "MOON")->Unit(benchmark::kMicrosecond);

// The pass as a running clock makes it: the bundled world map with cities, marks and the full
// legend, the clock fixed and a time ratio moving the display time on by an hour a pass.
void wholePass(benchmark::State& run) {
    startFastForwardingClock();
    for (auto _ : run) passOfFastForwardingClock();
    run.counters["timeLabels"] = placeData.anyTimeLabel ? placeData.placeCount : 0;
}
BENCHMARK(wholePass)->Unit(benchmark::kMicrosecond);

// The same with the moon, whose position is computed anew on every pass an hour apart.
void wholePassWithMoon(benchmark::State& run) {
    startFastForwardingClock();
    applyKeyword("MOON");
    for (auto _ : run) passOfFastForwardingClock();
}
BENCHMARK(wholePassWithMoon)->Unit(benchmark::kMicrosecond);

void rebuildWithGridAndPlaces(benchmark::State& run) {
    startBundledClock(true);
    for (auto _ : run) {
        state.pictureCurrent = false;
        rebuildPicture();
    }
    run.counters["places"] = placeData.placeCount;
}
BENCHMARK(rebuildWithGridAndPlaces)->Unit(benchmark::kMillisecond);

} // namespace
