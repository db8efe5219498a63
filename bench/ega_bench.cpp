// Whole-page operations, a full-width span and a line of text on the card model.
#include <benchmark/benchmark.h>

#include <exception>

#include "ega/draw.h"
#include "ega/ega.h"
#include "ega/text.h"
#include "pc/adapter.h"

namespace {

// The card and the drawing state are shared by the benchmarks, so each one starts here and does
// not depend on which ran before it.
void startGraphics() {
    adapter::resetCard();
    ega::resetEga();
    ega::setDefaults();
    ega::enterGraphics();
}

void BM_CopyPage(benchmark::State& state) {
    startGraphics();
    for (auto _ : state) ega::copyPage(ega::Page0Address, ega::Page1Address, 15);
    // Uses a byte of the destination page, so the copying counts as having a result.
    benchmark::DoNotOptimize(adapter::card.planes[0][ega::Page1Address]);
}
BENCHMARK(BM_CopyPage)->Unit(benchmark::kMicrosecond);

void BM_FillPlanes(benchmark::State& state) {
    startGraphics();
    for (auto _ : state) ega::fillPlanes(9, 15, ega::XorFunction);
    benchmark::DoNotOptimize(adapter::card.planes[0][0]);
}
BENCHMARK(BM_FillPlanes)->Unit(benchmark::kMicrosecond);

void BM_RecolourPage(benchmark::State& state) {
    startGraphics();
    ega::fillPage(ega::Page0Address, 6, 15);
    // The page is filled with 6 and from then swaps between 6 and 3 (9 - 6), so each call looks
    // for the colour the last one left.
    int from = 6;
    for (auto _ : state) {
        ega::recolourPage(from, 9 - from);
        from = 9 - from;
    }
    benchmark::DoNotOptimize(adapter::card.planes[0][0]);
}
BENCHMARK(BM_RecolourPage)->Unit(benchmark::kMicrosecond);

void BM_FillSpanFullWidth(benchmark::State& state) {
    startGraphics();
    int16_t y = 0;
    for (auto _ : state) {
        ega::fillSpan(0, y, 639);
        // Takes the rows 0 to 349 in turn: after 349, 350 % 350 gives 0 again.
        y = static_cast<int16_t>((y + 1) % 350);
    }
}
BENCHMARK(BM_FillSpanFullWidth);

// A legend line: opaque background (four byte writes a glyph row), or a label drawn over the
// map (transparent: two).
void BM_DrawText20(benchmark::State& state) {
    startGraphics();
    ega::egaState.backgroundColour = static_cast<uint8_t>(state.range(0));
    // The font is asked for before the timed loop, so a failure to get it is reported as a skipped
    // run instead of an exception leaving the benchmark.
    try {
        ega::fontTable(0);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    for (auto _ : state) ega::drawText(80, 300, "12:34:56 21 Jun 1988");
}
BENCHMARK(BM_DrawText20)->Arg(4)->Arg(ega::TransparentBackground);

} // namespace
