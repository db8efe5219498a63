// What the converter's end-to-end tests share: fixture maps written with the map codec, the
// clock's decoder to read them back, and build/regrid run in a scratch directory with its
// report, its messages and its exit code kept apart.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "common/mapfile.h"
#include "ega/ega.h"
#include "pc/adapter.h"
#include "pc/pc.h"

namespace regridtest {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
// Builds four-plane 640 by 350 pictures, encodes them to map files, decodes such files again and
// runs the converter on them under a shell. A Picture goes through writeMap to disk and comes back
// through readMap, or mapBytes turns it into plain bytes for comparison. RegridRun gives a test
// its own temporary directory: the converter works in work, while its captured output goes to
// base, so directory listings of work show just the maps and what the run did to them.
constexpr int PlaneSize = mapfile::DecodedPlaneBytes;

// Bit n of a pixel's colour lies in planes[n], and a row takes 80 bytes with the leftmost pixel in
// the high bit.
struct Picture {
    std::array<Bytes, 4> planes{Bytes(PlaneSize), Bytes(PlaneSize), Bytes(PlaneSize),
                                Bytes(PlaneSize)};
    mapfile::MapHeader header;
};

inline int pixelColour(const Picture& p, int x, int y) {
    // For x 10, y 1 the offset is 81 and the bit 0x80 >> 2 = 0x20. Coordinates are not checked, so
    // x must stay in 0..639 and y in 0..349.
    const int offset = y * 80 + x / 8, bit = 0x80 >> (x % 8);
    int colour = 0;
    for (int plane = 0; plane < 4; ++plane)
        if (p.planes[size_t(plane)][size_t(offset)] & bit) colour |= 1 << plane;
    return colour;
}

inline void setPixelColour(Picture& p, int x, int y, int colour) {
    const int offset = y * 80 + x / 8, bit = 0x80 >> (x % 8);
    for (int plane = 0; plane < 4; ++plane) {
        uint8_t& b = p.planes[size_t(plane)][size_t(offset)];
        // Clears the bit as well as setting it, so a pixel can be painted over whatever colour it
        // had.
        b = uint8_t((colour >> plane) & 1 ? b | bit : b & ~bit);
    }
}

// Every colour 0..7 in bands whose edges fall inside bytes: runs and other bytes mixed.
inline Picture stripes(const char* marker) {
    Picture p;
    // Bands are 37 pixels wide and 25 rows high, and 37 is no multiple of 8, so the first edge
    // falls inside byte 4 of the row. At x 40, y 30 the colour is (1 + 1) % 8 = 2.
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x) setPixelColour(p, x, y, (x / 37 + y / 25) % 8);
    // Fields 1 to 4 are the bounds as text, in the order north, south, west, east.
    mapfile::setHeaderField(p.header, 1, "90");
    mapfile::setHeaderField(p.header, 2, "-90");
    mapfile::setHeaderField(p.header, 3, "-180");
    mapfile::setHeaderField(p.header, 4, "180");
    mapfile::setHeaderField(p.header, mapfile::MarkerField, marker);
    return p;
}

// The old convention brought to the current one, pixel by pixel: 6 to 3, then 4 to 0.
inline Picture recoloured(Picture p) {
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x) {
            // Reads the colour once and writes it once. The header is left alone, so a caller that
            // wants the new marker must set it.
            int c = pixelColour(p, x, y);
            if (c == 6) c = 3;
            if (c == 4) c = 0;
            setPixelColour(p, x, y, c);
        }
    return p;
}

inline void writeMap(const fs::path& path, const Picture& p) {
    dos::File file;
    dos::createOrFail(file, path.string());
    // The four encoded planes come first, in plane order, and the header follows them as one
    // record.
    for (const Bytes& plane : p.planes) mapfile::encodePlane(file, plane.data());
    dos::writeRecords(file, p.header.bytes.data(), 1);
    dos::closeFile(file);
}

// Decodes a map file as the clock's loader does, staging in display memory or in the heap.
inline Picture readMap(const fs::path& path, bool useRam = true) {
    // Starts from a reset card, because the decoded planes are picked up from the card's memory
    // below and must not be mixed with an earlier picture.
    adapter::resetCard();
    ega::resetEga();
    ega::setDefaults();
    ega::enterGraphics();
    Picture p;
    dos::File file;
    dos::openOrFail(file, path.string(), dos::FileMode::readRecords);
    mapfile::readMapPlanes(file, p.header, useRam);
    dos::closeFile(file);
    for (int plane = 0; plane < 4; ++plane)
        std::copy_n(adapter::card.planes[size_t(plane)].begin(), PlaneSize,
                    p.planes[size_t(plane)].begin());
    return p;
}

// A file that cannot be opened yields an empty vector, the same as an empty file.
inline Bytes readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The scratch file is overwritten and then removed, so one path can serve for several maps in
// turn.
inline Bytes mapBytes(const Picture& p, const fs::path& scratch) {
    writeMap(scratch, p);
    Bytes bytes = readBytes(scratch);
    fs::remove(scratch);
    return bytes;
}

inline std::string shellQuoted(const std::string& s) {
    std::string q = "'";
    // A single quote closes the quoted text, adds an escaped quote and opens it again: it's
    // becomes 'it'\''s'.
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

struct RegridResult {
    int exitCode = -1;
    std::string output;              // standard output, then standard error
    std::vector<std::string> lines;  // of standard output: the report
    std::vector<std::string> errors; // of standard error
};

inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n')
            lines.push_back(line), line.clear();
        else
            line += c;
    }
    // Keeps a last line that has no newline. Blank lines inside the text count as empty strings,
    // and empty text gives no lines.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

class RegridRun : public ::testing::Test {
  protected:
    fs::path base, work;

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "regrid-e2e-XXXXXX").string();
        // mkdtemp replaces the X letters in the string itself, so base is set from pattern after
        // the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        base = pattern;
        work = base / "work";
        fs::create_directory(work);
        dos::setDataPath({});
    }
    void TearDown() override { fs::remove_all(base); }

    // Runs build/regrid in the work directory (ended after a minute, should it ever hang);
    // `limit` is a shell prefix such as "ulimit -f 40;", `tracer` a command that runs it, such
    // as "strace -f -o /dev/null".
    RegridResult regrid(const std::vector<std::string>& arguments, const std::string& limit = "",
                        const std::string& tracer = "") {
        return regridIn(work, arguments, limit, tracer);
    }
    RegridResult regridIn(const fs::path& directory, const std::vector<std::string>& arguments,
                          const std::string& limit = "", const std::string& tracer = "") {
        std::string command = "cd " + shellQuoted(directory.string()) + " && " + limit +
                              " exec timeout -k 5 60 " + tracer + " " +
                              shellQuoted(std::string(QUIVENAL_BINARY_DIR) + "/regrid");
        for (const auto& a : arguments) command += " " + shellQuoted(a);
        command += " > " + shellQuoted((base / "stdout").string()) + " 2> " +
                   shellQuoted((base / "stderr").string());
        const int status = std::system(("sh -c " + shellQuoted(command)).c_str());
        RegridResult run;
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
        const Bytes out = readBytes(base / "stdout"), err = readBytes(base / "stderr");
        const std::string outText(out.begin(), out.end()), errText(err.begin(), err.end());
        run.output = outText + errText;
        run.lines = linesOf(outText);
        run.errors = linesOf(errText);
        return run;
    }

    // Every file under the work directory, with its bytes.
    std::vector<std::pair<std::string, Bytes>> snapshot() const {
        std::vector<std::pair<std::string, Bytes>> files;
        for (const auto& e : fs::recursive_directory_iterator(work))
            files.emplace_back(fs::relative(e.path(), work).string(),
                               e.is_regular_file() ? readBytes(e.path()) : Bytes{});
        // Directory iteration has no fixed order, so two snapshots compare equal only after
        // sorting.
        std::sort(files.begin(), files.end());
        return files;
    }
    std::set<std::string> names(const fs::path& dir) const {
        std::set<std::string> result;
        for (const auto& e : fs::directory_iterator(dir)) result.insert(e.path().filename());
        return result;
    }
};

inline bool saysError(const RegridResult& run, const std::string& line) {
    return std::find(run.errors.begin(), run.errors.end(), line) != run.errors.end();
}

} // namespace regridtest
