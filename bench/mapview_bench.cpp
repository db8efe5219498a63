// The map view on the card model: loading the shipped world map, shading the sunlit area
// both ways (with and without the twilight band), the frame and the sun's marker, and the
// 15-degree grid.
#include <benchmark/benchmark.h>

#include "ega/ega.h"
#include "pc/adapter.h"
#include "pc/files.h"
#include "quivenal/display.h"
#include "quivenal/grid.h"
#include "quivenal/maploader.h"
#include "quivenal/palette.h"
#include "quivenal/shading.h"
#include "quivenal/state.h"
#include "quivenal/viewport.h"

using namespace quivenal;

namespace {

// Graphics as start-up leaves it, with the world map loaded from the data path.
bool startWithWorldMap() {
    adapter::resetCard();
    ega::resetEga();
    ega::setDefaults();
    resetSharedState();
    resetPalettes();
    resetDisplaySwitch();
    resetLoadState();
    resetViewport();
    buildAngleTables();
    dos::setDataPath({QUIVENAL_SOURCE_DIR "/data"});
    ega::enterGraphics();
    switchDisplay(3);
    state.page1Address = ega::egaState.drawAddress;
    switchDisplay(1);
    state.page0Address = ega::egaState.drawAddress;
    settings.mapNumber = 1;
    loadMap();
    return settings.mapNumber == 1;
}

void BM_LoadWorldMap(benchmark::State& bench) {
    if (!startWithWorldMap()) {
        bench.SkipWithError("Map1.EGA not found");
        return;
    }
    for (auto _ : bench) {
        settings.mapNumber = 1;
        loadMap();
    }
    benchmark::DoNotOptimize(adapter::card.planes[0][100]);
}
BENCHMARK(BM_LoadWorldMap)->Unit(benchmark::kMicrosecond);

void shadeWorld(benchmark::State& bench, bool fast, bool twilight = false, bool rev = false) {
    if (!startWithWorldMap()) {
        bench.SkipWithError("Map1.EGA not found");
        return;
    }
    settings.fastShading = fast;
    settings.showTwilight = twilight;
    settings.shadeShift = rev ? 180 : 0;
    ega::egaState.planeMask = 8;
    for (auto _ : bench) drawSunlitArea(23.44, 45);
    benchmark::DoNotOptimize(adapter::card.planes[3][100]);
}
void BM_DrawSunlitAreaFast(benchmark::State& bench) {
    shadeWorld(bench, true);
}
void BM_DrawSunlitAreaSlow(benchmark::State& bench) {
    shadeWorld(bench, false);
}
BENCHMARK(BM_DrawSunlitAreaFast)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawSunlitAreaSlow)->Unit(benchmark::kMicrosecond);

// The same with the twilight band: its cost is the difference to the runs above.
void BM_DrawSunlitAreaFastTwilight(benchmark::State& bench) {
    shadeWorld(bench, true, true);
}
void BM_DrawSunlitAreaSlowTwilight(benchmark::State& bench) {
    shadeWorld(bench, false, true);
}
void BM_DrawSunlitAreaSlowRev(benchmark::State& bench) {
    shadeWorld(bench, false, false, true);
}
void BM_DrawSunlitAreaSlowRevTwilight(benchmark::State& bench) {
    shadeWorld(bench, false, true, true);
}
BENCHMARK(BM_DrawSunlitAreaFastTwilight)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawSunlitAreaSlowTwilight)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawSunlitAreaSlowRev)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawSunlitAreaSlowRevTwilight)->Unit(benchmark::kMicrosecond);

// The pixel work of a pass beside the shading: the frame's four edges and the sun's marker
// (two lines and two ellipses), on plane 3 as the pass draws them.
void BM_DrawFrameAndSunMarker(benchmark::State& bench) {
    if (!startWithWorldMap()) {
        bench.SkipWithError("Map1.EGA not found");
        return;
    }
    ega::egaState.planeMask = 8;
    state.sunLatitude = 23.44;
    state.sunLongitude = 45;
    for (auto _ : bench) {
        setWriteFunction(0);
        drawFrame();
        drawSunMarker();
    }
    benchmark::DoNotOptimize(adapter::card.planes[3][100]);
}
BENCHMARK(BM_DrawFrameAndSunMarker)->Unit(benchmark::kMicrosecond);

void BM_DrawGrid15(benchmark::State& bench) {
    if (!startWithWorldMap()) {
        bench.SkipWithError("Map1.EGA not found");
        return;
    }
    settings.showLines = true;
    settings.lineSpacing = 15;
    settings.showLineNumbers = true;
    ega::copyPage(ega::Page0Address, ega::Page1Address, 15);
    for (auto _ : bench) {
        bench.PauseTiming();
        ega::copyPage(ega::Page1Address, ega::Page0Address, 15);
        bench.ResumeTiming();
        drawGrid();
    }
    benchmark::DoNotOptimize(adapter::card.planes[0][100]);
}
BENCHMARK(BM_DrawGrid15)->Unit(benchmark::kMicrosecond);

} // namespace
