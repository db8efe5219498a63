// The display cycle on the bundled data: a pass over a current picture (world map, full
// legend, the bundled cities with their local times) and a rebuild with grid and places.
#include <benchmark/benchmark.h>

#include <string>

#include "ega/ega.h"
#include "platform/files.h"
#include "platform/testinput.h"
#include "quivenal/cycle.h"
#include "quivenal/display.h"
#include "quivenal/keywords.h"
#include "quivenal/places.h"
#include "quivenal/startup.h"
#include "quivenal/state.h"

namespace {

// The clock as start-up leaves it, on the bundled world map and configuration.
void startClock(bool withGrid) {
    testinput::reset();
    resetProgramState();
    dos::setDataPath({std::string(QUIVENAL_SOURCE_DIR) + "/data"});
    ega::setDefaults();
    buildAngleTables();
    applyKeyword("map1");
    readConfigFile();
    applyKeyword("CITY");
    if (withGrid) applyKeyword("LINE15");
    enterClockDisplay();
    setWriteFunction(0);
}

void displayPass(benchmark::State& run, const char* sunKeyword) {
    startClock(false);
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

// The pass as a running clock makes it: the bundled world map with cities, marks and the full
// legend, the clock fixed and a time ratio moving the display time on by an hour a pass.
void wholePass(benchmark::State& run) {
    startClock(false);
    applyKeyword("MARK");
    applyKeyword("FULL");
    state.timeRatio = 1;
    rebuildPicture();
    for (auto _ : run) {
        drawTimedPicture();
        switchDisplay(state.pagePhase + 1);
        state.pagePhase = static_cast<int16_t>(6 - state.pagePhase);
        state.ratioHours += state.timeRatio;
    }
    run.counters["timeLabels"] = placeData.anyTimeLabel ? placeData.placeCount : 0;
}
BENCHMARK(wholePass)->Unit(benchmark::kMicrosecond);

void rebuildWithGridAndPlaces(benchmark::State& run) {
    startClock(true);
    for (auto _ : run) {
        state.pictureCurrent = false;
        rebuildPicture();
    }
    run.counters["places"] = placeData.placeCount;
}
BENCHMARK(rebuildWithGridAndPlaces)->Unit(benchmark::kMillisecond);

} // namespace
