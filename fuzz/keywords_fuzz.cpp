// Keywords of arbitrary text, one a line: read as quconfig.dat and applied one by one as if
// typed at the P prompt, with the same lines queued as typed input for the colour editor.
// Nothing may overflow a buffer or table, whatever the text.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "ega/ega.h"
#include "platform/diagnostics.h"
#include "platform/pc.h"
#include "platform/testinput.h"
#include "quivenal/ephemeris.h"
#include "quivenal/keywords.h"
#include "quivenal/palette.h"
#include "quivenal/state.h"
#include "quivenal/zones.h"

namespace {

// quconfig.dat is read from the current directory: a scratch one, entered only while the file
// is read, so that the fuzzer's own relative paths keep working.
const std::string& scratchDirectory() {
    static const std::string directory = [] {
        char pattern[] = "/tmp/keywords_fuzz_XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made == nullptr) std::abort();
        return std::string(made);
    }();
    return directory;
}

void readAsConfigFile(const uint8_t* data, std::size_t size) {
    const std::string path = scratchDirectory() + "/quconfig.dat";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) std::abort();
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);

    char previous[4096];
    if (getcwd(previous, sizeof previous) == nullptr) std::abort();
    if (chdir(scratchDirectory().c_str()) != 0) std::abort();
    try {
        readConfigFile();
    } catch (const dos::HaltRequest&) {
    }
    if (chdir(previous) != 0) std::abort();
}

std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

void resetKeywordState() {
    testinput::reset();
    dos::setDataPath({});
    resetSharedState();
    resetZones();
    resetEquinoxPoints();
    resetPalettes();
    resetDiagnostics();
    ega::resetEga();
}

// A keyword may read typed lines (the colour editor); when they run out the run ends as a
// closed window would, which ends this keyword only.
void applyGuarded(std::string_view line) {
    try {
        applyKeyword(line);
    } catch (const dos::HaltRequest&) {
    }
}

void checkInvariants() {
    if (paramBuffer.size() > ParamBufferLength) std::abort();
    if (zones.zoneCount < 0 || zones.zoneCount > MaxZones) std::abort();
    if (equinoxPoints.equinoxCount < 0 || equinoxPoints.equinoxCount > MaxEquinoxPoints)
        std::abort();
    if (settings.lineSpacing < 1 || !(settings.lineSpacing < 1e308)) std::abort();
    if (ega::egaState.keepVideoMemory != (settings.hideChanges && !settings.ps2Workaround))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    resetKeywordState();
    readAsConfigFile(data, size);
    checkInvariants();

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = linesOf(text);
    for (const std::string& line : lines) testinput::queueLine(line);
    for (const std::string& line : lines) {
        applyGuarded(line);
        checkInvariants();
    }
    // Everything the keywords allocated goes again, so the leak check has nothing to chase.
    resetKeywordState();
    return 0;
}
