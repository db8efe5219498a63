// REGRID run as a user runs it: fixture maps written with the map codec, build/regrid run in
// a scratch directory, and the report, the exit code and the files it leaves checked.
#include <set>
#include <string>
#include <vector>

#include "e2e/regrid_fixture.h"

namespace {

using namespace regridtest;

const std::vector<std::string> usageLines = {
    "REGRID [input file spec] [output file spec]",
    " Converts maps files from old EGA/VGA QUIVENAL format to new format",
    " [input file spec] may contain wild cards",
    " [output file spec] must be in the form [path]*.[ext] if the",
    "    input file spec contains wild cards",
};

TEST_F(RegridRun, GivesTheUsageForOtherThanTwoParameters) {
    writeMap(work / "MAP1.EGA", stripes("!0"));
    writeMap(work / "MAP2.EGA", stripes("!0"));
    const auto before = snapshot();
    struct Case {
        std::vector<std::string> arguments;
        bool saysQuote;
    };
    // Three parameters are what the shell makes of MAP*.EGA NEW/*.MAP unquoted: taking two
    // of them would write MAP1.EGA over MAP2.EGA.
    const Case cases[] = {
        {{}, false}, {{"MAP1.EGA"}, false}, {{"MAP1.EGA", "MAP2.EGA", "X"}, true}};
    for (const auto& c : cases) {
        const RegridResult run = regrid(c.arguments);
        EXPECT_EQ(run.exitCode, 1) << c.arguments.size();
        ASSERT_GE(run.lines.size(), usageLines.size() + 1) << run.output;
        EXPECT_TRUE(std::equal(usageLines.begin(), usageLines.end(), run.lines.begin()))
            << run.output;
        EXPECT_EQ(run.lines.back(), " ");
        EXPECT_EQ(run.lines.size(), usageLines.size() + (c.saysQuote ? 3 : 1)) << run.output;
        EXPECT_EQ(run.output.find("quote wild cards") != std::string::npos, c.saysQuote)
            << run.output;
        EXPECT_EQ(snapshot(), before) << c.arguments.size();
    }
}

TEST_F(RegridRun, ReportsTheSpecsAndNamesWildCardOutputs) {
    struct Case {
        std::vector<std::string> inputs;
        const char* inputSpec;
        const char* outputSpec;
        const char* outputDir; // created before the run, in the case given
        std::vector<std::string> report;
        std::set<std::string> written; // in outputDir
    };
    const Case cases[] = {
        {{"MAP1.EGA", "MAP2.EGA", "OTHER.EGA"},
         "map*.ega",
         "NEW\\*.MAP",
         "NEW",
         {"Input Spec =MAP*.EGA", "Output Spec=NEW\\*.MAP", "Output Path=NEW\\", "Output Ext =MAP",
          "Input Fmt  =Quivenal", "Output Fmt =Quivenal 1", "From MAP1.EGA", "To   NEW\\MAP1.MAP",
          "From MAP2.EGA", "To   NEW\\MAP2.MAP"},
         {"MAP1.MAP", "MAP2.MAP"}},
        // A name without a dot gets one; the directory is found whatever its case.
        {{"MAP1.EGA", "MAP5"},
         "MAP*.*",
         "new/*.map",
         "new",
         {"Input Spec =MAP*.*", "Output Spec=NEW/*.MAP", "Output Path=NEW/", "Output Ext =MAP",
          "Input Fmt  =Quivenal", "Output Fmt =Quivenal 1", "From MAP1.EGA", "To   NEW/MAP1.MAP",
          "From MAP5", "To   NEW/MAP5.MAP"},
         {"MAP1.MAP", "MAP5.MAP"}},
        // An empty extension: the name ends in "." and is stored without it.
        {{"MAP1.EGA"},
         "MAP*.EGA",
         "NEW\\*",
         "NEW",
         {"Input Spec =MAP*.EGA", "Output Spec=NEW\\*", "Output Path=NEW\\", "Output Ext =",
          "Input Fmt  =Quivenal", "Output Fmt =Quivenal 1", "From MAP1.EGA", "To   NEW\\MAP1."},
         {"MAP1"}},
    };
    for (const auto& c : cases) {
        fs::remove_all(work);
        fs::create_directories(work / c.outputDir);
        for (const auto& name : c.inputs) writeMap(work / name, stripes("!1"));
        const RegridResult run = regrid({c.inputSpec, c.outputSpec});
        EXPECT_EQ(run.exitCode, 0) << c.inputSpec << "\n" << run.output;
        EXPECT_EQ(run.lines, c.report) << run.output;
        EXPECT_EQ(names(work / c.outputDir), c.written) << c.outputSpec;
        for (const auto& name : c.written)
            EXPECT_EQ(readMap(work / c.outputDir / name).planes, stripes("!1").planes) << name;
    }
}

TEST_F(RegridRun, FindingNothingReportsOnlyTheSpecs) {
    const RegridResult run = regrid({"MAP*.EGA", "NEW/*.MAP"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.lines.size(), 6u) << run.output;
    EXPECT_EQ(run.errors,
              std::vector<std::string>{"MAP*.EGA: no file matches, so nothing was converted"});
    EXPECT_TRUE(fs::is_empty(work));
}

// A batch converts each map by its own marker: only the old kind is recoloured.
TEST_F(RegridRun, RecoloursOnlyMapsOfTheOldKindInABatch) {
    for (const bool oldFirst : {true, false}) {
        fs::remove_all(work);
        fs::create_directories(work / "OUT");
        const char* oldName = oldFirst ? "A.EGA" : "B.EGA";
        const char* newName = oldFirst ? "B.EGA" : "A.EGA";
        writeMap(work / oldName, stripes("!0"));
        writeMap(work / newName, stripes("!1"));
        const RegridResult run = regrid({"*.EGA", "OUT/*.EGA"});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const Picture converted = readMap(work / "OUT" / oldName);
        const Picture kept = readMap(work / "OUT" / newName);
        EXPECT_EQ(converted.planes, recoloured(stripes("!0")).planes) << oldFirst;
        EXPECT_EQ(kept.planes, stripes("!1").planes) << oldFirst;
        EXPECT_EQ(mapfile::headerField(converted.header, mapfile::MarkerField), "!1");
        EXPECT_EQ(mapfile::headerField(kept.header, mapfile::MarkerField), "!1");
    }
}

TEST_F(RegridRun, DecidesTheKindFromTheMarker) {
    struct Case {
        const char* name;
        const char* marker;
        bool isRecoloured;
        const char* written;
    };
    const Case cases[] = {
        {"M0.EGA", "!0", true, "!1"},  {"M1.EGA", "!1", false, "!1"}, {"M2.EGA", "!2", true, "!1"},
        {"M3.EGA", "!N", false, "!N"}, {"M4.EGA", "", true, "!1"},    {"M5.EGA", "N", true, "!1"},
        {"M6.EGA", "xN", true, "!1"},
    };
    fs::create_directories(work / "OUT");
    for (const auto& c : cases) writeMap(work / c.name, stripes(c.marker));
    const RegridResult run = regrid({"M?.EGA", "OUT/*.EGA"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const auto& c : cases) {
        const Picture out = readMap(work / "OUT" / c.name);
        const Picture expected = c.isRecoloured ? recoloured(stripes(c.marker)) : stripes(c.marker);
        EXPECT_EQ(out.planes, expected.planes) << c.marker;
        EXPECT_EQ(mapfile::headerField(out.header, mapfile::MarkerField), c.written) << c.marker;
    }
}

TEST_F(RegridRun, ConvertsAFileOntoItself) {
    writeMap(work / "MAP2.EGA", stripes("!0"));
    const RegridResult run = regrid({"MAP2.EGA", "MAP2.EGA"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(names(work), std::set<std::string>{"MAP2.EGA"});
    const Picture out = readMap(work / "MAP2.EGA");
    EXPECT_EQ(out.planes, recoloured(stripes("!0")).planes);
    EXPECT_EQ(mapfile::headerField(out.header, mapfile::MarkerField), "!1");
}

// Each field becomes its length (0..7), its characters and zero bytes; junk goes.
TEST_F(RegridRun, NormalisesEveryOutputHeader) {
    auto rawHeader = [](std::vector<uint8_t> marker) {
        mapfile::MapHeader raw;
        for (int i = 0; i < 128; ++i) raw.bytes[size_t(i)] = uint8_t(0xA0 + i % 50);
        auto field = [&](int f, std::vector<uint8_t> bytes) {
            std::copy(bytes.begin(), bytes.end(), raw.bytes.begin() + f * 8);
        };
        for (int f = 0; f < 16; ++f) field(f, {0});
        field(0, {200, 'a', 'b'});    // length above 7: empty
        field(1, {2, '9', '0'});      // junk after the text goes
        field(2, {3, '-', '9', '0'}); // the bounds make a map
        field(3, {4, '-', '1', '8', '0'});
        field(4, {7, '1', '8', '0', '.', '0', '0', '0'});
        field(5, {3, 'a', '\t', 'b'});               // a tab: empty
        field(6, {3, 'a', 'b', 'c', 'x', 'y', 'z'}); // three characters, then four zeros
        field(7, {1, 127});                          // DEL is not printable
        field(12, marker);
        return raw;
    };
    std::vector<Bytes> expected(16, Bytes(8, 0));
    expected[1] = {2, '9', '0', 0, 0, 0, 0, 0};
    expected[2] = {3, '-', '9', '0', 0, 0, 0, 0};
    expected[3] = {4, '-', '1', '8', '0', 0, 0, 0};
    expected[4] = {7, '1', '8', '0', '.', '0', '0', '0'};
    expected[6] = {3, 'a', 'b', 'c', 0, 0, 0, 0};
    expected[12] = {2, '!', '1', 0, 0, 0, 0, 0};

    // Without a marker the map is of the old kind and recoloured; with "!1" it keeps its
    // colours, and its header is cleaned all the same.
    for (const bool hasMarker : {false, true}) {
        Picture p = stripes("!1");
        p.header = rawHeader(hasMarker ? Bytes{2, '!', '1'} : Bytes{0});
        writeMap(work / "IN.EGA", p);
        const RegridResult run = regrid({"IN.EGA", "OUT.EGA"});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const Bytes out = readBytes(work / "OUT.EGA");
        ASSERT_GE(out.size(), 128u);
        const auto header = out.end() - 128;
        for (int f = 0; f < 16; ++f)
            EXPECT_EQ(Bytes(header + f * 8, header + f * 8 + 8), expected[size_t(f)])
                << "marker " << hasMarker << " field " << f;
        EXPECT_EQ(readMap(work / "OUT.EGA").planes,
                  hasMarker ? stripes("!1").planes : recoloured(stripes("!1")).planes);
    }
}

TEST_F(RegridRun, CodesAClearPlaneInRunsOf255) {
    Picture clear = stripes("!1");
    for (Bytes& plane : clear.planes) std::fill(plane.begin(), plane.end(), 0);
    writeMap(work / "IN.EGA", clear);
    ASSERT_EQ(regrid({"IN.EGA", "OUT.EGA"}).exitCode, 0);
    const Bytes out = readBytes(work / "OUT.EGA");
    ASSERT_EQ(out.size(), 4u * 256 + 128); // four blocks of two records, then the header
    Bytes block = {0x60, 0x6D, 224, 0};    // 28,000 decoded, 224 bytes of block
    for (int i = 0; i < 109; ++i) block.insert(block.end(), {0x00, 255});
    block.insert(block.end(), {0x00, 205});
    block.resize(256, 0);
    for (int plane = 0; plane < 4; ++plane)
        EXPECT_EQ(Bytes(out.begin() + plane * 256, out.begin() + plane * 256 + 256), block)
            << plane;
}

// Isolated zero bytes cost two bytes each: the block outgrows 32,767 bytes. It is written,
// noted in the report, and the clock's loader reads it in both of its staging ways.
TEST_F(RegridRun, WritesLongBlocksThatTheLoaderReads) {
    Picture p = stripes("!1");
    for (int i = 0; i < PlaneSize; ++i) p.planes[0][size_t(i)] = i % 2 ? 0x55 : 0x00;
    writeMap(work / "IN.EGA", p);
    const RegridResult run = regrid({"IN.EGA", "OUT.EGA"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("42004 bytes"), std::string::npos) << run.output;
    const Bytes out = readBytes(work / "OUT.EGA");
    ASSERT_GT(out.size(), 42004u);
    EXPECT_EQ(out[2] | out[3] << 8, 42004);
    for (const bool useRam : {true, false})
        EXPECT_EQ(readMap(work / "OUT.EGA", useRam).planes, p.planes) << useRam;
}

TEST_F(RegridRun, RoundTripsACurrentMap) {
    Picture p = stripes("!1");
    uint32_t seed = 12345; // bytes of every kind: runs, lone 0x00/0xFF, others
    for (Bytes& plane : p.planes)
        for (size_t i = 0; i < plane.size(); i += 7) {
            seed = seed * 1103515245 + 12345;
            plane[i] = uint8_t(seed >> 16);
        }
    writeMap(work / "IN.EGA", p);
    ASSERT_EQ(regrid({"IN.EGA", "OUT.EGA"}).exitCode, 0);
    const Picture out = readMap(work / "OUT.EGA");
    EXPECT_EQ(out.planes, p.planes);
    EXPECT_EQ(out.header.bytes, p.header.bytes);
}

// A damaged map ends the run with the report of its error; the maps before it stay written
// and no output is left for it.
TEST_F(RegridRun, EndsAtADamagedMapAfterWritingTheOnesBefore) {
    const Bytes good = mapBytes(stripes("!0"), base / "good");
    struct Case {
        const char* what;
        Bytes bytes;
        int exitCode;
        const char* message;
    };
    Bytes badLength = good, hugeDecode = good;
    badLength[2] = 0xFF, badLength[3] = 0xFF; // a block longer than the file
    hugeDecode[0] = 0xFF, hugeDecode[1] = 0xFF;
    const Case cases[] = {
        {"short", Bytes(good.begin(), good.begin() + 300), 100,
         "Abnormal end to Regrid, Error 100, Disk read error"},
        {"header missing", Bytes(good.begin(), good.end() - 128), 100,
         "Abnormal end to Regrid, Error 100, Disk read error"},
        {"block length past the end", badLength, 100,
         "Abnormal end to Regrid, Error 100, Disk read error"},
    };
    for (const auto& c : cases) {
        fs::remove_all(work);
        fs::create_directories(work / "OUT");
        writeBytes(work / "A.EGA", good);
        writeBytes(work / "B.EGA", c.bytes);
        writeBytes(work / "C.EGA", good);
        const RegridResult run = regrid({"*.EGA", "OUT/*.EGA"});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what << "\n" << run.output;
        EXPECT_TRUE(saysError(run, c.message)) << c.what << "\n" << run.output;
        EXPECT_EQ(names(work / "OUT"), std::set<std::string>{"A.EGA"}) << c.what;
        EXPECT_EQ(readMap(work / "OUT/A.EGA").planes, recoloured(stripes("!0")).planes) << c.what;
        EXPECT_EQ(readBytes(work / "B.EGA"), c.bytes) << c.what;
    }
    // Blocks that announce more than a plane holds, or less than their own head, are the
    // decoder's to cut short or to refuse: either the map is written whole, or the run ends
    // with the read error and writes nothing for it.
    Bytes shortBlock = good;
    shortBlock[2] = 2, shortBlock[3] = 0;
    for (const Bytes& damaged : {hugeDecode, shortBlock}) {
        fs::remove_all(work);
        fs::create_directories(work);
        writeBytes(work / "B.EGA", damaged);
        const RegridResult run = regrid({"B.EGA", "OUT.EGA"});
        if (run.exitCode == 0) {
            EXPECT_NO_THROW(readMap(work / "OUT.EGA")) << run.output;
        } else {
            EXPECT_EQ(run.exitCode, 100) << run.output;
            EXPECT_FALSE(fs::exists(work / "OUT.EGA"));
        }
    }
}

TEST_F(RegridRun, EndsAtADirectoryThatMatches) {
    writeMap(work / "MAPA.EGA", stripes("!1"));
    fs::create_directory(work / "MAPB.EGA");
    fs::create_directory(work / "OUT");
    const RegridResult run = regrid({"MAP*.EGA", "OUT/*.EGA"});
    EXPECT_NE(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Abnormal end to Regrid, Error " + std::to_string(run.exitCode)),
              std::string::npos)
        << run.output;
    EXPECT_EQ(names(work / "OUT"), std::set<std::string>{"MAPA.EGA"});
}

// Output names the user did not mean: nothing is created.
TEST_F(RegridRun, CreatesNoOutputFromAWildCardNameAlone) {
    writeMap(work / "MAP1.EGA", stripes("!0"));
    fs::create_directory(work / "NEW");
    const auto before = snapshot();
    // A plain input with a wild-card output: the name is taken as typed and cannot be made.
    const RegridResult plain = regrid({"MAP1.EGA", "NEW/*.MAP"});
    EXPECT_EQ(plain.exitCode, 3) << plain.output;
    EXPECT_TRUE(saysError(plain, "Abnormal end to Regrid, Error 3, Path not found"))
        << plain.output;
    // An output directory that is not there is not made.
    const RegridResult missing = regrid({"MAP*.EGA", "GONE/*.MAP"});
    EXPECT_EQ(missing.exitCode, 3) << missing.output;
    // A wild-card input with a plain output would write every input over itself.
    const RegridResult wild = regrid({"MAP*.EGA", "OUT.EGA"});
    EXPECT_EQ(wild.exitCode, 1) << wild.output;
    EXPECT_EQ(snapshot(), before);
}

// A replaced file is put in place only when its new contents are complete: a write that
// fails half way (here the file size limit) leaves the old file as it was.
TEST_F(RegridRun, AnInterruptedReplaceLeavesTheOriginal) {
    Picture big = stripes("!0");
    for (Bytes& plane : big.planes)
        for (int i = 0; i < PlaneSize; ++i) plane[size_t(i)] = i % 2 ? 0x55 : 0x00;
    writeMap(work / "MAP1.EGA", big);
    writeMap(work / "OLD.EGA", stripes("!1"));
    const auto before = snapshot();
    for (const char* output : {"MAP1.EGA", "OLD.EGA"}) {
        const RegridResult run = regrid({"MAP1.EGA", output}, "ulimit -f 64;");
        EXPECT_EQ(run.exitCode, 101) << output << "\n" << run.output;
        EXPECT_TRUE(saysError(run, "Abnormal end to Regrid, Error 101, Disk write error"))
            << run.output;
        EXPECT_EQ(snapshot(), before) << output;
    }
}

// A name's control characters show as \xNN in the report and in errors: each entry stays one
// line, and nothing of a name reaches the terminal raw.
TEST_F(RegridRun, NamesWithControlCharactersAreReportedEscaped) {
    writeMap(work / "MAP\n1.EGA", stripes("!1"));
    std::ofstream(work / "MAP\x1b[2J.EGA") << "not a map";
    fs::create_directory(work / "OUT");
    const RegridResult run = regrid({"MAP*.EGA", "OUT/*.NEW"});
    EXPECT_EQ(run.exitCode, 100) << run.output;
    ASSERT_GE(run.lines.size(), 6u) << run.output;
    const std::vector<std::string> reported(run.lines.begin() + 6, run.lines.end());
    EXPECT_EQ(reported,
              (std::vector<std::string>{"From MAP\\x0a1.EGA", "To   OUT/MAP\\x0a1.NEW",
                                        "From MAP\\x1b[2J.EGA", "To   OUT/MAP\\x1b[2J.NEW"}))
        << run.output;
    ASSERT_EQ(run.errors.size(), 2u) << run.output;
    EXPECT_TRUE(run.errors[1].starts_with("MAP\\x1b[2J.EGA: not a map")) << run.errors[1];
    for (const char c : run.output) EXPECT_TRUE(c == '\n' || c >= ' ') << int(c);
}

} // namespace
