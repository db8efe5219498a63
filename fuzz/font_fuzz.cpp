// Font files of arbitrary bytes: loaded into the two file slots and every glyph drawn at
// coordinates taken from the input, which must never read or write outside a table or the
// frame buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ega/ega.h"
#include "ega/text.h"
#include "fuzz/memory_files.h"
#include "pc/adapter.h"
#include "pc/pc.h"

namespace {

struct FontFiles {
    fuzzfiles::MemoryFile large = fuzzfiles::makeMemoryFile("8x9.fon");
    fuzzfiles::MemoryFile small = fuzzfiles::makeMemoryFile("4x6.fon");
};

// Found through the data path (the scratch folder's links), so that the fuzzer's own relative
// paths keep working.
const FontFiles& fontFiles() {
    static const FontFiles files = [] {
        FontFiles made;
        fuzzfiles::linkInScratchFolder(made.large, "8x9.fon");
        fuzzfiles::linkInScratchFolder(made.small, "4x6.fon");
        dos::setDataPath({fuzzfiles::scratchFolder()});
        return made;
    }();
    return files;
}

int16_t coordinate(const uint8_t* data, std::size_t size, std::size_t at) {
    if (size < at + 2) return 0;
    return static_cast<int16_t>(data[at] | data[at + 1] << 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzfiles::setContents(fontFiles().large, data, size);
    fuzzfiles::setContents(fontFiles().small, data, size / 2);
    adapter::resetCard();
    ega::resetEga();
    ega::setDefaults();
    ega::enterGraphics();
    const int16_t x = coordinate(data, size, 0);
    const int16_t y = coordinate(data, size, 2);
    ega::egaState.backgroundColour = size > 4 ? data[4] : 0;
    std::string text(256, '\0');
    for (int code = 0; code < 256; ++code) text[code] = static_cast<char>(code);
    for (uint8_t slot : {1, 3}) {
        ega::egaState.fontSlot = slot;
        try {
            ega::drawText(x, y, text);
            ega::drawText(static_cast<int16_t>(x % 640), static_cast<int16_t>(y % 350), text);
        } catch (const dos::RunError& error) {
            if (error.dosCode != 100) std::abort(); // only a short file may fail
        }
    }
    dos::closeAllFiles();
    // The fonts loaded go again, so the leak check has nothing to chase.
    ega::resetEga();
    return 0;
}
