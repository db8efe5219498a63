// The clock used the way a user uses it: a configuration file of one's own, setting the time
// across a change of daylight time, and zooming to a map by pointing at it. Each run is
// headless with a fixed PC clock, and what it shows is checked from its snapshots and text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "quivenal/palette.h"
#include "support/support.h"

using namespace quivenal;

namespace {

using testsupport::ClockRun;
using testsupport::Image;

constexpr const char* Equinox = "--clock=2026-03-20T12:00:00"; // the sun near 0 N, 2 E

// The pixel of a point with no map loaded: the whole world on the 640 x 350 screen.
int worldX(double lonDeg) {
    return static_cast<int>(std::nearbyint((lonDeg + 180) * 640 / 360));
}
int worldY(double latDeg) {
    return static_cast<int>(std::nearbyint((90 - latDeg) * 350 / 180));
}

long countInBox(const Image& image, int left, int top, int right, int bottom, uint32_t colour) {
    long count = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (image.at(x, y) == colour) ++count;
    return count;
}

using testsupport::readText;

TEST(Usage, ConfigurationFileInTheCurrentDirectoryShapesThePicture) {
    // No map: the ocean everywhere, one place on the night side, and the grid at 30 degrees.
    const std::string places = "GMT\n0 -90 Testville\n";
    ClockRun plain;
    plain.dir.write("quivenal.dat", places);
    plain.start({Equinox, "--snapshot=x.png", "NOCOPY"});
    ClockRun configured;
    configured.dir.write("quivenal.dat", places);
    // A DOS text file: CR LF line ends, a two-character line, no line end after the last.
    configured.dir.write("quconfig.dat", "COL10263\r\nNO\r\nCITY\r\nLINE30");
    configured.start({Equinox, "--snapshot=x.png", "NOCOPY"});
    ASSERT_EQ(plain.result.exitCode, 0) << plain.result.err;
    ASSERT_EQ(configured.result.exitCode, 0) << configured.result.err;
    const Image before = plain.snap("x.png");
    const Image after = configured.snap("x.png");
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(after.empty());

    // COL10263: the ocean is colour 2 at night and 63 by day.
    const int nightX = worldX(-135), dayX = worldX(15), y = worldY(45);
    EXPECT_EQ(before.at(nightX, y), testsupport::egaColour(palette[1]));
    EXPECT_EQ(before.at(dayX, y), testsupport::egaColour(palette[9]));
    EXPECT_EQ(after.at(nightX, y), testsupport::egaColour(2));
    EXPECT_EQ(after.at(dayX, y), testsupport::egaColour(63));

    // LINE30: latitude lines at 60, 30, 0, -30 and -60 cross the night ocean in the grid colour.
    const uint32_t gridAtNight = testsupport::egaColour(palette[6]);
    long gridRows = 0;
    for (int row = 0; row < 321; ++row)
        if (after.at(nightX, row) == gridAtNight) ++gridRows;
    EXPECT_EQ(gridRows, 5);
    EXPECT_EQ(countInBox(before, nightX, 0, nightX, 320, gridAtNight), 0);

    // CITY: the name stands right of the place, in the white of colour 7.
    const int placeX = worldX(-90), placeY = worldY(0);
    const uint32_t white = testsupport::egaColour(palette[7]);
    EXPECT_GT(countInBox(after, placeX + 7, placeY - 4, placeX + 7 + 72, placeY + 3, white), 40);
    EXPECT_EQ(countInBox(before, placeX + 7, placeY - 4, placeX + 7 + 72, placeY + 3, white), 0);
}

TEST(Usage, SetTimeAcrossADaylightChangeShowsTheTimeTyped) {
    // On 15 January the clock shows standard time; the time typed falls in July, when one of
    // the zones is on daylight time. The T prompt after it shows what is displayed then.
    const std::string est = "ZONE EST EST -5 EDT -4 26/3/8/7 26/11/1/6\n";
    struct Case {
        const char* what;
        std::string config;
        const char* firstPlaceLine;
        const char* zoneShown;
    };
    const Case cases[] = {
        {"home zone with daylight time", est, "EST", "EDT"},
        {"PC clock with daylight time", est + "PCZONE EST\n", "GMT", "GMT"},
    };
    for (const Case& c : cases) {
        ClockRun run;
        run.dir.write("quconfig.dat", c.config);
        run.dir.write("quivenal.dat", std::string(c.firstPlaceLine) + "\n40.7 -74 New York\n");
        run.start({"--clock=2026-01-15T12:00:00", "NOCOPY"},
                  "key T\ntype 2026 7 15 12 0 30\npasses 2\nkey T\npasses 1\nsnap t.png\ntype\n"
                  "passes 1\nkey X\n");
        ASSERT_EQ(run.result.exitCode, 0) << c.what << ": " << run.result.err;
        const std::string screen = run.dir.read("t.txt");
        EXPECT_EQ(screen.substr(0, screen.find('\n')), " currently 26/07/15 12:00:30")
            << c.what << "\n"
            << screen;
        EXPECT_NE(screen.find("seconds " + std::string(c.zoneShown) + "\n"), std::string::npos)
            << c.what << "\n"
            << screen;
    }
}

TEST(Usage, ZoomStepsToTheNextMapThatCoversThePointAndEscapeRebuildsOnIt) {
    // The pointer starts on the home place, Greenwich; Ctrl steps forward once through the
    // maps from the widest: Asia, the Pacific, the Americas and Africa do not cover it,
    // Europe (map 4) does. After Esc the clock shows map 4 as if started on it.
    ClockRun zoomed;
    zoomed.start({Equinox, "NOCOPY"},
                 "key Z\nhold ctrl on\nkey Space\nhold ctrl off\nkey Space\nkey Esc\npasses 2\n"
                 "snap zoomed.png\nkey X\n",
                 true);
    ClockRun direct;
    direct.start({Equinox, "--snapshot=direct.png", "NOCOPY", "MAP4"}, "", true);
    ClockRun world;
    world.start({Equinox, "--snapshot=world.png", "NOCOPY"}, "", true);
    ASSERT_EQ(zoomed.result.exitCode, 0) << zoomed.result.err;
    ASSERT_EQ(direct.result.exitCode, 0) << direct.result.err;
    ASSERT_EQ(world.result.exitCode, 0) << world.result.err;
    const Image afterZoom = zoomed.snap("zoomed.png");
    const Image europe = direct.snap("direct.png");
    ASSERT_FALSE(afterZoom.empty());
    ASSERT_FALSE(europe.empty());
    EXPECT_NE(europe.pixels, world.snap("world.png").pixels);
    EXPECT_EQ(afterZoom.pixels, europe.pixels);
}

TEST(Usage, MeasuringReadsOutPositionsAndDistancesWhereThePointerRests) {
    // Three places on the equator start points 1 to 3 at 0, 90 E and 90 W; the pointer starts
    // on point 3. The read-out is drawn once the pointer has rested for four ticks.
    ClockRun run;
    run.dir.write("quivenal.dat", "GMT\n0 0 A\n0 90 B\n0 -90 C\n");
    const std::string rest = "ticks 10\nkey Space\nticks 10\nkey Space\n";
    run.start({Equinox, "NOCOPY"}, "key D\n" + rest + "snap start.png\nkey Right\nkey Right\n" +
                                       rest + "snap moved.png\nhold ctrl on\nkey Space\n" +
                                       "hold ctrl off\n" + rest + "snap set.png\nkey Esc\nkey X\n");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    // In the tool's colours: point k and the pairs from it in colour 2k + 9, on colour 12.
    const auto colour = [](int index) { return testsupport::egaColour(toolPalette[index]); };
    const uint32_t band = colour(12);
    struct Text {
        const char* snapshot;
        int column, row, colour;
        const char* expected;
    };
    const Text texts[] = {
        {"start.png", 12 + 24, 321, 11, ": 9999.7 km/ 6214.1 mi"},  // 1-2, a quarter circle
        {"start.png", 432 + 24, 321, 13, ":19999.4 km/12428.1 mi"}, // 2-3, half the circle
        {"start.png", 432, 335, 15, "3:    0 00 00N  90 00 00W"},
        // Two pixels right of 90 W, 0.5625 degrees each.
        {"moved.png", 432, 335, 15, "3:    0 00 00N  88 52 30W"},
        {"moved.png", 222 + 24, 321, 11, ": 9874.7 km/ 6136.4 mi"}, // 1-3
        // Ctrl puts point 1 on the pointer.
        {"set.png", 12, 335, 11, "1:    0 00 00N  88 52 30W"},
        {"set.png", 222 + 24, 321, 11, ":    0.0 km/    0.0 mi"},
    };
    for (const Text& t : texts) {
        const Image image = run.snap(t.snapshot);
        ASSERT_FALSE(image.empty()) << t.snapshot;
        const std::string expected = t.expected;
        EXPECT_EQ(
            readText(image, t.column, t.row, colour(t.colour), band).substr(0, expected.size()),
            expected)
            << t.snapshot << " at " << t.column << ", " << t.row;
    }
}

} // namespace

// --help of each program, to the byte: the text is made from the table of options.
TEST(Usage, HelpOfEachProgramIsItsKnownText) {
    for (const std::string program : {"quivenal", "regrid"}) {
        std::ifstream file(std::string(QUIVENAL_TEST_DATA_DIR) + "/help/" + program + ".txt");
        const std::string known{std::istreambuf_iterator<char>(file), {}};
        ASSERT_FALSE(known.empty()) << program;
        const auto result = testsupport::run(testsupport::builtProgram(program), {"--help"});
        EXPECT_EQ(result.exitCode, 0) << program;
        EXPECT_EQ(result.out, known) << program;
        EXPECT_EQ(result.err, "") << program;
    }
}
