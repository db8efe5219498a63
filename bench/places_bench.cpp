// Reading and placing a full place file, with names written with and without their letters
// beyond code page 437, and the local times drawn on every pass.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ega/ega.h"
#include "pc/adapter.h"
#include "pc/files.h"
#include "quivenal/labels.h"
#include "quivenal/places.h"
#include "quivenal/state.h"
#include "quivenal/viewport.h"
#include "quivenal/zones.h"

using namespace quivenal;

namespace {

// Names for the columns of a file of named places, with and without their marks; each label
// fits its column.
using ColumnNames = std::array<const char*, 10>;
constexpr ColumnNames PlainNames = {"Lodz", "Gdansk", "Tromso", "Brasov", "Plzen",
                                    "Riga", "Nis",    "Poznan", "Galati", "Sao"};
constexpr ColumnNames AccentedNames = {"Łódź", "Gdańsk", "Tromsø", "Brașov", "Plzeň",
                                       "Rīga", "Niš",    "Poznań", "Galați", "São"};

// A directory holding qui1.dat: 300 places on a grid of 10 columns by 30 rows on the world
// map, every one of which finds room for its label: by default each a letter with a local
// time, or with names, each its column's name.
class PlaceFileDirectory {
  public:
    explicit PlaceFileDirectory(const ColumnNames* names = nullptr) {
        previous = std::filesystem::current_path();
        char name[] = "/tmp/places_bench_XXXXXX";
        if (!mkdtemp(name)) std::abort();
        directory = name;
        std::ofstream out(directory / "qui1.dat");
        out << "5 EST\n";
        for (int row = 0; row < 30; ++row) {
            for (int column = 0; column < 10; ++column) {
                const int x = 10 + 60 * column;
                const int y = 10 + 10 * row;
                const double latitude = 90 - y * (180.0 / 350), longitude = -180 + x * 0.5625;
                char line[80];
                if (names)
                    std::snprintf(line, sizeof line, "%.6f %.6f %s\n", latitude, longitude,
                                  (*names)[column]);
                else
                    std::snprintf(line, sizeof line, "%.6f %.6f %c !+%d\n", latitude, longitude,
                                  'A' + column, row % 12);
                out << line;
            }
        }
    }
    ~PlaceFileDirectory() {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(directory);
    }
    void enter() const { std::filesystem::current_path(directory); }

  private:
    std::filesystem::path directory;
    std::filesystem::path previous;
};

void startClock() {
    dos::setDataPath({});
    resetSharedState();
    resetZones();
    resetPlaces();
    resetViewport();
    adapter::resetCard();
    ega::resetEga();
    ega::enterGraphics();
    settings.showCities = true;
    settings.markCities = true;
    state.mapAreaBottom = 321;
}

void readAndPlaceThreeHundredNamedPlaces(benchmark::State& run, const ColumnNames* names) {
    PlaceFileDirectory files(names);
    files.enter();
    startClock();
    for (auto _ : run) {
        placeAndLabelPlaces();
        benchmark::DoNotOptimize(placeData.placeCount);
    }
    if (placeData.placeCount != MaxPlaces) run.SkipWithError("not every place was placed");
}
BENCHMARK_CAPTURE(readAndPlaceThreeHundredNamedPlaces, plain, &PlainNames)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readAndPlaceThreeHundredNamedPlaces, accented, &AccentedNames)
    ->Unit(benchmark::kMillisecond);

// A letter and a local time each.
void readAndPlaceThreeHundredPlaces(benchmark::State& run) {
    readAndPlaceThreeHundredNamedPlaces(run, nullptr);
}
BENCHMARK(readAndPlaceThreeHundredPlaces)->Unit(benchmark::kMillisecond);

// The reading alone, as --check reads a place file: each line's text, fields and place.
void readThreeHundredNamedPlaceLines(benchmark::State& run, const ColumnNames* names) {
    PlaceFileDirectory files(names);
    files.enter();
    startClock();
    for (auto _ : run) benchmark::DoNotOptimize(checkPlaceFile("qui1.dat"));
}
BENCHMARK_CAPTURE(readThreeHundredNamedPlaceLines, plain, &PlainNames)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(readThreeHundredNamedPlaceLines, accented, &AccentedNames)
    ->Unit(benchmark::kMicrosecond);

void drawThreeHundredTimeLabels(benchmark::State& run) {
    PlaceFileDirectory files;
    files.enter();
    startClock();
    // Reading and placing happen once, outside the timing; the loop measures only the drawing of
    // the time labels.
    placeAndLabelPlaces();
    ega::egaState.fontSlot = 0;
    state.homeTime = 16037.5;
    for (auto _ : run) {
        // 1/1440 of a day is one minute, so each pass has a new time to show.
        state.homeTime += 1.0 / 1440;
        drawTimeLabels();
    }
    if (placeData.placeCount != MaxPlaces) run.SkipWithError("not every place was placed");
}
BENCHMARK(drawThreeHundredTimeLabels)->Unit(benchmark::kMicrosecond);

} // namespace
