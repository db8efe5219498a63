// The clock as a new user first sees it: started in an empty directory, it finds the bundled
// world map, cities and configuration, and shows land, sea, the sunlit half and the cities.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "quivenal/palette.h"
#include "support/support.h"

using namespace quivenal;

namespace {

using testsupport::Image;
using testsupport::TempDir;

uint32_t shown(int index) {
    return testsupport::egaColour(palette[index]);
}

// The pixel of a point on the world map.
int worldX(double lonDeg) {
    return static_cast<int>(std::nearbyint((lonDeg + 180) * 640 / 360));
}
int worldY(double latDeg) {
    return static_cast<int>(std::nearbyint((90 - latDeg) * 350 / 180));
}

// The colour most pixels around a point have (a label may cross the point itself).
uint32_t areaColour(const Image& image, int x, int y) {
    std::map<uint32_t, int> counts;
    for (int py = y - 6; py <= y + 6; ++py)
        for (int px = x - 6; px <= x + 6; ++px) ++counts[image.at(px, py)];
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

struct Snapshot {
    TempDir dir;
    testsupport::RunResult result;
    Image image;

    explicit Snapshot(const std::vector<std::string>& keywords) {
        std::vector<std::string> arguments = {"--snapshot=x.png", "--clock=2026-06-21T14:00:01"};
        arguments.insert(arguments.end(), keywords.begin(), keywords.end());
        testsupport::RunOptions options;
        options.directory = dir.path();
        options.env["TZ"] = "UTC";
        options.unsetEnv = {"QUIVENAL_DATA"};
        result = testsupport::run(testsupport::builtProgram("quivenal"), arguments, options);
        image = testsupport::readPng(dir.file("x.png"));
    }
};

TEST(BundledData, AnEmptyDirectoryShowsTheWorldWithItsCitiesAndTheSunlitHalf) {
    const Snapshot run({"NOCOPY"});
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    ASSERT_EQ(run.image.width, 640);
    ASSERT_EQ(run.image.height, 350);
    // At 14:00 UTC on 21 June the Sahara has day and the middle of the Pacific night.
    EXPECT_EQ(areaColour(run.image, worldX(12), worldY(24)), shown(8 + 2)) << "land in daylight";
    EXPECT_EQ(areaColour(run.image, worldX(-140), worldY(-5)), shown(1)) << "ocean at night";
    EXPECT_EQ(areaColour(run.image, worldX(-30), worldY(-10)), shown(8 + 1)) << "ocean in daylight";
    EXPECT_EQ(areaColour(run.image, worldX(120), worldY(-25)), shown(2)) << "land at night";
    // The home place, Greenwich, marked with a yellow cross and named in yellow.
    const int x = worldX(0), y = worldY(51.48);
    for (int dx = -4; dx <= 4; ++dx)
        EXPECT_EQ(run.image.at(x + dx, y), shown(8 + 5)) << "cross at " << x + dx;
    // The world's cities: white names and markers all over the map.
    long white = 0;
    int columnsWithWhite = 0;
    for (int column = 0; column < 8; ++column) {
        long inColumn = 0;
        for (int py = 0; py < 320; ++py)
            for (int px = column * 80; px < column * 80 + 80; ++px)
                if (run.image.at(px, py) == shown(8 + 7) || run.image.at(px, py) == shown(7))
                    ++inColumn;
        white += inColumn;
        if (inColumn > 100) ++columnsWithWhite;
    }
    EXPECT_GT(white, 3000);
    EXPECT_EQ(columnsWithWhite, 8) << "cities in every eighth of the world";
}

TEST(BundledData, ARegionalMapBringsItsOwnCities) {
    // Map 10, the British Isles: Dublin is on it, and marked.
    const Snapshot run({"NOCOPY", "MAP10"});
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    ASSERT_FALSE(run.image.empty());
    const int x = static_cast<int>(std::nearbyint((-6.25 + 16) * 640 / 27));
    const int y = static_cast<int>(std::nearbyint((61 - 53.33) * 350 / 11.5));
    const uint32_t cross = run.image.at(x, y);
    EXPECT_TRUE(cross == shown(7) || cross == shown(8 + 7)) << std::hex << cross;
    EXPECT_EQ(run.image.at(x - 4, y), cross);
    EXPECT_EQ(run.image.at(x, y - 3), cross);
}

} // namespace
