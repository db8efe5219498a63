// Keywords of arbitrary text, one a line: read as quconfig.dat and applied one by one as if
// typed at the P prompt, with the same lines queued as typed input for the colour editor.
// Nothing may overflow a buffer or table, whatever the text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "ega/ega.h"
#include "fuzz/memory_files.h"
#include "host/testing/testinput.h"
#include "pc/diagnostics.h"
#include "pc/pc.h"
#include "quivenal/ephemeris.h"
#include "quivenal/keywords.h"
#include "quivenal/palette.h"
#include "quivenal/state.h"
#include "quivenal/zones.h"

using namespace quivenal;

namespace {

// quconfig.dat is read from the current directory: the scratch folder, current only while
// the file is read, whose quconfig.dat is a link to the memory file.
const fuzzfiles::MemoryFile& configFile() {
    static const fuzzfiles::MemoryFile file = [] {
        fuzzfiles::MemoryFile made = fuzzfiles::makeMemoryFile("quconfig.dat");
        fuzzfiles::linkInScratchFolder(made, "quconfig.dat");
        return made;
    }();
    return file;
}

void readAsConfigFile(const uint8_t* data, std::size_t size) {
    fuzzfiles::setContents(configFile(), data, size);
    const fuzzfiles::InScratchFolder inScratchFolder;
    try {
        readConfigFile();
    } catch (const dos::HaltRequest&) {
    }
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
    // Every input starts from the state the last one left: reset at its end.
    static const bool isFirstReset = (resetKeywordState(), true);
    (void)isFirstReset;
    readAsConfigFile(data, size);
    checkInvariants();

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = linesOf(text);
    for (const std::string& line : lines) testinput::queueLine(line);
    for (const std::string& line : lines) {
        applyGuarded(line);
        checkInvariants();
    }
    // Everything the keywords allocated goes again, so the leak check has nothing to chase
    // and the next input starts afresh; a run ended inside a keyword (typed lines ran out)
    // leaves its files open.
    dos::closeAllFiles();
    resetKeywordState();
    return 0;
}
