// Typed number entry over arbitrary lines: the first byte chooses which reads (real or
// integer) run between finishEntry calls; the rest are the typed lines. No read may step
// outside the line, leave the marker past its length or return a number that is not finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/testing/testinput.h"
#include "pc/console.h"
#include "pc/pc.h"
#include "quivenal/prompts.h"

using namespace quivenal;

namespace {

constexpr std::size_t MaxEntryLine = 255 + 1; // the typed line and its terminator
constexpr std::size_t MaxMarker = 255;

void checkInvariants() {
    if (entryState.needNewLine) return;
    if (entryState.entryLine.size() > MaxEntryLine || entryState.entryLine.empty()) std::abort();
    if (entryState.entryLine.back() != '\0') std::abort();
    if (entryState.entryPosition < 1 ||
        static_cast<std::size_t>(entryState.entryPosition) > entryState.entryLine.size())
        std::abort();
    if (entryState.errorMarker.size() > MaxMarker) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The platform is set up once: an input ends only when its typed lines have all been
    // read, so the next one finds the queue empty, as at the start.
    static const bool isSetUp = (testinput::reset(), true);
    (void)isSetUp;
    if (testinput::queuedKeyCount() != 0) std::abort();
    resetEntryState();
    const uint8_t plan = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        testinput::queueLine(text.substr(start, end - start));
        start = end + 1;
    }

    // Reads until the typed lines run out, which ends the run as a closed window does.
    try {
        for (int round = 0;; ++round) {
            // The screen is not what is fuzzed here: each round's echo starts at the top, so
            // it never scrolls.
            console::gotoXY(1, 1);
            const int reads = 1 + (plan & 7);
            for (int i = 0; i < reads; ++i) {
                if ((plan >> (3 + (i + round) % 5)) & 1) {
                    const double value = readReal(1.5);
                    if (!std::isfinite(value)) std::abort();
                } else {
                    readInteger(static_cast<int16_t>(-7 * i));
                }
                checkInvariants();
            }
            finishEntry(round % 40);
        }
    } catch (const dos::HaltRequest&) {
    }
    return 0;
}
