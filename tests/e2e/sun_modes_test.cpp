// The precise sun and the twilight band as a user sees them: the legend's rise, set and
// elevation read back from a snapshot, and the band's pixels on the map.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "quivenal/palette.h"
#include "support/support.h"

namespace {

using testsupport::Image;
using testsupport::readText;
using testsupport::RunOptions;
using testsupport::TempDir;

constexpr int LegendUpperRow = 321;

int centredX(std::size_t length) {
    return static_cast<int>(std::nearbyint((639.0 - 8.0 * static_cast<double>(length)) / 2));
}

// The upper legend line of a snapshot of the clock at home at a fixed instant.
std::string upperLegend(const std::string& home, const std::string& clock,
                        const std::vector<std::string>& keywords) {
    TempDir dir;
    dir.write("quivenal.dat", home + "\n");
    std::vector<std::string> arguments = {"--headless", "--clock=" + clock, "--snapshot=x.png",
                                          "NOCOPY"};
    arguments.insert(arguments.end(), keywords.begin(), keywords.end());
    RunOptions options;
    options.directory = dir.path();
    options.env["QUIVENAL_DATA"] = "";
    const auto result = testsupport::run(testsupport::builtProgram("quivenal"), arguments, options);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const Image image = testsupport::readPng(dir.file("x.png"));
    const std::size_t name = home.substr(home.rfind(' ') + 1).size();
    // " " + name + " Sun Rise/Set=hh:mm/hh:mm   Sun Az/El=" + two numbers + " ".
    return readText(image, centredX(name + 54), LegendUpperRow, testsupport::egaColour(palette[12]),
                    testsupport::egaColour(palette[4]));
}

TEST(SunModes, LegendRiseSetAndElevationInTheSameColumns) {
    struct Case {
        const char* home;
        const char* clock;
        const char* keyword;
        const char* riseSet;
        double elevation;
    };
    const Case cases[] = {
        // Polar night: the simple model makes up a day ten minutes long.
        {"69.65 18.96 Tromso", "2026-12-21T12:00:00", "SIMPLE", "10:37/10:46", -4.14},
        {"69.65 18.96 Tromso", "2026-12-21T12:00:00", "PRECISE", "--:--/--:--", -3.98},
        // Midnight sun.
        {"69.65 18.96 Tromso", "2026-06-21T12:00:00", "PRECISE", "--:--/--:--", 42.51},
        // The reference library gives 03:43:09 and 20:21:31; the elevation with refraction.
        {"51.5 -0.13 London", "2026-06-21T12:00:00", "PRECISE", "03:43/20:22", 61.94},
    };
    for (const Case& c : cases) {
        const std::string line = upperLegend(c.home, c.clock, {c.keyword});
        const std::size_t at = line.find("Sun Rise/Set=");
        ASSERT_NE(at, std::string::npos) << c.keyword << ": " << line;
        EXPECT_EQ(line.substr(at + 13, 11), c.riseSet) << c.keyword << ": " << line;
        EXPECT_EQ(line.substr(at + 24, 12), "   Sun Az/El") << line;
        EXPECT_NEAR(std::atof(line.substr(line.size() - 8, 7).c_str()), c.elevation, 0.011)
            << c.keyword << ": " << line;
    }
}

} // namespace
