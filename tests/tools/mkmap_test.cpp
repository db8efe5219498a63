// mkmap run as a user runs it, on a small TopoJSON fixture: an island with a lake split between
// two countries, a ring joined across the 180th meridian and a ring around the south pole.
// The map files it writes are read back with the map loader's decoder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include "common/mapfile.h"
#include "ega/draw.h"
#include "ega/ega.h"
#include "pc/adapter.h"
#include "pc/files.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;

// Runs the mkmap program through the shell on the TopoJSON fixture, loads each map it writes into
// the emulated EGA card and compares single pixels with the colour expected at a longitude and
// latitude. The test class gives each test its own folder; `mkmap` hands back the exit code and
// error text, and `load` leaves the picture on the card, where `pixelColour` reads it. Pixels
// therefore belong to the map loaded last, and a test must load a file before it asks about it.
// The last two tests cover failing runs: the exit code, the message and what is left at the output
// path.
const std::string MkmapProgram = std::string(QUIVENAL_BINARY_DIR) + "/mkmap";
const std::string Fixture = std::string(QUIVENAL_TEST_DATA_DIR) + "/mkmap_fixture.json";

struct MkmapRun {
    // Stays -1 when the command did not exit normally, so it matches none of the codes the tests
    // expect (0, 1 and 2).
    int exitCode = -1;
    std::string errors;
};

class MkmapTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SKIP_OR_FAIL_UNLESS(fs::exists(MkmapProgram), "mkmap is not built (no nlohmann-json)");
        // The process number and the test's name keep tests that run at the same time out of each
        // other's folders.
        dir = fs::temp_directory_path() /
              ("mkmap_test_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process number can come round again, so a folder left by an earlier run is cleared
        // before use.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // GoogleTest calls TearDown even when SetUp ends early. `dir` is then still empty and
        // there is nothing to remove.
        if (!dir.empty()) fs::remove_all(dir);
    }

    // The arguments go into a shell command as they stand, so callers put single quotes around
    // paths and around a title with spaces. Standard error goes to errors.txt, which each run
    // overwrites, so `errors` holds the text of this run alone.
    MkmapRun mkmap(const std::string& arguments) {
        const std::string errors = (dir / "errors.txt").string();
        const std::string command = "'" + MkmapProgram + "' " + arguments + " 2>'" + errors + "'";
        MkmapRun run;
        const int status = std::system(command.c_str());
        // `std::system` returns a wait status, not the exit code: on Linux an exit with 2 comes
        // back as 512, and WEXITSTATUS turns it into 2 again.
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(errors);
        std::stringstream text;
        text << in.rdbuf();
        run.errors = text.str();
        return run;
    }

    // Loads a map file into page 0 of the card and returns its header.
    mapfile::MapHeader load(const fs::path& path) {
        // The card is reset and put into graphics mode before the planes are read, so a test can
        // load several maps one after another.
        adapter::resetCard();
        ega::resetEga();
        ega::enterGraphics();
        dos::File file;
        // The ASSERT macros need a function that returns void. This one returns the header, so a
        // failed open is recorded and the function goes on.
        EXPECT_EQ(dos::openForReading(file, path.string(), dos::FileMode::readRecords), 0);
        mapfile::MapHeader header;
        mapfile::readMapPlanes(file, header, false);
        dos::closeFile(file);
        return header;
    }

    fs::path dir;
};

// The pixel of a point on a map, as the clock projects it.
struct Bounds {
    // In degrees. `east` may exceed 180 on a map across the 180th meridian, as in 120 to 250.
    double north, south, west, east;
};
// For example, 15 east, 5 north on the world map gives x = 195 * 640 / 360 = 346.7, so 347, and y
// = 85 * 350 / 180 = 165.3, so 165. A point on the east or south edge comes to 640 or 350 and is
// clamped to the last pixel. The longitude is not wrapped: it must be given in the range of the
// bounds, 182 and not -178 on a map from 120 to 250.
int pixelColour(const Bounds& b, double lonDeg, double latDeg) {
    const double x = std::nearbyint((lonDeg - b.west) * 640 / (b.east - b.west));
    const double y = std::nearbyint((b.north - latDeg) * 350 / (b.north - b.south));
    return ega::readPixel(static_cast<int16_t>(std::clamp(x, 0.0, 639.0)),
                          static_cast<int16_t>(std::clamp(y, 0.0, 349.0)));
}

constexpr int Boundary = 0, Ocean = 1, Land = 2, Coast = 3;

TEST_F(MkmapTest, DrawsTheFeaturesInTheirColoursAndWritesTheHeader) {
    const fs::path map = dir / "Map1.EGA";
    const MkmapRun run = mkmap("--source='" + Fixture + "' --title='Fixture world map' --output='" +
                               map.string() + "' 90 -90 -180 180");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const mapfile::MapHeader header = load(map);

    struct Field {
        int field;
        const char* text;
    };
    // The title is stored in three fields of up to seven characters, cut without regard to words:
    // "Fixture", " world " with both its spaces, then "map". Three times seven is also the limit
    // of 21 characters that the rejection test checks.
    const Field fields[] = {{1, "90"},  {2, "-90"},      {3, "-180"},     {4, "180"},
                            {12, "!1"}, {13, "Fixture"}, {14, " world "}, {15, "map"}};
    for (const Field& f : fields)
        EXPECT_EQ(mapfile::headerField(header, f.field), f.text) << "field " << f.field;

    const Bounds world{90, -90, -180, 180};
    struct Point {
        double lonDeg, latDeg;
        int colour;
        const char* what;
    };
    // Most features are checked by a pair of points: the border at longitude 10 shows at latitude
    // 15 but not at 25, out at sea, and the polar cap is land at -86 but sea at -75. The sea
    // points at longitudes -90 and 100 would catch a ring drawn the long way round between 175 and
    // -175.
    const Point points[] = {
        {15, 5, Land, "inside the island, country B"},
        {1.5, 18.5, Land, "inside the island, country A"},
        {5, 10, Ocean, "the lake"},
        {3, 10, Coast, "the lake's shore"},
        {20, 10, Coast, "the island's east coast"},
        {0, 15, Coast, "the island's west coast"},
        {10, 15, Boundary, "the border between the two countries"},
        {10, 25, Ocean, "no border beyond the coast"},
        {-90, 0, Ocean, "no streak from the ring across the 180th meridian"},
        {100, 5, Ocean, "no streak east of the island either"},
        {175, 0, Land, "the ring, west of the 180th meridian"},
        {-175, 0, Land, "the ring, east of the 180th meridian"},
        {0, -86, Land, "the polar cap below its ring"},
        {-150, -88, Land, "the polar cap everywhere around the pole"},
        {120, -75, Ocean, "north of the polar ring"},
    };
    for (const Point& p : points)
        EXPECT_EQ(pixelColour(world, p.lonDeg, p.latDeg), p.colour) << p.what;

    // Plane 3 belongs to the sunlit shading: clear everywhere.
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x)
            ASSERT_LT(ega::readPixel(static_cast<int16_t>(x), static_cast<int16_t>(y)), 8)
                << x << "," << y;
}

TEST_F(MkmapTest, StateBordersAndRiversOnlyOnRequest) {
    const Bounds island{30, -10, -10, 30};
    const fs::path plain = dir / "plain.EGA", detailed = dir / "detailed.EGA";
    // The same bounds for all three runs, so the option given is the only difference between the
    // maps. The order is north, south, west, east.
    const std::string bounds = " 30 -10 -10 30";
    ASSERT_EQ(
        mkmap("--source='" + Fixture + "' --output='" + plain.string() + "'" + bounds).exitCode, 0);
    ASSERT_EQ(
        mkmap("--source='" + Fixture + "' --states --output='" + detailed.string() + "'" + bounds)
            .exitCode,
        0);
    load(plain);
    EXPECT_EQ(pixelColour(island, 5, 17), Land);
    EXPECT_EQ(pixelColour(island, 15, 10), Land);
    load(detailed);
    EXPECT_EQ(pixelColour(island, 5, 17), Boundary);
    EXPECT_EQ(pixelColour(island, 5, 4), Land) << "the states' border ends at the states";
    // The two options are independent: --states leaves the river's point as land, and the map with
    // --rivers further down leaves the states' border as land.
    EXPECT_EQ(pixelColour(island, 15, 10), Land);
    const fs::path rivers = dir / "rivers.EGA";
    ASSERT_EQ(
        mkmap("--source='" + Fixture + "' --rivers --output='" + rivers.string() + "'" + bounds)
            .exitCode,
        0);
    load(rivers);
    EXPECT_EQ(pixelColour(island, 15, 10), Ocean) << "a river in the water's colour";
    EXPECT_EQ(pixelColour(island, 5, 17), Land);
}

TEST_F(MkmapTest, AMapAcrossTheDateLineShowsTheRingInOnePiece) {
    const fs::path map = dir / "Map8.EGA";
    const MkmapRun run =
        mkmap("--source='" + Fixture + "' --output='" + map.string() + "' 50 -48 120 250");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const mapfile::MapHeader header = load(map);
    // The header keeps the bound as it was given, 250, and does not turn it into -110.
    EXPECT_EQ(mapfile::headerField(header, 4), "250");
    const Bounds pacific{50, -48, 120, 250};
    // Points on both sides of the meridian, counted on past 180: 182 and 188 are 178 and 172 west.
    for (const double lonDeg : {172.0, 178.0, 182.0, 188.0})
        EXPECT_EQ(pixelColour(pacific, lonDeg, 0), Land) << lonDeg;
    for (const double lonDeg : {130.0, 160.0, 200.0, 240.0})
        EXPECT_EQ(pixelColour(pacific, lonDeg, 0), Ocean) << lonDeg;
    EXPECT_EQ(pixelColour(pacific, 180, 10), Coast);
}

TEST_F(MkmapTest, RejectsBadBoundsAndSourcesWithoutWritingAMap) {
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // mkmap starts. This one breaks off in the middle of the JSON.
    std::ofstream(dir / "broken.json") << "{\"type\": \"Topology\", \"objects\": {\"land\": ";
    std::ofstream(dir / "notopology.json") << "{\"type\": \"FeatureCollection\"}";
    // A well-formed topology except for the longitude of 1000 in its arc.
    std::ofstream(dir / "offglobe.json")
        << "{\"type\": \"Topology\", \"arcs\": [[[0, 0], [1000, 0], [0, 10]]], \"objects\": "
           "{\"land\": {\"type\": \"Polygon\", \"arcs\": [[0]]}}}";
    // The polygon asks for arc 7 where the topology has a single arc, number 0.
    std::ofstream(dir / "badarc.json")
        << "{\"type\": \"Topology\", \"arcs\": [[[0, 0], [10, 0], [0, 10]]], \"objects\": "
           "{\"land\": {\"type\": \"Polygon\", \"arcs\": [[7]]}}}";
    const std::string fixture = "--source='" + Fixture + "' ";
    struct Case {
        std::string arguments;
        const char* message;
    };
    // Each message is a fragment to be found in the error text. Equal bounds are refused like
    // reversed ones, -180 to 200 would span 380 degrees, and the title is 23 characters long.
    const Case cases[] = {
        {fixture + "10 10 0 20", "NORTH must be above SOUTH"},
        {fixture + "10 20 0 20", "NORTH must be above SOUTH"},
        {fixture + "20 10 30 30", "EAST must be above WEST"},
        {fixture + "20 10 30 -30", "EAST must be above WEST"},
        {fixture + "95 10 0 20", "latitudes"},
        {fixture + "20 10 -180 200", "at most 360"},
        {fixture + "20 10 0", "four bounds"},
        {fixture + "20 10 0 x20", "unknown argument"},
        {fixture + "--title=ThisTitleIsLongerThan21 20 10 0 20", "21 characters"},
        {"--source='" + (dir / "missing.json").string() + "' 20 10 0 20", "cannot read"},
        {"--source='" + (dir / "broken.json").string() + "' 20 10 0 20", "not valid JSON"},
        {"--source='" + (dir / "notopology.json").string() + "' 20 10 0 20", "not a TopoJSON"},
        {"--source='" + (dir / "offglobe.json").string() + "' 20 10 0 20", "off the globe"},
        {"--source='" + (dir / "badarc.json").string() + "' 20 10 0 20", "out of range"},
    };
    const fs::path map = dir / "Map2.EGA";
    for (const Case& c : cases) {
        const MkmapRun run = mkmap(c.arguments + " --output='" + map.string() + "'");
        EXPECT_EQ(run.exitCode, 2) << c.arguments;
        EXPECT_NE(run.errors.find(c.message), std::string::npos)
            << c.arguments << ": " << run.errors;
        // The cases share one output path, so a map written by one of them would also fail the
        // cases after it.
        EXPECT_FALSE(fs::exists(map)) << c.arguments;
    }
}

TEST_F(MkmapTest, AFailedRunLeavesAnEarlierMapAsItWas) {
    const fs::path map = dir / "Map3.EGA";
    std::ofstream(map) << "an earlier map";
    const MkmapRun run = mkmap("--source='" + (dir / "missing.json").string() + "' --output='" +
                               map.string() + "' 20 10 0 20");
    EXPECT_EQ(run.exitCode, 2);
    std::ifstream in(map);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "an earlier map");
    // An output folder that does not exist: nothing is written, and the run says so.
    const MkmapRun unwritable = mkmap("--source='" + Fixture + "' --output='" +
                                      (dir / "no" / "such" / "Map4.EGA").string() + "' 20 10 0 20");
    // An output that cannot be created gives 1, while bad arguments and unusable sources give 2.
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_NE(unwritable.errors.find("cannot create"), std::string::npos) << unwritable.errors;
}

} // namespace
