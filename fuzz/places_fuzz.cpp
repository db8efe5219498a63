// Arbitrary place files through reading, placing and the local times. The first byte picks
// the name and marker flags and the legend's height; the rest is the file.
#include <cstddef>
#include <cstdint>

#include "ega/ega.h"
#include "fuzz/memory_files.h"
#include "pc/adapter.h"
#include "pc/diagnostics.h"
#include "pc/files.h"
#include "quivenal/labels.h"
#include "quivenal/places.h"
#include "quivenal/state.h"
#include "quivenal/viewport.h"
#include "quivenal/zones.h"

using namespace quivenal;

namespace {

// The place file: qui1.dat in the scratch folder, a link to the memory file.
const fuzzfiles::MemoryFile& placeFile() {
    static const fuzzfiles::MemoryFile file = [] {
        fuzzfiles::MemoryFile made = fuzzfiles::makeMemoryFile("qui1.dat");
        fuzzfiles::linkInScratchFolder(made, "qui1.dat");
        dos::setDataPath({});
        adapter::resetCard();
        ega::resetEga();
        ega::enterGraphics();
        return made;
    }();
    return file;
}

void resetPlaceState() {
    resetSharedState();
    resetZones();
    resetPlaces();
    resetViewport();
    resetDiagnostics();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    fuzzfiles::setContents(placeFile(), data + 1, size - 1);
    const fuzzfiles::InScratchFolder inScratchFolder;
    static const bool isFirstReset = (resetPlaceState(), true);
    (void)isFirstReset;
    const uint8_t flags = data[0];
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
    // What the input allocated goes again, so the leak check has nothing to chase and the next
    // input starts afresh.
    resetPlaceState();
    return 0;
}
