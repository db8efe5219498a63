// Converting map files as REGRID does: read, recolour, encode, write.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/mapfile.h"
#include "ega/ega.h"
#include "pc/pc.h"
#include "regrid/plan.h"
#include "regrid/regrid.h"

namespace {

namespace fs = std::filesystem;

// A world map of the old kind: the shipped one when it is there, else a drawn stand-in
// with land masses, coastlines, boundaries and grid lines.
std::vector<uint8_t> worldMapOfTheOldKind() {
    // A file that cannot be opened yields no bytes, which the size test below treats like one that
    // is too short.
    std::ifstream shipped(std::string(QUIVENAL_SOURCE_DIR) + "/data/Map1.EGA", std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(shipped),
                               std::istreambuf_iterator<char>()};
    // Fewer than 640 bytes (128 for the header and 4 times 128) cannot serve as the map, so one is
    // drawn instead.
    if (bytes.size() < 128 + 4 * 128) {
        std::array<std::vector<uint8_t>, 4> planes;
        for (auto& plane : planes) plane.assign(mapfile::DecodedPlaneBytes, 0);
        for (int y = 0; y < 350; ++y)
            for (int x = 0; x < 640; ++x) {
                // The later tests override the earlier ones. A land value of 0.36 first gives
                // colour 2, then 6 because it lies within 0.03 of the threshold; on column 160 it
                // ends as 4, and on the picture's edge as 7.
                const double land = std::sin(x / 37.0) * std::cos(y / 23.0) + std::sin(x / 91.0);
                int colour = land > 0.35 ? 2 : 1;
                if (std::fabs(land - 0.35) < 0.03) colour = 6; // old coastline colour
                if (x % 160 == 0 || y % 70 == 0) colour = 4;   // old boundary colour
                if (x == 0 || y == 0 || x == 639 || y == 349) colour = 7;
                // Each plane holds one bit of the colour, eight pixels to a byte and 80 bytes to a
                // row. Colour 6 at x = 10, y = 1 sets bit 0x20 of byte 81 in planes 1 and 2.
                for (int p = 0; p < 4; ++p)
                    if ((colour >> p) & 1)
                        planes[size_t(p)][size_t(y * 80 + x / 8)] |= 0x80 >> (x % 8);
            }
        // The encoder writes to a file, so the drawn map goes through a temporary one and is read
        // back as encoded bytes. The header must come last, because the marker is looked for in
        // the final 128 bytes.
        const fs::path path = fs::temp_directory_path() / "regrid-bench-world.ega";
        dos::File file;
        dos::createOrFail(file, path.string());
        for (const auto& plane : planes) mapfile::encodePlane(file, plane.data());
        mapfile::MapHeader header;
        dos::writeRecords(file, header.bytes.data(), 1);
        dos::closeFile(file);
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        fs::remove(path);
    }
    // Marker "!0": the converter recolours it.
    const size_t marker = bytes.size() - 128 + mapfile::MarkerField * mapfile::HeaderFieldBytes;
    // The field starts with its length, 2, followed by the two characters.
    bytes[marker] = 2, bytes[marker + 1] = '!', bytes[marker + 2] = '0';
    return bytes;
}

// Owns a temporary directory of identical maps, MAP0.EGA upwards, and an open handle on it for as
// long as the object lives. Building it also resets the data path and the drawing defaults, which
// are shared state.
struct Scratch {
    fs::path dir;
    int folder = -1;
    explicit Scratch(int files) {
        std::string pattern = (fs::temp_directory_path() / "regrid-bench-XXXXXX").string();
        // mkdtemp replaces the X characters in pattern itself, so the name is valid only after
        // this call.
        if (!mkdtemp(pattern.data())) std::abort();
        dir = pattern;
        const std::vector<uint8_t> map = worldMapOfTheOldKind();
        for (int i = 0; i < files; ++i) {
            std::ofstream out(dir / ("MAP" + std::to_string(i) + ".EGA"), std::ios::binary);
            out.write(reinterpret_cast<const char*>(map.data()), std::streamsize(map.size()));
        }
        dos::setDataPath({});
        ega::setDefaults();
        folder = platform::openFolder(dir.string());
    }
    // Removes the converted maps along with the inputs, so nothing made in the directory outlives
    // the benchmark.
    ~Scratch() {
        ::close(folder);
        fs::remove_all(dir);
    }
    std::string input(int i) const { return (dir / ("MAP" + std::to_string(i) + ".EGA")).string(); }
    // The output is called NEW and the input MAP, so the inputs stay as they were and can be
    // converted again. Repeated calls with the same i name the same output file.
    int convert(int i) const {
        const std::string leaf = "NEW" + std::to_string(i) + ".MAP";
        return regrid::convertMap(input(i), folder, leaf, (dir / leaf).string());
    }
};

void BM_ConvertWorldMap(benchmark::State& state) {
    const Scratch scratch(1);
    for (auto _ : state) benchmark::DoNotOptimize(scratch.convert(0));
}
BENCHMARK(BM_ConvertWorldMap)->Unit(benchmark::kMillisecond);

void BM_ConvertBatchOf100Maps(benchmark::State& state) {
    // One iteration converts all 100 maps, so the time reported is for the batch and not for a
    // map.
    const Scratch scratch(100);
    for (auto _ : state)
        for (int i = 0; i < 100; ++i) benchmark::DoNotOptimize(scratch.convert(i));
}
BENCHMARK(BM_ConvertBatchOf100Maps)->Unit(benchmark::kMillisecond);

// The checks made before a batch of 100 is written: every input listed, every output named
// and looked up, no two maps meeting in one file.
void BM_PlanBatchOf100Maps(benchmark::State& state) {
    const Scratch scratch(100);
    // A reference to the shared state, not a copy: the fields are filled in by hand here, the
    // typed spellings beside the others, and keep their values after the benchmark.
    regrid::RegridState& s = regrid::regridState;
    const regrid::FileSpec input = regrid::splitSpec(scratch.dir.string() + "/MAP*.EGA");
    const regrid::FileSpec output = regrid::splitSpec(scratch.dir.string() + "/*.MAP");
    s.inputSpec = input.text, s.inputPath = input.path, s.outputSpec = output.text;
    s.outputPath = output.path, s.outputExt = output.ext;
    s.typedInputSpec = input.typed, s.typedInputPath = input.typedPath;
    s.typedOutputSpec = output.typed, s.typedOutputPath = output.typedPath;
    s.typedOutputExt = output.typedExt;
    s.wildInput = true;
    // Only the plan is made and convert is not called, so each iteration plans over the same 100
    // inputs.
    for (auto _ : state) benchmark::DoNotOptimize(regrid::planRun(s).maps.size());
}
BENCHMARK(BM_PlanBatchOf100Maps)->Unit(benchmark::kMillisecond);

} // namespace
