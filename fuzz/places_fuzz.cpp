// Arbitrary place files through reading, placing and the local times. The first byte picks
// the name and marker flags and the legend's height; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ega/ega.h"
#include "platform/adapter.h"
#include "platform/diagnostics.h"
#include "platform/files.h"
#include "quivenal/labels.h"
#include "quivenal/places.h"
#include "quivenal/state.h"
#include "quivenal/viewport.h"
#include "quivenal/zones.h"

namespace {

// The place file lives in a scratch directory that is current only while an input runs, so
// the fuzzer's own relative paths keep working.
std::filesystem::path startScratchDirectory() {
    char name[] = "/tmp/places_fuzz_XXXXXX";
    if (!mkdtemp(name)) std::abort();
    static std::filesystem::path made = name;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(made, ignored);
    });
    dos::setDataPath({});
    adapter::resetCard();
    ega::resetEga();
    ega::enterGraphics();
    return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const std::filesystem::path scratch = startScratchDirectory();
    if (size == 0) return 0;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(scratch);
    const uint8_t flags = data[0];
    {
        std::ofstream out("qui1.dat", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    resetSharedState();
    resetZones();
    resetPlaces();
    resetViewport();
    resetDiagnostics();
    defineZone("ZONE EST EST -5 EDT -4 88/4/3/7 88/10/30/6");
    defineZone("ZONE AEST AEST 10");
    settings.showCities = flags & 1;
    settings.markCities = flags & 2;
    const int16_t bottoms[] = {349, 335, 321, 321};
    state.mapAreaBottom = bottoms[(flags >> 2) & 3];
    if (flags & 16) setViewport({60, 30, 150, 250});
    placeAndLabelPlaces();
    state.homeTime = 16037.5;
    state.universalTime = 16050.25;
    drawTimeLabels();
    dos::closeAllFiles();
    std::filesystem::current_path(previous);
    return 0;
}
