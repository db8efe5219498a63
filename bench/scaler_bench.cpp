// What a picture at another size costs on top of the screen's own: the scaling alone, and
// a whole 1920 x 1080 snapshot written as PNG, next to the 640 x 350 one; and what the window
// spends to present a frame of a clock fast-forwarding.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <png.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "bundled_clock.h"
#include "host/pictures.h"
#include "host/presenter.h"
#include "host/scaler.h"

namespace {

// The picture the README shows: a real map with places and the legend.
const platform::ScreenPixels& typicalScreen() {
    static platform::ScreenPixels pixels{};
    static bool isLoaded = false;
    if (isLoaded) return pixels;
    isLoaded = true;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    const std::string path = std::string(QUIVENAL_SOURCE_DIR) + "/docs/quivenal.png";
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return pixels;
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint32_t> read(static_cast<std::size_t>(image.width) * image.height);
    if (image.width == platform::ScreenWidth && image.height == platform::ScreenHeight &&
        png_image_finish_read(&image, nullptr, read.data(), 0, nullptr) != 0)
        for (std::size_t i = 0; i < read.size(); ++i) pixels[i] = read[i] & 0xFFFFFF;
    png_image_free(&image);
    return pixels;
}

void BM_ScaleScreen(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const auto mode = state.range(2) == 0 ? platform::FitMode::letterbox : platform::FitMode::fill;
    const platform::PictureArea area = platform::pictureArea(width, height, mode);
    std::vector<uint32_t> target(static_cast<std::size_t>(width) * height);
    for (auto _ : state) {
        platform::scaleScreenRows(typicalScreen(), area, width, 0, height, target.data(),
                                  width * 4);
        benchmark::DoNotOptimize(target.data());
    }
}
BENCHMARK(BM_ScaleScreen)
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Args({3840, 2160, 0})
    ->Unit(benchmark::kMillisecond);

// Arguments: width and height; 0 x 0 is the screen as it is.
void BM_WritePictureAtSize(benchmark::State& state) {
    platform::PictureSize size;
    size.width = static_cast<int>(state.range(0));
    size.height = static_cast<int>(state.range(1));
    const std::string path = "/tmp/quivenal-scaler-bench-" + std::to_string(getpid()) + ".png";
    std::string error;
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::writePng(path, typicalScreen(), error, size));
    std::remove(path.c_str());
}
BENCHMARK(BM_WritePictureAtSize)->Args({0, 0})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

// One picture of a wallpaper: written beside the old one, synced, renamed over it.
void BM_ReplaceWallpaper(benchmark::State& state) {
    const platform::PictureSize size{1920, 1080, platform::FitMode::fill};
    const std::string path = "/tmp/quivenal-wallpaper-bench-" + std::to_string(getpid()) + ".png";
    std::string error;
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::writePng(path, typicalScreen(), error, size));
    std::remove(path.c_str());
}
BENCHMARK(BM_ReplaceWallpaper)->Unit(benchmark::kMillisecond);

// A present into a 640 x 480 window after each pass (the pass itself not timed): what changed
// (changes), the whole window through the same tables (whole), or the whole screen made as
// pixels and scaled by the library, as every present did before (library).
void presentAfterFastForwardPass(benchmark::State& run) {
    const int mode = static_cast<int>(run.range(0));
    startFastForwardingClock();
    constexpr int Width = 640, Height = 480;
    std::vector<uint32_t> window(static_cast<std::size_t>(Width) * Height);
    const platform::WindowPixels pixels{window.data(), Width, Height, Width * 4};
    auto shown = std::make_unique<platform::ShownScreen>();
    auto screen = std::make_unique<platform::ScreenPixels>();
    const platform::PictureArea area =
        platform::pictureArea(Width, Height, platform::FitMode::letterbox);
    platform::presentScreen(*shown, pixels, true);
    std::size_t windowPixels = 0;
    for (auto _ : run) {
        run.PauseTiming();
        passOfFastForwardingClock();
        run.ResumeTiming();
        if (mode == 2) {
            platform::renderScreen(*screen);
            platform::scaleScreenRows(*screen, area, Width, 0, Height, window.data(), Width * 4);
            continue;
        }
        for (const platform::PixelRect& rect : platform::presentScreen(*shown, pixels, mode == 1))
            windowPixels += static_cast<std::size_t>(rect.width) * rect.height;
        benchmark::DoNotOptimize(window.data());
    }
    run.counters["pushedPixels"] =
        benchmark::Counter(static_cast<double>(windowPixels), benchmark::Counter::kAvgIterations);
}
BENCHMARK(presentAfterFastForwardPass)
    ->ArgName("changes0_whole1_library2")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond);

} // namespace
