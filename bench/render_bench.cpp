// What showing a frame costs: the shown page or the text screen turned into host pixels,
// and a whole snapshot PNG.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <random>
#include <string>
#include <unistd.h>

#include "host/pictures.h"
#include "host/render.h"
#include "host/testing/testinput.h"
#include "pc/pc.h"

namespace {

// A busy picture: every byte of every plane random, as a map with much detail is.
void fillPlanesAtRandom() {
    std::mt19937 random(1988);
    for (auto& plane : adapter::card.planes)
        for (auto& byte : plane) byte = static_cast<uint8_t>(random());
}

void BM_RenderGraphicsPage(benchmark::State& state) {
    testinput::reset();
    bios::setVideoMode(adapter::GraphicsMode);
    fillPlanesAtRandom();
    static platform::ScreenPixels pixels;
    for (auto _ : state) {
        platform::renderGraphicsPage(pixels, adapter::Page1Offset);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_RenderGraphicsPage)->Unit(benchmark::kMicrosecond);

void BM_RenderTextScreen(benchmark::State& state) {
    testinput::reset();
    for (int row = 0; row < console::Rows - 1; ++row)
        console::writeLine("    NORM REV LIGHT DARK SHOWCH HIDECH SHOWMN HIDEMN- screen handling");
    static platform::ScreenPixels pixels;
    for (auto _ : state) {
        platform::renderTextScreen(pixels);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_RenderTextScreen)->Unit(benchmark::kMicrosecond);

// A snapshot of a busy page (the worst case for the encoder) and of a typical one.
void BM_WriteSnapshotPng(benchmark::State& state) {
    testinput::reset();
    bios::setVideoMode(adapter::GraphicsMode);
    if (state.range(0) == 1)
        fillPlanesAtRandom();
    else
        for (int plane = 0; plane < 3; ++plane)
            for (int offset = 0; offset < 28000; ++offset)
                adapter::card.planes[plane][offset] =
                    static_cast<uint8_t>(offset / 80 % 7 == plane ? 0xFF : 0x0F);
    static platform::ScreenPixels pixels;
    const std::string path = "/tmp/quivenal-bench-" + std::to_string(getpid()) + ".png";
    std::string error;
    for (auto _ : state) {
        platform::renderScreen(pixels);
        benchmark::DoNotOptimize(platform::writePng(path, pixels, error));
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_WriteSnapshotPng)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
