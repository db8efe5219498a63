// Font files of arbitrary bytes: loaded into the two file slots and every glyph drawn at
// coordinates taken from the input, which must never read or write outside a table or the
// frame buffer.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ega/ega.h"
#include "ega/text.h"
#include "platform/adapter.h"
#include "platform/pc.h"

namespace {

char madeDirectory[] = "/tmp/font_fuzz_XXXXXX";

std::string fuzzDirectory() {
    static const std::string directory = [] {
        const char* made = mkdtemp(madeDirectory);
        if (made == nullptr) std::abort();
        // Found through the data path, so that the fuzzer's own relative paths keep working.
        dos::setDataPath({made});
        std::atexit([] { std::filesystem::remove_all(madeDirectory); });
        return std::string(made);
    }();
    return directory;
}

void writeFontFile(const char* name, const uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen((fuzzDirectory() + "/" + name).c_str(), "wb");
    if (file == nullptr) std::abort();
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);
}

int16_t coordinate(const uint8_t* data, std::size_t size, std::size_t at) {
    if (size < at + 2) return 0;
    return static_cast<int16_t>(data[at] | data[at + 1] << 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzDirectory();
    writeFontFile("8x9.fon", data, size);
    writeFontFile("4x6.fon", data, size / 2);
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
    return 0;
}
