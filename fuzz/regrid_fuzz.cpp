// Any file through REGRID's codecs: decode into page 0, normalise the header, encode, and
// decode the result again. Damaged input may be refused with a run-time error; whatever is
// accepted must come back as the same planes and header, and the header must be clean.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/mapfile.h"
#include "ega/ega.h"
#include "platform/adapter.h"
#include "platform/pc.h"

namespace {

using Planes = std::array<std::vector<uint8_t>, 4>;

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // In memory where the host has it (every file written is synced on closing); the two
    // files are removed after each input.
    static const std::string stem =
        std::string(std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp") +
        "/regrid-fuzz-" + std::to_string(getpid());
    static const bool isSetUp = (dos::setDataPath({}), true);
    (void)isSetUp;
    const std::string input = stem + ".in", output = stem + ".out";
    struct Cleanup {
        const std::string &a, &b;
        ~Cleanup() { std::remove(a.c_str()), std::remove(b.c_str()); }
    } cleanup{input, output};
    if (std::FILE* f = std::fopen(input.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }

    mapfile::MapHeader header;
    Planes decoded;
    if (!decode(input, header, decoded)) return 0;
    mapfile::normaliseHeader(header);
    if (!isClean(header)) std::abort();
    mapfile::MapHeader again = header;
    mapfile::normaliseHeader(again);
    if (again.bytes != header.bytes) std::abort();

    dos::File file;
    dos::createOrFail(file, output);
    mapfile::writeMapPlanes(file);
    dos::writeRecords(file, header.bytes.data(), 1);
    dos::closeFile(file);

    mapfile::MapHeader reread;
    Planes redecoded;
    if (!decode(output, reread, redecoded)) std::abort();
    if (redecoded != decoded || reread.bytes != header.bytes) std::abort();
    return 0;
}
