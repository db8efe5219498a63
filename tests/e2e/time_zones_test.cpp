// The clock run as a user runs it, on its bundled configuration, under different TZ settings:
// the PC clock reads each zone's local time of one universal instant, and the legend read back
// from the picture shows the same sub-solar point with each zone's own local time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "quivenal/palette.h"
#include "support/support.h"

using namespace quivenal;

namespace {

using testsupport::Image;

constexpr int LegendRow = 335; // the legend's bottom line: sun position and time
// The legend line of that length, centred, in the legend's colours 12 on 4 as the clock's
// start-up palette shows them.
std::string readLegendLine(const Image& image, int top, std::size_t length) {
    const int x = static_cast<int>(std::nearbyint((639.0 - 8.0 * static_cast<double>(length)) / 2));
    return testsupport::readText(image, x, top, testsupport::egaColour(palette[12]),
                                 testsupport::egaColour(palette[4]));
}

struct ClockRun {
    std::string legend;
    int exitCode;
    std::string err;
};

ClockRun runClock(const std::string& tz, const std::string& clock, std::size_t lineLength) {
    testsupport::TempDir directory;
    testsupport::RunOptions options;
    options.directory = directory.path();
    options.env["TZ"] = tz;
    options.env["QUIVENAL_DATA"] = std::string(QUIVENAL_SOURCE_DIR) + "/data";
    const std::string picture = directory.file("legend.png");
    const auto ran = testsupport::run(
        testsupport::builtProgram("quivenal"),
        {"--headless", "--clock=" + clock, "--snapshot=" + picture, "NOCOPY"}, options);
    const Image image = testsupport::readPng(picture);
    return {image.empty() ? "(no picture)" : readLegendLine(image, LegendRow, lineLength),
            ran.exitCode, ran.err};
}

TEST(TimeZonesEndToEnd, SameInstantUnderTwoTzSettingsGivesTheSameSubSolarPoint) {
    // 2026-03-08 12:00 universal time: New York has just changed to daylight time.
    struct Case {
        const char* tz;
        const char* clock;
        const char* localTime;
    };
    const Case cases[] = {
        {"America/New_York", "2026-03-08T08:00:00", "26/03/08 08:00:00 EDT"},
        {"Asia/Kathmandu", "2026-03-08T17:45:00", "26/03/08 17:45:00 +0545"},
        {"UTC", "2026-03-08T12:00:00", "26/03/08 12:00:00 UTC"},
    };
    std::string sunText;
    for (const auto& c : cases) {
        // " Sun Lat/Long=", two numbers of 8, three spaces, the time text and a space
        const std::size_t lineLength = 14 + 16 + 3 + std::strlen(c.localTime) + 1;
        const ClockRun result = runClock(c.tz, c.clock, lineLength);
        ASSERT_EQ(result.exitCode, 0) << c.tz << ": " << result.err;
        const std::size_t at = result.legend.find("Sun Lat/Long=");
        ASSERT_NE(at, std::string::npos) << c.tz << ": " << result.legend;
        // the sun's position: 16 characters after the label; then the home time in LOCAL
        const std::string sun = result.legend.substr(at, 13 + 16);
        if (sunText.empty()) sunText = sun;
        EXPECT_EQ(sun, sunText) << c.tz;
        EXPECT_NE(result.legend.find(c.localTime), std::string::npos)
            << c.tz << ": " << result.legend;
    }
}

} // namespace

namespace {

TEST(TimeZonesEndToEnd, LocalTimesAfter2037AndInTheRepeatedHour) {
    // Each PC clock reading in its zone against the universal time it stands for: the legend
    // shows the zone's own time and name, and the sun stands where it does at that instant.
    struct Case {
        const char* tz;
        const char* clock;
        const char* universalClock;
        const char* localTime;
    };
    const Case cases[] = {
        {"Europe/London", "2039-07-01T12:00:20", "2039-07-01T11:00:20", "39/07/01 12:00:20 BST"},
        {"Australia/Sydney", "2038-07-01T12:00:00", "2038-07-01T02:00:00",
         "38/07/01 12:00:00 AEST"},
        {"America/New_York", "2040-07-04T12:00:00", "2040-07-04T16:00:00", "40/07/04 12:00:00 EDT"},
        // clocks go back: the first of the two 01:10s, still in daylight time
        {"America/New_York", "2026-11-01T01:10:00", "2026-11-01T05:10:00", "26/11/01 01:10:00 EDT"},
        {"Europe/London", "2026-10-25T01:10:00", "2026-10-25T00:10:00", "26/10/25 01:10:00 BST"},
        {"Australia/Sydney", "2026-04-05T02:10:00", "2026-04-04T15:10:00",
         "26/04/05 02:10:00 AEDT"},
    };
    for (const auto& c : cases) {
        const std::size_t lineLength = 14 + 16 + 3 + std::strlen(c.localTime) + 1;
        const ClockRun local = runClock(c.tz, c.clock, lineLength);
        ASSERT_EQ(local.exitCode, 0) << c.tz << ": " << local.err;
        EXPECT_NE(local.legend.find(c.localTime), std::string::npos)
            << c.tz << ": " << local.legend;
        const ClockRun universal = runClock("UTC", c.universalClock, 14 + 16 + 3 + 21 + 1);
        ASSERT_EQ(universal.exitCode, 0) << universal.err;
        const std::size_t localSun = local.legend.find("Sun Lat/Long=");
        const std::size_t universalSun = universal.legend.find("Sun Lat/Long=");
        ASSERT_NE(localSun, std::string::npos) << c.tz << ": " << local.legend;
        ASSERT_NE(universalSun, std::string::npos) << universal.legend;
        EXPECT_EQ(local.legend.substr(localSun, 13 + 16),
                  universal.legend.substr(universalSun, 13 + 16))
            << c.tz << " " << c.clock;
    }
}

} // namespace

namespace {

// When a zone's name gets shorter while the clock runs, every picture from then on is the one
// a fresh start draws at that moment, pixel for pixel: nothing of the longer name is left in a
// place's label, and no end of the longer line in the legend, on either page.
TEST(TimeZonesEndToEnd, AShorterZoneNameLeavesNothingOfTheLongerOne) {
    struct Case {
        const char* what;
        const char* zone;
        const char* place;
        const char* before; // two minutes before the change; the legend shows the home zone
        const char* after;
        const char* keyword;
    };
    const Case cases[] = {
        {"Cairo, EEST to EET", "Africa/Cairo", "30.05 31.25 Cairo ! *HOME", "2040-10-25T20:59:00",
         "2040-10-25T21:01:00", "FULL"},
        {"Lord Howe, +1030 to +11", "Australia/Lord_Howe", "-31.55 159.08 Lord Howe ! *HOME",
         "2040-10-06T15:29:00", "2040-10-06T15:31:00", "FULL"},
        {"one legend line", "Africa/Cairo", "30.05 31.25 Cairo ! *HOME", "2040-10-25T20:59:00",
         "2040-10-25T21:01:00", "SUN"},
        {"the new picture drawn hidden", "Africa/Cairo", "30.05 31.25 Cairo ! E*HOME",
         "2040-10-25T20:59:00", "2040-10-25T21:01:00", "HIDECH"},
    };
    for (const Case& c : cases) {
        testsupport::ClockRun moved, fresh;
        for (testsupport::ClockRun* run : {&moved, &fresh}) {
            run->dir.write("quivenal.dat", std::string("HOME\n") + c.place + "\n");
            run->dir.write("quconfig.dat", std::string("TZ HOME ") + c.zone + "\nCITY\nMARK\n");
        }
        moved.start({"--clock=" + std::string(c.before), "NOCOPY", c.keyword},
                    "passes 1\nclock +120\npasses 1\nsnap a.png\npasses 1\nsnap b.png\n"
                    "passes 1\nsnap c.png\n");
        fresh.start(
            {"--clock=" + std::string(c.after), "--snapshot=fresh.png", "NOCOPY", c.keyword});
        ASSERT_EQ(moved.result.exitCode, 0) << c.what << ": " << moved.result.err;
        ASSERT_EQ(fresh.result.exitCode, 0) << c.what << ": " << fresh.result.err;
        const Image expected = fresh.snap("fresh.png");
        ASSERT_FALSE(expected.empty()) << c.what;
        for (const char* name : {"a.png", "b.png", "c.png"}) {
            const Image picture = moved.snap(name);
            ASSERT_EQ(picture.pixels.size(), expected.pixels.size()) << c.what << ", " << name;
            long differing = 0;
            for (std::size_t i = 0; i < picture.pixels.size(); ++i)
                differing += picture.pixels[i] != expected.pixels[i];
            EXPECT_EQ(differing, 0) << c.what << ", " << name;
        }
    }
}

} // namespace
