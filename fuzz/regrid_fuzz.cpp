// Any file through REGRID's codecs: decode into page 0, normalise the header, encode, and
// decode the result again. Damaged input may be refused with a run-time error; whatever is
// accepted must come back as the same planes and header, and the header must be clean.
// Every input is encoded and decoded again in memory, by the blocks the writer writes and the
// loop the loader decodes with; one input in 16 (by a hash of its bytes) also makes the whole
// trip through a written file and the loader.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/mapfile.h"
#include "ega/ega.h"
#include "fuzz/memory_files.h"
#include "pc/adapter.h"
#include "pc/pc.h"

namespace {

using Planes = std::array<std::vector<uint8_t>, 4>;

const fuzzfiles::MemoryFile& inputFile() {
    static const fuzzfiles::MemoryFile file = [] {
        dos::setDataPath({});
        return fuzzfiles::makeMemoryFile("in.ega");
    }();
    return file;
}

bool decode(const std::string& path, mapfile::MapHeader& header, Planes& planes) {
    adapter::resetCard();
    ega::resetEga();
    ega::setDefaults();
    ega::enterGraphics();
    dos::File file;
    if (dos::openForReading(file, path, dos::FileMode::readRecords) != 0) return false;
    try {
        mapfile::readMapPlanes(file, header, true);
    } catch (const dos::RunError&) {
        dos::abandonFile(file);
        return false;
    }
    dos::closeFile(file);
    for (int p = 0; p < 4; ++p)
        planes[size_t(p)].assign(adapter::card.planes[size_t(p)].begin(),
                                 adapter::card.planes[size_t(p)].begin() +
                                     mapfile::DecodedPlaneBytes);
    return true;
}

bool isClean(const mapfile::MapHeader& header) {
    for (int f = 0; f < mapfile::HeaderFieldCount; ++f) {
        const uint8_t* field = header.bytes.data() + f * mapfile::HeaderFieldBytes;
        if (field[0] > 7) return false;
        for (int i = 1; i < 8; ++i) {
            const bool isText = i <= field[0];
            if (isText && (field[i] < 32 || field[i] > 126)) return false;
            if (!isText && field[i] != 0) return false;
        }
    }
    return mapfile::headerField(header, mapfile::MarkerField).size() >= 2;
}

// Each plane's block as the writer writes it: a whole plane decoded, a length that covers
// the code within whole records, and the plane back when decoded.
void checkBlocksInMemory(const Planes& planes) {
    std::vector<uint8_t> decoded(mapfile::DecodedPlaneBytes);
    for (const std::vector<uint8_t>& plane : planes) {
        const std::vector<uint8_t> block = mapfile::encodeBlock(plane.data());
        const int decodedLength = block[0] | block[1] << 8;
        const int blockLength = block[2] | block[3] << 8;
        if (decodedLength != mapfile::DecodedPlaneBytes) std::abort();
        if (blockLength < 4 || blockLength > mapfile::EncodeBufferBytes ||
            block.size() != (std::size_t(blockLength) + 127) / 128 * 128)
            std::abort();
        if (mapfile::decodeRuns(block.data() + 4, blockLength - 4, decodedLength, decoded.data()) !=
                mapfile::DecodedPlaneBytes ||
            decoded != plane)
            std::abort();
    }
}

// The planes of page 0 and the header written as a map file, and read back by the loader.
void checkThroughFile(const mapfile::MapHeader& header, const Planes& planes) {
    static const std::string output = fuzzfiles::scratchFolder() + "/out.ega";
    dos::File file;
    dos::createOrFail(file, output);
    mapfile::writeMapPlanes(file);
    dos::writeRecords(file, header.bytes.data(), 1);
    dos::closeFile(file);

    mapfile::MapHeader reread;
    Planes redecoded;
    const bool isRead = decode(output, reread, redecoded);
    // Gone again at once: a new file each time is never written to disk nor synced.
    std::remove(output.c_str());
    if (!isRead || redecoded != planes || reread.bytes != header.bytes) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzfiles::setContents(inputFile(), data, size);
    mapfile::MapHeader header;
    Planes decoded;
    if (!decode(inputFile().path, header, decoded)) return 0;
    mapfile::normaliseHeader(header);
    if (!isClean(header)) std::abort();
    mapfile::MapHeader again = header;
    mapfile::normaliseHeader(again);
    if (again.bytes != header.bytes) std::abort();

    checkBlocksInMemory(decoded);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (std::hash<std::string_view>{}(bytes) % 16 == 0) checkThroughFile(header, decoded);
    return 0;
}
