// Map files of arbitrary bytes read with every staging: in display memory behind the page
// shown, in display memory that is also the page drawn, and in the heap buffer. Whatever
// the block lengths say, nothing may be read or written outside the plane, the staging area
// or the file; the only failure allowed is a short file (run-time error 100).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/mapfile.h"
#include "ega/ega.h"
#include "fuzz/memory_files.h"
#include "pc/adapter.h"
#include "pc/pc.h"

namespace {

// Opened by its full name, so the data path plays no part.
const fuzzfiles::MemoryFile& mapFile() {
    static const fuzzfiles::MemoryFile file = [] {
        dos::setDataPath({});
        return fuzzfiles::makeMemoryFile("Map1.EGA");
    }();
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzfiles::setContents(mapFile(), data, size);

    // The first byte, when there is one, picks the staging; the file is all of the input.
    const int staging = size > 0 ? data[0] % 3 : 0;
    adapter::resetCard();
    ega::resetEga();
    ega::setDefaults();
    ega::enterGraphics();
    if (staging == 1) ega::setPages(1, 0);
    dos::File file;
    if (dos::openForReading(file, mapFile().path, dos::FileMode::readRecords) != 0) std::abort();
    // The loader's check and the decoder agree: a file the check finds short is one the
    // decoder reads past the end of, and no other.
    const bool isShort = mapfile::mapDamage(file).starts_with("ends at byte");
    mapfile::MapHeader header;
    try {
        mapfile::readMapPlanes(file, header, staging != 2);
        if (isShort) std::abort();
        (void)mapfile::headerNumber(header, 1);
        mapfile::normaliseHeader(header);
    } catch (const dos::RunError& error) {
        if (error.dosCode != 100 || !isShort) std::abort();
    }
    dos::abandonFile(file);
    return 0;
}
