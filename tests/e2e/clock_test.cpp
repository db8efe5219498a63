// The clock run as a user runs it: headless, with a fixed clock and a script, checked from
// its snapshots (legend text read back with the font), text dumps and exit codes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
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
using testsupport::readText;
using testsupport::RunOptions;
using testsupport::RunResult;
using testsupport::TempDir;

constexpr int LegendUpperRow = 321;
constexpr int LegendLowerRow = 335;

// A legend line is centred: its left edge at Round((639 - 8 * length) / 2).
int centredX(std::size_t length) {
    return static_cast<int>(std::nearbyint((639.0 - 8.0 * static_cast<double>(length)) / 2));
}

// A colour index as the clock's own default palette shows it.
uint32_t shown(int index) {
    return testsupport::egaColour(palette[index]);
}

const uint32_t LegendText = shown(12);
const uint32_t LegendBackground = shown(4);

TEST(Clock, HelpScreenWaitsForAKeyThenTheMapRunsUntilEsc) {
    ClockRun run;
    run.start({"--clock=1988-06-21T12:00:00"}, "snap help.png\nkey Enter\nsnap map.png\nkey Esc\n");
    EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
    const std::string help = run.dir.read("help.txt");
    EXPECT_NE(help.find("QUIVENAL 3.01, 88/11/27"), std::string::npos) << help;
    EXPECT_NE(help.find("Press any key to continue"), std::string::npos) << help;
    const Image map = run.snap("map.png");
    ASSERT_EQ(map.width, 640);
    ASSERT_EQ(map.height, 350);
    // A normal end leaves a cleared text screen: nothing is left on the terminal.
    EXPECT_EQ(run.result.out.find_first_not_of(" \n"), std::string::npos) << run.result.out;
}

TEST(Clock, LegendAtAFixedInstantWithoutPlaceFile) {
    ClockRun run;
    run.start({"--clock=1988-06-21T12:00:00", "--snapshot=x.png", "NOCOPY"});
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    const Image image = run.snap("x.png");
    ASSERT_FALSE(image.empty());
    // " Sun Lat/Long=" + two numbers in 7 with their letters + "   " + time text + " ".
    const std::string lower =
        readText(image, centredX(55), LegendLowerRow, LegendText, LegendBackground);
    ASSERT_EQ(lower.size(), 55u) << lower;
    EXPECT_EQ(lower.substr(0, 14), " Sun Lat/Long=");
    EXPECT_NEAR(std::atof(lower.substr(14, 7).c_str()), 23.43, 0.02) << lower;
    EXPECT_EQ(lower[21], 'N');
    EXPECT_NEAR(std::atof(lower.substr(22, 7).c_str()), 0.31, 0.02) << lower;
    EXPECT_EQ(lower[29], 'E');
    EXPECT_EQ(lower.substr(30), "   88/06/21 12:00:00 GMT ");
    // " nowhere Sun Rise/Set=hh:mm/hh:mm   Sun Az/El=" + two numbers + " ".
    const std::string upper =
        readText(image, centredX(61), LegendUpperRow, LegendText, LegendBackground);
    ASSERT_EQ(upper.size(), 61u) << upper;
    EXPECT_EQ(upper.substr(0, 22), " nowhere Sun Rise/Set=");
    EXPECT_EQ(upper.substr(34, 12), "  Sun Az/El=");
}

TEST(Clock, LegendNamesTheHomePlaceOfThePlaceFile) {
    ClockRun run;
    run.dir.write("quivenal.dat", "40.7 -74.0 New York\n");
    run.start({"--clock=1988-06-21T12:00:00", "--snapshot=x.png", "NOCOPY"});
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    const std::string upper =
        readText(run.snap("x.png"), centredX(62), LegendUpperRow, LegendText, LegendBackground);
    EXPECT_EQ(upper.substr(0, 23), " New York Sun Rise/Set=") << upper;
}

// The time text of the lower legend line in FULL mode with a GMT home zone.
std::string shownTime(const Image& image) {
    const std::string lower =
        readText(image, centredX(55), LegendLowerRow, LegendText, LegendBackground);
    return lower.size() == 55 ? lower.substr(33, 17) : "unreadable: " + lower;
}

TEST(Clock, TimeRatioRunsTheClockFastBackwardsAndBackToRealTime) {
    struct Case {
        const char* typed;
        const char* expected; // after the prompt and three more passes
    };
    // The ratio is added once on the pass that reads the entry and on every pass after it.
    const Case cases[] = {
        {"1", "88/06/21 16:00:00"},
        {"-1", "88/06/21 08:00:00"},
        {"", "88/06/21 12:00:00"},
    };
    for (const auto& c : cases) {
        ClockRun run;
        run.start({"--clock=1988-06-21T12:00:00", "NOCOPY"},
                  std::string("key F\ntype ") + c.typed + "\npasses 3\nsnap after.png\nkey Esc\n");
        ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
        EXPECT_EQ(shownTime(run.snap("after.png")), c.expected) << "typed " << c.typed;
    }
}

TEST(Clock, RestoreClockAfterRunningFast) {
    ClockRun run;
    run.start({"--clock=1988-06-21T12:00:00", "NOCOPY"},
              "key F\ntype 2\npasses 2\nsnap fast.png\nkey R\npasses 2\nsnap back.png\nkey Esc\n");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_NE(shownTime(run.snap("fast.png")), "88/06/21 12:00:00");
    EXPECT_EQ(shownTime(run.snap("back.png")), "88/06/21 12:00:00");
}

TEST(Clock, SetTimeWithDefaultsAndCompletedYears) {
    struct Case {
        const char* typed;
        const char* expected;
    };
    const Case cases[] = {
        {"", "88/06/21 12:00:00"},
        {"89 1 2 3 4 5", "89/01/02 03:04:05"},
        {"5,,,7", "05/06/21 07:00:00"},
    };
    for (const auto& c : cases) {
        ClockRun run;
        run.start({"--clock=1988-06-21T12:00:00", "NOCOPY"},
                  std::string("key T\npasses 1\nsnap prompt.png\ntype ") + c.typed +
                      "\npasses 1\nsnap after.png\nkey Esc\n");
        ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
        EXPECT_EQ(shownTime(run.snap("after.png")), c.expected) << "typed " << c.typed;
        const std::string prompt = run.dir.read("prompt.txt");
        EXPECT_NE(prompt.find(" currently 88/06/21 12:00:00"), std::string::npos) << prompt;
        EXPECT_NE(prompt.find(" enter year month(1-12) day(1-31) hours minutes seconds GMT"),
                  std::string::npos)
            << prompt;
    }
}

TEST(Clock, KeywordsTypedAfterPTakeEffect) {
    ClockRun run;
    run.start({"--clock=1988-06-21T12:00:00", "NOCOPY"},
              "key P\ntype TIME\nsnap typed.png\ntype\npasses 1\nsnap after.png\nkey Esc\n");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_NE(run.dir.read("typed.txt").find("Enter parameter (null to end) - TIME"),
              std::string::npos);
    // TIME: the time text alone, centred on row 335.
    const std::string line =
        readText(run.snap("after.png"), centredX(21), LegendLowerRow, LegendText, LegendBackground);
    EXPECT_EQ(line, "88/06/21 12:00:00 GMT");
}

TEST(Clock, HelpKeyShowsHelpAndTheKeyThatEndsItIsNotACommand) {
    for (const char* helpKey : {"F1", ";"}) {
        ClockRun run;
        // X ends the help screen and must not end the program: the run ends only at its Esc.
        run.start({"--clock=1988-06-21T12:00:00", "NOCOPY"},
                  std::string("key ") + helpKey +
                      "\npasses 2\nsnap help.png\nkey X\npasses 1\nsnap after.png\nkey Esc\n");
        ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
        const std::string help = run.dir.read("help.txt");
        EXPECT_NE(help.find("press any key to continue ..."), std::string::npos) << helpKey << help;
        EXPECT_EQ(shownTime(run.snap("after.png")), "88/06/21 12:00:00") << helpKey;
    }
}

// Rows of the map area that show the ocean colour in darkness and in daylight.
long rowCount(const Image& image, int row, uint32_t colour) {
    long count = 0;
    for (int x = 0; x < image.width; ++x) count += image.at(x, row) == colour;
    return count;
}

TEST(Clock, LegendModesSetTheMapAreaBottom) {
    const uint32_t oceanDark = shown(1);
    const uint32_t oceanLit = shown(9);
    struct Case {
        const char* keyword;
        int lastMapRow; // the row just above the legend, or the last row
        int firstLegendRow;
    };
    const Case cases[] = {{"FULL", 320, 321}, {"SUN", 334, 335}, {"NONE", 348, -1}};
    for (const auto& c : cases) {
        ClockRun run;
        run.start({"--clock=1988-06-21T12:00:00", "--snapshot=x.png", "NOCOPY", c.keyword});
        ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
        const Image image = run.snap("x.png");
        ASSERT_FALSE(image.empty());
        // Without a map the whole picture is ocean, lit or not, inside the frame.
        EXPECT_GT(
            rowCount(image, c.lastMapRow, oceanDark) + rowCount(image, c.lastMapRow, oceanLit), 600)
            << c.keyword;
        if (c.firstLegendRow > 0) {
            EXPECT_LT(rowCount(image, c.firstLegendRow + 3, oceanDark) +
                          rowCount(image, c.firstLegendRow + 3, oceanLit),
                      600)
                << c.keyword;
        }
    }
}

TEST(Clock, LightAndDarkShowOneSideOfTheEarthEverywhere) {
    struct Case {
        const char* keyword;
        int oceanIndex;
    };
    for (const Case& c : {Case{"LIGHT", 9}, Case{"DARK", 1}}) {
        ClockRun run;
        run.start({"--clock=1988-06-21T12:00:00", "--snapshot=x.png", "NOCOPY", "NONE", c.keyword});
        ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
        const Image image = run.snap("x.png");
        ASSERT_FALSE(image.empty());
        const long ocean = testsupport::countColour(image, shown(c.oceanIndex));
        // All but the frame: no shading and no sun marker.
        EXPECT_EQ(ocean, 638L * 348L) << c.keyword;
    }
}

TEST(Clock, BadHostOptionsAreErrorsNotKeywords) {
    struct Case {
        const char* program;
        std::vector<std::string> arguments;
        const char* message;
    };
    const Case cases[] = {
        {"quivenal", {"--no-such-option"}, "--no-such-option"},
        {"quivenal", {"--data=/no/such/directory", "NOCOPY"}, "not a directory"},
        // The converter has no clock, script or data path.
        {"regrid",
         {"--clock=2026-01-01T00:00:00", "A.EGA", "B.EGA"},
         "not options of this program"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        RunOptions options;
        options.directory = dir.path();
        const RunResult result =
            testsupport::run(testsupport::builtProgram(c.program), c.arguments, options);
        EXPECT_EQ(result.exitCode, 2) << c.program << " " << c.arguments[0];
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_TRUE(dir.list().empty()) << "nothing is created";
    }
}

} // namespace
