// The moon: its position and phase as a pass computes them when the kept ones are too old,
// and the SHOWMOON screen with its quarters and the day's rise and set.
#include <benchmark/benchmark.h>

#include "ega/text.h"
#include "quivenal/moonposition.h"
#include "quivenal/moonscreen.h"
#include "quivenal/state.h"
#include "quivenal/zones.h"

using namespace quivenal;

namespace {

// A pass computes the position anew once a minute, the phase once in three hours.
void moonPosition(benchmark::State& run) {
    DayNumber t = 29758.5;
    for (auto _ : run) {
        benchmark::DoNotOptimize(subLunarPoint(moonPositionAt(t)));
        t += 1.0 / 1440;
    }
}
BENCHMARK(moonPosition)->Unit(benchmark::kMicrosecond);

void moonPhase(benchmark::State& run) {
    DayNumber t = 29758.5;
    for (auto _ : run) {
        benchmark::DoNotOptimize(moonPhaseAt(t));
        t += 1.0 / 8;
    }
}
BENCHMARK(moonPhase)->Unit(benchmark::kMicrosecond);

// A new instant each time, 0.37 days on: the quarters, the age and a new day's rise and set.
void moonScreen(benchmark::State& run) {
    resetSharedState();
    resetZones();
    state.homeName = ega::glyphTextOf("London");
    state.homeLatRad = 51.5 * degToRad;
    state.homeLongRad = -0.13 * degToRad;
    state.universalTime = 29758.5;
    for (auto _ : run) {
        state.homeTime = state.universalTime;
        benchmark::DoNotOptimize(moonScreenLines());
        state.universalTime += 0.37;
    }
}
BENCHMARK(moonScreen)->Unit(benchmark::kMillisecond);

} // namespace
