// Companion glyph tables of arbitrary text: read for the 8 x 14 and 8 x 8 slots, and glyph
// text whose letters come from the input drawn with them, which must never read outside a
// table or write outside the frame buffer. A table with a fault is named and not used.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ega/companion.h"
#include "ega/ega.h"
#include "ega/text.h"
#include "fuzz/memory_files.h"
#include "pc/adapter.h"
#include "pc/diagnostics.h"
#include "pc/pc.h"

namespace {

struct GlyphFiles {
    fuzzfiles::MemoryFile large = fuzzfiles::makeMemoryFile("14x9.glyphs");
    fuzzfiles::MemoryFile small = fuzzfiles::makeMemoryFile("8x8.glyphs");
};

// Found through the data path (the scratch folder's links), so that the fuzzer's own relative
// paths keep working.
const GlyphFiles& glyphFiles() {
    static const GlyphFiles files = [] {
        GlyphFiles made;
        fuzzfiles::linkInScratchFolder(made.large, "14x9.glyphs");
        fuzzfiles::linkInScratchFolder(made.small, "8x8.glyphs");
        dos::setDataPath({fuzzfiles::scratchFolder()});
        return made;
    }();
    return files;
}

// Cells taken from the input's bytes, three a cell: a letter below U+10000 and the code page
// 437 code that stands in for it.
ega::GlyphText glyphTextOf(const uint8_t* data, std::size_t size) {
    ega::GlyphText text;
    for (std::size_t at = 0; at + 3 < size && text.size() < 80; at += 3) {
        const char32_t letter = static_cast<char32_t>(data[at] | data[at + 1] << 8);
        text.push_back(ega::glyphUnit(data[at + 2], letter));
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzfiles::setContents(glyphFiles().large, data, size);
    fuzzfiles::setContents(glyphFiles().small, data, size / 2);
    adapter::resetCard();
    ega::resetEga();
    ega::setDefaults();
    ega::enterGraphics();
    resetDiagnostics();
    const ega::GlyphText text = glyphTextOf(data, size);
    for (uint8_t slot : {0, 2}) {
        ega::egaState.fontSlot = slot;
        ega::drawGlyphText(-4, 340, text);
        ega::drawGlyphText(3, 10, text);
    }
    dos::closeAllFiles();
    // The tables read go again, so the leak check has nothing to chase.
    ega::resetEga();
    return 0;
}
