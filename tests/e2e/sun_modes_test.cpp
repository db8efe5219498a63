// The precise sun and the twilight band as a user sees them: the legend's rise, set and
// elevation read back from a snapshot, and the band's pixels on the map.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "quivenal/palette.h"
#include "support/support.h"

using namespace quivenal;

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
                        const std::vector<std::string>& keywords, const std::string& zone = "") {
    TempDir dir;
    if (zone.empty()) {
        dir.write("quivenal.dat", home + "\n");
    } else {
        dir.write("quconfig.dat", "TZ HOME " + zone + "\n");
        dir.write("quivenal.dat", "HOME\n" + home + "\n");
    }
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
        const char* zone = "";
    };
    const Case cases[] = {
        // Polar night: the simple model makes up a day ten minutes long.
        {"69.65 18.96 Tromso", "2026-12-21T12:00:00", "SIMPLE", "10:37/10:46", -4.14},
        {"69.65 18.96 Tromso", "2026-12-21T12:00:00", "PRECISE", "--:--/--:--", -3.98},
        // Midnight sun: the simple model's day ten minutes long around local midnight.
        {"69.65 18.96 Tromso", "2026-05-28T12:00:00", "SIMPLE", "00:36/00:46", 40.30,
         "Europe/Oslo"},
        {"69.65 18.96 Tromso", "2026-06-21T12:00:00", "PRECISE", "--:--/--:--", 42.51},
        // The reference library gives 03:43:09 and 20:21:31; the elevation with refraction.
        {"51.5 -0.13 London", "2026-06-21T12:00:00", "PRECISE", "03:43/20:22", 61.94},
        // The same instant with a home zone in summer time: the times of that zone.
        {"51.5 -0.13 London", "2026-06-21T12:00:00", "PRECISE", "04:43/21:22", 61.94,
         "Europe/London"},
    };
    for (const Case& c : cases) {
        const std::string line = upperLegend(c.home, c.clock, {c.keyword}, c.zone);
        const std::size_t at = line.find("Sun Rise/Set=");
        ASSERT_NE(at, std::string::npos) << c.keyword << ": " << line;
        EXPECT_EQ(line.substr(at + 13, 11), c.riseSet) << c.keyword << ": " << line;
        EXPECT_EQ(line.substr(at + 24, 12), "   Sun Az/El") << line;
        EXPECT_NEAR(std::atof(line.substr(line.size() - 8, 7).c_str()), c.elevation, 0.011)
            << c.keyword << ": " << line;
    }
}

// The README's example of the simple sun in the midnight sun is what the clock shows.
TEST(SunModes, TheReadmesMidnightSunIsTheLegendsOwn) {
    std::ifstream readme(std::string(QUIVENAL_SOURCE_DIR) + "/README.md");
    const std::string text((std::istreambuf_iterator<char>(readme)),
                           std::istreambuf_iterator<char>());
    const std::string lead = "Tromsø on 28 May reads `";
    const std::size_t at = text.find(lead);
    ASSERT_NE(at, std::string::npos) << "the README names no midnight sun of the simple model";
    const std::string quoted =
        text.substr(at + lead.size(), text.find('`', at + lead.size()) - at - lead.size());
    const std::string line =
        upperLegend("69.65 18.96 Tromso", "2026-05-28T12:00:00", {"SIMPLE"}, "Europe/Oslo");
    EXPECT_NE(line.find(quoted), std::string::npos) << quoted << " in " << line;
}

// A snapshot of the world map at the March equinox with the given keywords.
Image equinoxPicture(const std::vector<std::string>& keywords) {
    TempDir dir;
    std::vector<std::string> arguments = {"--headless", "--clock=2026-03-20T12:00:00",
                                          "--snapshot=x.png", "NOCOPY"};
    arguments.insert(arguments.end(), keywords.begin(), keywords.end());
    RunOptions options;
    options.directory = dir.path();
    options.env["QUIVENAL_DATA"] = std::string(QUIVENAL_SOURCE_DIR) + "/data";
    const auto result = testsupport::run(testsupport::builtProgram("quivenal"), arguments, options);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return testsupport::readPng(dir.file("x.png"));
}

TEST(SunModes, TwilightBandBesideTheTerminatorAndTheDefaultsUnchanged) {
    const Image plain = equinoxPicture({});
    ASSERT_FALSE(plain.empty());
    // The default keywords given leave every pixel as it was.
    EXPECT_EQ(equinoxPicture({"TWILIGHT", "NOTWILIGHT", "PRECISE", "SIMPLE"}).pixels, plain.pixels);

    const Image band = equinoxPicture({"TWILIGHT"});
    ASSERT_FALSE(band.empty());
    const auto column = [](double longitude) {
        return static_cast<int>(std::lround((longitude + 180) * 640 / 360));
    };
    // Near the equator the evening terminator lies 90 degrees east of the sun (near 92 E at
    // noon that day) and the band reaches 6 degrees beyond it; every other pixel there is lit.
    const int y = 190; // 7.7 degrees south, open ocean
    for (int x = column(94); x <= column(97); ++x) {
        if ((x + y) % 2 == 0)
            EXPECT_NE(band.at(x, y), plain.at(x, y)) << x;
        else
            EXPECT_EQ(band.at(x, y), plain.at(x, y)) << x;
    }
    for (const double longitude : {-60.0, 0.0, 60.0, 110.0, 150.0})
        EXPECT_EQ(band.at(column(longitude), y), plain.at(column(longitude), y)) << longitude;
}

} // namespace
