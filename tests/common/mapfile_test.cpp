#include "common/mapfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "ega/ega.h"
#include "pc/adapter.h"
#include "pc/exitchain.h"
#include "quivenal/map_fixture.h"

namespace {

using namespace mapfixture;
constexpr int PlaneBytes = mapfile::DecodedPlaneBytes;

mapfile::MapHeader sampleHeader() {
    mapfile::MapHeader header;
    mapfile::setHeaderField(header, 1, "90");
    mapfile::setHeaderField(header, 2, "-90");
    mapfile::setHeaderField(header, 12, "!1");
    mapfile::setHeaderField(header, 13, "World");
    return header;
}

// Plane contents that exercise every kind of item: long runs of both run bytes, single run
// bytes between others, literal stretches, and a run reaching the end.
Bytes patternPlane(int seed) {
    Bytes plane(PlaneBytes);
    uint32_t x = 2463534242u + static_cast<uint32_t>(seed);
    for (int i = 0; i < PlaneBytes; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        const int region = (i / 700 + seed) % 4;
        if (region == 0)
            plane[i] = 0x00;
        else if (region == 1)
            plane[i] = 0xFF;
        else if (region == 2)
            plane[i] = static_cast<uint8_t>(x % 4 == 0 ? 0x00 : x & 0xFF);
        else
            plane[i] = static_cast<uint8_t>(i % 3 == 0 ? 0xFF : 0x5A);
    }
    return plane;
}

Bytes alternating(uint8_t a, uint8_t b) {
    Bytes plane(PlaneBytes);
    for (int i = 0; i < PlaneBytes; ++i) plane[i] = i % 2 ? b : a;
    return plane;
}

class MapFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        adapter::resetCard();
        ega::resetEga();
        ega::setDefaults();
        ega::enterGraphics();
    }

    // Page p's bytes of one plane, straight from the card.
    static Bytes pagePlane(uint16_t page, int plane, int count = PlaneBytes) {
        const auto& bytes = adapter::card.planes[plane];
        return Bytes(bytes.begin() + page, bytes.begin() + page + count);
    }

    static void read(const std::string& name, mapfile::MapHeader& header, bool useRam) {
        dos::File file;
        ASSERT_EQ(dos::openForReading(file, name, dos::FileMode::readRecords), 0);
        mapfile::readMapPlanes(file, header, useRam);
        dos::closeFile(file);
    }

    ScratchDir dir;
};

TEST_F(MapFileTest, EncodesRunsOfClearAndSetBytesOnly) {
    struct Case {
        const char* name;
        Bytes plane;
        Bytes coded;
    };
    const Case cases[] = {
        {"empty", {}, {}},
        {"lone clear byte", {0x00}, {0x00, 1}},
        {"lone set byte between literals", {0x12, 0xFF, 0x34}, {0x12, 0xFF, 1, 0x34}},
        {"run of 255", Bytes(255, 0xFF), {0xFF, 255}},
        {"run of 256", Bytes(256, 0x00), {0x00, 255, 0x00, 1}},
        {"run of 300", Bytes(300, 0x00), {0x00, 255, 0x00, 45}},
        {"clear then set", {0x00, 0x00, 0xFF}, {0x00, 2, 0xFF, 1}},
        {"run at the end", {0x41, 0xFF, 0xFF}, {0x41, 0xFF, 2}},
    };
    for (const Case& c : cases) EXPECT_EQ(codedPlane(c.plane), c.coded) << c.name;
}

TEST_F(MapFileTest, ClearPlaneIsOneHundredAndNinePairsAndOne) {
    dos::File file;
    ASSERT_EQ(dos::createForWriting(file, "clear.bin"), 0);
    const Bytes plane(PlaneBytes, 0x00);
    EXPECT_EQ(mapfile::encodePlane(file, plane.data()), 224);
    dos::closeFile(file);

    std::ifstream in("clear.bin", std::ios::binary);
    const Bytes written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(written.size(), 256u); // two records
    EXPECT_EQ(written[0] | written[1] << 8, 28000);
    EXPECT_EQ(written[2] | written[3] << 8, 224);
    for (int pair = 0; pair < 109; ++pair) {
        EXPECT_EQ(written[4 + 2 * pair], 0x00);
        EXPECT_EQ(written[5 + 2 * pair], 255) << "pair " << pair;
    }
    EXPECT_EQ(written[222], 0x00);
    EXPECT_EQ(written[223], 205);
    EXPECT_TRUE(
        std::all_of(written.begin() + 224, written.end(), [](uint8_t b) { return b == 0; }));
}

TEST_F(MapFileTest, LongestBlocksFitTheEncodeBuffer) {
    struct Case {
        uint8_t a, b;
        int blockLength;
    };
    // 0x00 and 0x55 alternating: a pair per clear byte. 0x00 and 0xFF alternating: every byte
    // a run of its own, the longest block any plane codes to.
    const Case cases[] = {{0x00, 0x55, 42004}, {0x00, 0xFF, 56004}};
    for (const Case& c : cases) {
        dos::File file;
        ASSERT_EQ(dos::createForWriting(file, "long.bin"), 0);
        const Bytes plane = alternating(c.a, c.b);
        EXPECT_EQ(mapfile::encodePlane(file, plane.data()), c.blockLength);
        dos::closeFile(file);
        EXPECT_LE(c.blockLength, mapfile::EncodeBufferBytes);
    }
}

// Every way of staging: in display memory behind the shown page, in display memory that is
// also the page drawn (the last plane's output then trails its own coded bytes), and in the
// heap buffer; with blocks too long for the window among them.
TEST_F(MapFileTest, RoundTripsThroughEveryStaging) {
    struct Case {
        const char* name;
        bool useRam;
        int shown, drawn;
    };
    const Case cases[] = {
        {"display, behind the shown page", true, 0, 0},
        {"display, the page drawn", true, 1, 0},
        {"display, drawing page 1", true, 0, 1},
        {"heap", false, 0, 0},
    };
    const std::vector<Bytes> planes = {patternPlane(0), alternating(0x00, 0x55),
                                       alternating(0xFF, 0x00), patternPlane(3)};
    std::vector<Bytes> blocks;
    for (const Bytes& plane : planes) blocks.push_back(blockOf(PlaneBytes, codedPlane(plane)));
    ASSERT_GT(blocks[1].size(), 32767u);
    ASSERT_GT(blocks[2].size(), 42004u);
    writeFile("round.ega", mapFileOf(blocks, sampleHeader()));

    for (const Case& c : cases) {
        adapter::resetCard();
        ega::enterGraphics();
        ega::setPages(c.shown, c.drawn);
        mapfile::MapHeader header;
        read("round.ega", header, c.useRam);
        const uint16_t page = c.drawn ? adapter::Page1Offset : adapter::Page0Offset;
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(pagePlane(page, p), planes[p]) << c.name << " plane " << p;
        EXPECT_EQ(header.bytes, sampleHeader().bytes) << c.name;
    }
}

// A plane 3 whose block is long enough to reach the start of the window: decoded in place
// it would overwrite coded bytes not yet read.
TEST_F(MapFileTest, LastPlaneDecodesRightWhenStagedOnThePageDrawn) {
    Bytes plane3(PlaneBytes, 0x00);
    // A few pairs decode to 14,000 bytes, far past the start of the block; 21,000 coded
    // bytes follow.
    for (int i = 14000; i < PlaneBytes; ++i) plane3[i] = static_cast<uint8_t>(i % 2 ? 0x00 : 0x3C);
    const Bytes clear(PlaneBytes, 0x00);
    std::vector<Bytes> blocks(3, blockOf(PlaneBytes, codedPlane(clear)));
    blocks.push_back(blockOf(PlaneBytes, codedPlane(plane3)));
    writeFile("own.ega", mapFileOf(blocks, sampleHeader()));
    ega::setPages(1, 0);
    mapfile::MapHeader header;
    read("own.ega", header, true);
    EXPECT_EQ(pagePlane(adapter::Page0Offset, 3), plane3);
}

TEST_F(MapFileTest, WritesThePlanesOfPageZero) {
    std::vector<Bytes> planes;
    for (int p = 0; p < 4; ++p) {
        planes.push_back(p == 2 ? alternating(0x00, 0xFF) : patternPlane(p));
        std::copy(planes[p].begin(), planes[p].end(), adapter::card.planes[p].begin());
    }
    dos::File out;
    ASSERT_EQ(dos::createForWriting(out, "written.ega"), 0);
    EXPECT_EQ(mapfile::writeMapPlanes(out), 56004);
    const mapfile::MapHeader header = sampleHeader();
    dos::writeRecords(out, header.bytes.data(), 1);
    dos::closeFile(out);

    adapter::resetCard();
    ega::enterGraphics();
    mapfile::MapHeader back;
    read("written.ega", back, true);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(pagePlane(adapter::Page0Offset, p), planes[p]) << p;
}

TEST_F(MapFileTest, DecodingStopsAtDecodedLengthAndSkipsCountZero) {
    // Count 0 stands for nothing; after 10 bytes the rest of the block is ignored.
    const Bytes coded = {0x11, 0x00, 0, 0xFF, 0, 0x22, 0xFF, 8, 0x33, 0x44, 0x00, 200};
    const Bytes empty = {};
    std::vector<Bytes> blocks = {blockOf(10, coded), blockOf(0, empty), blockOf(0, empty),
                                 blockOf(0, empty)};
    writeFile("short.ega", mapFileOf(blocks, sampleHeader()));
    std::fill(adapter::card.planes[0].begin(), adapter::card.planes[0].end(), 0xAA);
    mapfile::MapHeader header;
    read("short.ega", header, true);
    const Bytes expected = {0x11, 0x22, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xAA};
    EXPECT_EQ(pagePlane(adapter::Page0Offset, 0, 11), expected);
    EXPECT_EQ(header.bytes, sampleHeader().bytes);
}

// The decoder in memory undoes the code, and stops where the loader's decoder stops.
TEST_F(MapFileTest, MemoryDecodeUndoesTheCodeAndStopsAsTheLoaderDoes) {
    for (const Bytes& plane : {patternPlane(2), alternating(0x00, 0xFF), Bytes(PlaneBytes, 0)}) {
        const Bytes coded = codedPlane(plane);
        Bytes out(PlaneBytes, 0xAA);
        EXPECT_EQ(mapfile::decodeRuns(coded.data(), static_cast<int>(coded.size()), PlaneBytes,
                                      out.data()),
                  PlaneBytes);
        EXPECT_EQ(out, plane);
    }

    Bytes longRuns;
    for (int i = 0; i < 120; ++i) longRuns.insert(longRuns.end(), {0xFF, 255});
    struct Case {
        const char* name;
        Bytes coded;
        int decodedLength;
        Bytes expected;
    };
    const Case cases[] = {
        {"count 0, then cut at decodedLength",
         {0x11, 0x00, 0, 0xFF, 0, 0x22, 0xFF, 8, 0x33},
         10,
         {0x11, 0x22, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"a run byte without its count ends the code", {0x41, 0xFF}, 100, {0x41}},
        {"never past one plane", longRuns, 65535, Bytes(PlaneBytes, 0xFF)},
    };
    for (const Case& c : cases) {
        Bytes out(PlaneBytes + 1, 0xAA);
        const int decoded = mapfile::decodeRuns(c.coded.data(), static_cast<int>(c.coded.size()),
                                                c.decodedLength, out.data());
        EXPECT_EQ(Bytes(out.begin(), out.begin() + decoded), c.expected) << c.name;
        EXPECT_EQ(out[static_cast<std::size_t>(decoded)], 0xAA) << c.name;
    }
}

// Damaged files never reach outside the plane, the staging area or the file.
TEST_F(MapFileTest, DamagedBlocksStayInsideTheirBounds) {
    const Bytes full = codedPlane(patternPlane(1));
    const Bytes longRun = {0xFF, 255, 0xFF, 255, 0xFF, 255, 0xFF, 255};
    struct Case {
        const char* name;
        Bytes first;         // plane 0's block
        Bytes expectedStart; // plane 0's first bytes after loading
    };
    Bytes runs;
    for (int i = 0; i < 200; ++i) runs.insert(runs.end(), longRun.begin(), longRun.end());
    const Case cases[] = {
        // Announces 60,000 bytes: one plane is decoded, the page beyond it is left alone.
        {"decodedLength above a plane", blockOf(60000, runs), Bytes(8, 0xFF)},
        // The pair's count lies in the filler, outside the block: it is not read.
        {"run past the block", blockOf(100, {0x07, 0xFF}, 6), {0x07, 0xAA}},
        {"blockLength 0", blockOf(100, {0x07}, 0), {0xAA}},
        {"blockLength 3", blockOf(100, {0x07}, 3), {0xAA}},
        // Longer than the heap buffer: only what fits is kept, the file stays in step.
        {"blockLength 65535", blockOf(28000, Bytes(65531, 0x5A)), Bytes(8, 0x5A)},
        {"blockLength 65001", blockOf(28000, Bytes(64997, 0x5A)), Bytes(8, 0x5A)},
    };
    for (const bool useRam : {true, false}) {
        for (const Case& c : cases) {
            adapter::resetCard();
            ega::enterGraphics();
            for (auto& plane : adapter::card.planes) std::fill(plane.begin(), plane.end(), 0xAA);
            std::vector<Bytes> blocks = {c.first, blockOf(PlaneBytes, full),
                                         blockOf(PlaneBytes, full), blockOf(0, {})};
            writeFile("damaged.ega", mapFileOf(blocks, sampleHeader()));
            mapfile::MapHeader header;
            read("damaged.ega", header, useRam);
            const std::string name = std::string(c.name) + (useRam ? " (display)" : " (heap)");
            EXPECT_EQ(pagePlane(0, 0, static_cast<int>(c.expectedStart.size())), c.expectedStart)
                << name;
            // Nothing past the plane, in either page, and nothing of page 0's plane 3 (its
            // block decodes to no bytes) is touched.
            for (int p = 0; p < 4; ++p)
                for (int i = PlaneBytes; i < 32768; ++i)
                    ASSERT_EQ(adapter::card.planes[p][i], 0xAA)
                        << name << " plane " << p << " at " << i;
            EXPECT_EQ(pagePlane(0, 3), Bytes(PlaneBytes, 0xAA)) << name;
            EXPECT_EQ(pagePlane(0, 1), patternPlane(1)) << name;
            EXPECT_EQ(header.bytes, sampleHeader().bytes) << name;
        }
    }
}

TEST_F(MapFileTest, ShortFileIsDiskReadError) {
    const Bytes full = blockOf(PlaneBytes, codedPlane(patternPlane(2)));
    const Bytes whole = mapFileOf({full, full, full, full}, sampleHeader());
    struct Case {
        const char* name;
        std::size_t length;
        const char* where; // what the check says after "ends at byte LENGTH, "
    };
    const Case cases[] = {
        {"no header", whole.size() - 128, "inside its header"},
        {"cut inside a block", full.size() + 300, "inside plane 1"},
        {"half a record", whole.size() - 64, "inside its header"},
        {"empty", 0, "inside plane 0"},
    };
    for (const Case& c : cases) {
        writeFile("cut.ega", Bytes(whole.begin(), whole.begin() + static_cast<long>(c.length)));
        dos::File file;
        ASSERT_EQ(dos::openForReading(file, "cut.ega", dos::FileMode::readRecords), 0);
        // The check names the damage and leaves the file at its start for the decoder.
        EXPECT_EQ(mapfile::mapDamage(file),
                  "ends at byte " + std::to_string(c.length) + ", " + c.where)
            << c.name;
        if (c.length >= 128) {
            uint8_t first[128];
            dos::readRecords(file, first, 1);
            EXPECT_TRUE(std::equal(first, first + 128, whole.begin())) << c.name;
            dos::seekRecord(file, 0);
        }
        mapfile::MapHeader header;
        try {
            mapfile::readMapPlanes(file, header, true);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const dos::RunError& error) {
            EXPECT_EQ(error.dosCode, 100) << c.name;
        }
        dos::abandonFile(file);
    }
}

TEST(MapHeaderTest, FieldsAndNumbers) {
    mapfile::MapHeader header;
    mapfile::setHeaderField(header, 3, "-180");
    mapfile::setHeaderField(header, 4, "a longer text");
    EXPECT_EQ(mapfile::headerField(header, 3), "-180");
    EXPECT_EQ(mapfile::headerField(header, 4), "a longe");
    EXPECT_EQ(mapfile::headerFieldLength(header, 4), 7);
    EXPECT_EQ(mapfile::headerNumber(header, 3), -180);
    header.bytes[40] = 200; // a damaged length byte reads at most seven characters
    EXPECT_EQ(mapfile::headerField(header, 5).size(), 7u);
    EXPECT_EQ(mapfile::headerFieldLength(header, 5), 200);

    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {{"90", 90},   {"-90", -90},     {"+7", 7},   {"12.5", 12.5}, {" 45", 45},
                          {"1e2", 100}, {"2.5E-1", 0.25}, {".5", 0.5}, {"abc", 0},     {"", 0},
                          {"-", 0},     {".", 0},         {"12x", 0},  {"1-2", 0},     {"45 ", 0},
                          {"9e999", 0}, {"--5", 0},       {"1e", 0}};
    for (const Case& c : cases) {
        mapfile::setHeaderField(header, 1, c.text);
        EXPECT_EQ(mapfile::headerNumber(header, 1), c.value) << '"' << c.text << '"';
    }
}

TEST(MapHeaderTest, NormaliseCleansEveryField) {
    mapfile::MapHeader header;
    for (auto& b : header.bytes) b = 0x7E;
    header.bytes[0] = 200;                      // length above 7
    mapfile::setHeaderField(header, 1, "a\tb"); // a control character
    header.bytes[16] = 3;                       // "~~~" then stray bytes
    mapfile::setHeaderField(header, 12, "");
    mapfile::setHeaderField(header, 13, "Europe");
    header.bytes[120] = 7; // seven printable characters stay as they are
    mapfile::normaliseHeader(header);

    const Bytes emptyField(8, 0);
    EXPECT_EQ(Bytes(header.bytes.begin(), header.bytes.begin() + 8), emptyField);
    EXPECT_EQ(Bytes(header.bytes.begin() + 8, header.bytes.begin() + 16), emptyField);
    const Bytes three = {3, '~', '~', '~', 0, 0, 0, 0};
    EXPECT_EQ(Bytes(header.bytes.begin() + 16, header.bytes.begin() + 24), three);
    EXPECT_EQ(mapfile::headerField(header, 12), "!0");
    EXPECT_EQ(mapfile::headerField(header, 13), "Europe");
    const Bytes seven = {7, '~', '~', '~', '~', '~', '~', '~'};
    EXPECT_EQ(Bytes(header.bytes.begin() + 120, header.bytes.end()), seven);

    mapfile::setHeaderField(header, 12, "!");
    mapfile::normaliseHeader(header);
    EXPECT_EQ(mapfile::headerField(header, 12), "!0");
    mapfile::setHeaderField(header, 12, "!N");
    mapfile::normaliseHeader(header);
    EXPECT_EQ(mapfile::headerField(header, 12), "!N");
}

} // namespace
