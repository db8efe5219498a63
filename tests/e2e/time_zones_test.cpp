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
