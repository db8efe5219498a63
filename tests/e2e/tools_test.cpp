// The zoom and measuring tools run as a user runs them: headless, with fixture maps and place
// files, a script of keys, pointer moves and held keys, checked from snapshots.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/mapfile.h"
#include "quivenal/map_fixture.h"
#include "support/support.h"

namespace {

using testsupport::Image;
using testsupport::RunOptions;
using testsupport::RunResult;
using testsupport::TempDir;

constexpr int Columns = 640;
constexpr int Rows = 350;
constexpr int BandTopRow = 321;
constexpr int UpperTextRow = 321;
constexpr int LowerTextRow = 335;
constexpr int GlyphRows = 14;

// The palette the tools show the page in: entry k as it looks.
constexpr uint8_t ToolPalette[16] = {0x3C, 0x39, 0x02, 0x3A, 0x00, 0x3E, 0x01, 0x3F,
                                     0x00, 0x3E, 0x00, 0x3C, 0x00, 0x3E, 0x00, 0x3F};
uint32_t toolColour(int index) {
    return testsupport::egaColour(ToolPalette[index]);
}

// A map file of one colour (0..7: plane 3 clear) with its bounds.
void writeMap(const TempDir& dir, const std::string& name, uint8_t colour, const std::string& north,
              const std::string& south, const std::string& west, const std::string& east,
              const std::string& title = "", const std::string& marker = "!1") {
    std::vector<mapfixture::Bytes> planes;
    for (int p = 0; p < 4; ++p)
        planes.emplace_back(mapfile::DecodedPlaneBytes, (colour >> p & 1) ? 0xFF : 0x00);
    mapfile::MapHeader header;
    mapfile::setHeaderField(header, 1, north);
    mapfile::setHeaderField(header, 2, south);
    mapfile::setHeaderField(header, 3, west);
    mapfile::setHeaderField(header, 4, east);
    mapfile::setHeaderField(header, mapfile::MarkerField, marker);
    mapfile::setHeaderField(header, 13, title);
    mapfixture::writeMapFile(dir.file(name), planes, header);
}

// The pass that reads a tool's key takes one more command at its end, before the tool
// starts: a wait for one pass hands the script's next command to the tool's first poll.
constexpr const char* ZoomKey = "key z\npasses 1\n";
constexpr const char* MeasureKey = "key d\npasses 1\n";

struct ToolRun {
    TempDir dir;
    RunResult result;

    // Runs the clock at a fixed instant in its own directory, the data path off.
    void start(const std::string& script, const std::vector<std::string>& keywords = {}) {
        std::vector<std::string> arguments = {"--headless", "--clock=1988-06-21T12:00:00",
                                              "--script=" + dir.write("script.txt", script),
                                              "NOCOPY"};
        arguments.insert(arguments.end(), keywords.begin(), keywords.end());
        RunOptions options;
        options.directory = dir.path();
        options.env["QUIVENAL_DATA"] = "";
        result = testsupport::run(testsupport::builtProgram("quivenal"), arguments, options);
    }
    Image snap(const std::string& name) const { return testsupport::readPng(dir.file(name)); }
};

// The clock's own palette, which the picture shows in once a tool has ended.
constexpr uint8_t ClockPalette[16] = {0x04, 0x01, 0x10, 0x02, 0x00, 0x3E, 0x09, 0x3F,
                                      0x3C, 0x39, 0x02, 0x3A, 0x3F, 0x3E, 0x01, 0x3F};

std::string repeat(const std::string& line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += line;
    return text;
}

// ---- zoom

// The three maps of the worked example, each in a colour of its own that the tool's palette
// and the clock's (lit or not) tell apart.
constexpr uint8_t MapColour[4] = {0, 1, 2, 0}; // maps 1, 2, 3

void writeExampleMaps(const TempDir& dir) {
    writeMap(dir, "Map1.EGA", MapColour[1], "90", "-90", "-180", "180", "World");
    writeMap(dir, "Map2.EGA", MapColour[2], "50", "25", "-130", "-60", "America");
    writeMap(dir, "Map3.EGA", MapColour[3], "45", "35", "-80", "-70", "East");
}

// A spot no cursor comes near in these tests.
constexpr int SampleX = 100;
constexpr int SampleY = 300;

// The map on view in a snapshot taken while the zoom tool runs: 1 to 3, or 0.
int mapInTool(const Image& image) {
    if (image.empty()) return -1;
    for (int n = 1; n <= 3; ++n)
        if (image.at(SampleX, SampleY) == toolColour(MapColour[n])) return n;
    return 0;
}

// The same once the clock shows the picture again, sunlit or not.
int mapInClock(const Image& image) {
    if (image.empty()) return -1;
    const uint32_t pixel = image.at(SampleX, SampleY);
    for (int n = 1; n <= 3; ++n)
        if (pixel == testsupport::egaColour(ClockPalette[MapColour[n]]) ||
            pixel == testsupport::egaColour(ClockPalette[MapColour[n] + 8]))
            return n;
    return 0;
}

struct Spot {
    int x, y;
};

// Where the cursor stands for 40 N 75 W on each of the example maps.
constexpr Spot On1{187, 97};
constexpr Spot On2{503, 140};
constexpr Spot On3{320, 175};

// Each step presses a button for one pointer poll where the cursor stands, lets it go where
// the cursor then stands (the next spot) and shows the map in stepN.png. A press anywhere
// else would move the pointer there first.
std::string pressSteps(const std::string& button, const std::vector<Spot>& spots, int first = 1) {
    std::string text;
    for (std::size_t i = 0; i + 1 < spots.size(); ++i) {
        const auto at = [](const Spot& spot) {
            return "mouse " + std::to_string(spot.x) + " " + std::to_string(spot.y);
        };
        text += at(spots[i]) + " " + button + "\n" + at(spots[i + 1]) + "\nsnap step" +
                std::to_string(first + static_cast<int>(i)) + ".png\n";
    }
    return text;
}

// Holding Ctrl or Alt steps on every poll: one snapshot a poll, then the key is let go.
std::string holdSteps(const std::string& key, int steps) {
    std::string text = "hold " + key + " on\n";
    for (int i = 1; i < steps; ++i) text += "snap step" + std::to_string(i) + ".png\npasses 1\n";
    return text + "snap step" + std::to_string(steps) + ".png\nhold " + key + " off\n";
}

struct ZoomCase {
    const char* name;
    const char* homePlace; // the first place line: PlaceSlot 1, where the tool starts
    std::string steps;
    std::vector<int> maps; // on view after each step
    std::vector<std::string> keywords = {};
};

TEST(Zoom, StepsThroughTheMapsThatHoldThePoint) {
    // From map 2's cursor at 40 N 75 W (503, 140) to the pixel of 30 N 100 W (274, 280).
    const std::string toThirtyNorth = repeat("key 4\n", 28) + repeat("key Left\n", 5) +
                                      repeat("key 2\n", 17) + repeat("key Down\n", 4);
    const ZoomCase cases[] = {
        {"left button", "40 -75 Home", pressSteps("left", {On1, On2, On3, On1, On2}), {2, 3, 1, 2}},
        {"right button",
         "40 -75 Home",
         pressSteps("right", {On1, On3, On2, On1, On3}),
         {3, 2, 1, 3}},
        {"both buttons go forward",
         "40 -75 Home",
         pressSteps("left right", {On1, On2, On3}),
         {2, 3}},
        {"Ctrl held", "40 -75 Home", holdSteps("ctrl", 4), {2, 3, 1, 2}},
        {"Alt held", "40 -75 Home", holdSteps("alt", 4), {3, 2, 1, 3}},
        {"covered by map 1 only",
         "0 10 Home",
         pressSteps("left", {{338, 175}, {338, 175}, {338, 175}}) +
             pressSteps("right", {{338, 175}, {338, 175}}, 3),
         {1, 1, 1}},
        // 70 W lies on map 3's east bound, while every pixel of the world map near it lies
        // east of it: only the point itself, kept through each press, leads to map 3.
        {"the point is kept exactly",
         "40 -70 Home",
         pressSteps("left", {{196, 97}, {549, 140}, {638, 175}, {196, 97}, {549, 140}}),
         {2, 3, 1, 2}},
        // The tool draws each map in view, also when the clock hides its changes.
        {"with HIDECH", "40 -75 Home", pressSteps("left", {On1, On2, On3}), {2, 3}, {"HIDECH"}},
        // Moved away from 40 N 75 W on map 2, the pointer chooses a point map 3 lacks.
        {"a moved pointer chooses anew",
         "40 -75 Home",
         pressSteps("left", {On1, On2}) + toThirtyNorth + "snap step2.png\n" +
             pressSteps("left", {{274, 280}, {142, 117}, {274, 280}}, 3),
         {2, 2, 1, 2}},
        // A press away from the cursor moves the pointer there first: 30 N 100 W, which map 3
        // lacks.
        {"a press elsewhere moves the pointer",
         "40 -75 Home",
         pressSteps("left", {{142, 117}, {274, 280}, {142, 117}}),
         {2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ToolRun run;
        writeExampleMaps(run.dir);
        run.dir.write("quivenal.dat", std::string(c.homePlace) + "\n");
        // Pressing Esc in the tool ends only the tool; the clock then shows the chosen map.
        run.start(std::string(ZoomKey) + c.steps + "key Esc\nsnap after.png\n", c.keywords);
        ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
        std::vector<int> maps;
        for (std::size_t i = 1; i <= c.maps.size(); ++i)
            maps.push_back(mapInTool(run.snap("step" + std::to_string(i) + ".png")));
        EXPECT_EQ(maps, c.maps);
        EXPECT_EQ(mapInClock(run.snap("after.png")), c.maps.back());
    }
}

TEST(Zoom, OnlyNumberedMapsWithAReadableHeaderAreListed) {
    ToolRun run;
    writeExampleMaps(run.dir);
    // As wide as the world: listed, any of them would come first.
    writeMap(run.dir, "MAPX.EGA", 4, "90", "-90", "-180", "180");
    writeMap(run.dir, "MAP0.EGA", 4, "90", "-90", "-180", "180");
    // Its number gives the name map4.EGA, which is not there.
    writeMap(run.dir, "MAP04.EGA", 4, "90", "-90", "-180", "180");
    run.dir.write("quivenal.dat", "40 -75 Home\n");
    run.start(std::string(ZoomKey) + pressSteps("left", {On1, On2, On3, On1, On2}) +
              "key Esc\nsnap after.png\n");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    std::vector<int> maps;
    for (int i = 1; i <= 4; ++i)
        maps.push_back(mapInTool(run.snap("step" + std::to_string(i) + ".png")));
    EXPECT_EQ(maps, (std::vector<int>{2, 3, 1, 2}));
    // The file that could not be read leaves nothing behind: the clock goes on on map 2.
    EXPECT_EQ(mapInClock(run.snap("after.png")), 2);
}

TEST(Zoom, WithoutAnyMapFileAPressKeepsThePicture) {
    ToolRun run;
    run.dir.write("quivenal.dat", "40 -75 Home\n");
    run.start(std::string(ZoomKey) + "snap before.png\n" + pressSteps("left", {On1, On1}) +
              pressSteps("right", {On1, On1}, 2) + "key Esc\nsnap after.png\n");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    const Image before = run.snap("before.png");
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(before.at(SampleX, SampleY), toolColour(1)); // all ocean
    // Nothing changes but the cursor's blink.
    const auto isOffCursor = [](int x, int y) {
        return std::abs(x - 187) > 8 || std::abs(y - 97) > 8;
    };
    for (const char* name : {"step1.png", "step2.png"}) {
        const Image image = run.snap(name);
        ASSERT_FALSE(image.empty()) << name;
        long changed = 0;
        for (int y = 0; y < Rows; ++y)
            for (int x = 0; x < Columns; ++x)
                if (isOffCursor(x, y) && image.at(x, y) != before.at(x, y)) ++changed;
        EXPECT_EQ(changed, 0) << name;
    }
}

TEST(Zoom, AMapAcrossTheDateLineHoldsPointsWestOfIt) {
    ToolRun run;
    writeMap(run.dir, "Map1.EGA", MapColour[1], "90", "-90", "-180", "180");
    writeMap(run.dir, "Map2.EGA", MapColour[2], "60", "-60", "120", "250");
    run.dir.write("quivenal.dat", "10 -170 Home\n");
    run.start(std::string(ZoomKey) + pressSteps("left", {{18, 156}, {345, 146}, {18, 156}}) +
              "key Esc\n");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_EQ(mapInTool(run.snap("step1.png")), 2);
    EXPECT_EQ(mapInTool(run.snap("step2.png")), 1);
    // On map 2, 170 W is 190 E: the cursor stands at x = 70 / 130 x 640, y = 50 / 120 x 350.
    const Image onMap2 = run.snap("step1.png");
    const int x = 345, y = 146;
    EXPECT_EQ(onMap2.at(x, y), toolColour(MapColour[2])); // the open centre
    EXPECT_NE(onMap2.at(x - 1, y), toolColour(MapColour[2]));
    EXPECT_NE(onMap2.at(x + 1, y), toolColour(MapColour[2]));
}

// True when the cross-hair stands with its hot spot at (x, y): its bars cover the pixels
// beside the open centre.
bool isCursorAt(const Image& image, int x, int y) {
    const auto isCursorColour = [&](int px, int py) {
        return image.at(px, py) == toolColour(0) || image.at(px, py) == toolColour(15);
    };
    return isCursorColour(x - 1, y) && isCursorColour(x + 1, y) && isCursorColour(x, y - 2) &&
           isCursorColour(x, y + 2) && !isCursorColour(x, y);
}

TEST(Zoom, APointWestOfTheMapIsKeptThoughTheCursorStopsAtTheEdge) {
    ToolRun run;
    writeExampleMaps(run.dir);
    // On map 2 the place at 150 W lies west of the map: its pixel is column 0, where the
    // cursor cannot stand, so it stands in column 1.
    run.dir.write("quivenal.dat", "40 -150 Home\n");
    run.start(std::string(ZoomKey) + "snap start.png\n" + pressSteps("left", {{1, 140}, {53, 97}}) +
                  "key Esc\n",
              {"MAP2"});
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_TRUE(isCursorAt(run.snap("start.png"), 1, 140));
    // A press there keeps 40 N 150 W: map 1 comes next, with the cursor on that point.
    const Image world = run.snap("step1.png");
    EXPECT_EQ(mapInTool(world), 1);
    EXPECT_TRUE(isCursorAt(world, 53, 97));
}

TEST(Zoom, AMapWithItsOwnColoursLeavesTheClocksPaletteToTheMapsAfterIt) {
    ToolRun run;
    // Colour 0 looks different in the clock's palette and in the standard palette an "!N"
    // map is shown in, lit or not.
    writeMap(run.dir, "Map1.EGA", 0, "90", "-90", "-180", "180");
    writeMap(run.dir, "Map2.EGA", 2, "50", "25", "-130", "-60", "", "!N");
    run.dir.write("quivenal.dat", "40 -75 Home\n");
    // Zoom into map 2 and leave the tool there, then zoom back out to map 1.
    run.start(std::string(ZoomKey) + pressSteps("left", {On1, On2}) + "key Esc\nsnap own.png\n" +
              ZoomKey + pressSteps("left", {On2, On1}, 2) + "key Esc\nsnap after.png\n");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    const uint32_t standardColour2 = testsupport::egaColour(0x02);
    EXPECT_EQ(run.snap("own.png").at(SampleX, SampleY), standardColour2);
    const uint32_t pixel = run.snap("after.png").at(SampleX, SampleY);
    EXPECT_TRUE(pixel == testsupport::egaColour(ClockPalette[0]) ||
                pixel == testsupport::egaColour(ClockPalette[8]))
        << std::hex << pixel;
}

// ---- measure

std::vector<uint8_t> romFont() {
    std::ifstream file(std::string(QUIVENAL_SOURCE_DIR) + "/data/14x9.fon", std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The band behind the read-out: colour 12, black in the tool's palette.
const uint32_t BandColour = toolColour(12);

// Reads length characters of the 8 x 14 font drawn from (x, y) on the band, whatever their
// colours; a cell that matches no glyph reads as "?".
std::string readBandText(const Image& image, int x, int y, int length) {
    static const std::vector<uint8_t> font = romFont();
    std::string text;
    for (int cell = 0; cell < length; ++cell) {
        uint8_t rows[GlyphRows];
        for (int r = 0; r < GlyphRows; ++r) {
            rows[r] = 0;
            for (int c = 0; c < 8; ++c)
                if (image.at(x + 8 * cell + c, y + r) != BandColour)
                    rows[r] |= static_cast<uint8_t>(0x80 >> c);
        }
        char found = '?';
        for (int code = 32; code < 128 && found == '?'; ++code)
            if (std::equal(rows, rows + GlyphRows, font.begin() + code * GlyphRows))
                found = static_cast<char>(code);
        text += found;
    }
    return text;
}

// The colour of a cell's text (the band colour when the cell is blank).
uint32_t cellColour(const Image& image, int x, int y) {
    for (int r = 0; r < GlyphRows; ++r)
        for (int c = 0; c < 8; ++c)
            if (image.at(x + c, y + r) != BandColour) return image.at(x + c, y + r);
    return BandColour;
}

constexpr int ReadoutLength = 25; // "k: " and two angles, or a pair's figures

int readoutColumn(int n) {
    return 12 + 210 * (n - 1);
}

// A pointer at rest for more than three timer ticks: the read-out is drawn on that poll.
constexpr const char* Rest = "ticks 5\npasses 1\n";

struct MeasureCase {
    const char* name;
    const char* places;
    std::string moves; // of the pointer, from point 3
    std::string points[3];
    std::string pairs[3]; // 1-2, 1-3, 2-3; "" when not checked
};

TEST(Measure, ReadOutOfPositionsAndDistances) {
    const MeasureCase cases[] = {
        {"a quarter of the equator",
         "0 0 One\n0 90 Two\n10 10 Three\n",
         "key Home\n",
         {"1:    0 00 00N   0 00 00E", "2:    0 00 00N  90 00 00E", "3:   90 00 00N 180 00 00W"},
         {"1-2: 9999.7 km/ 6214.1 mi", "1-3: 9999.7 km/ 6214.1 mi", "2-3: 9999.7 km/ 6214.1 mi"}},
        {"London to New York",
         "51.5 -0.1 London\n40.7 -74.0 New York\n10 10 Three\n",
         "",
         {"1:   51 30 00N   0 06 00W", "2:   40 42 00N  74 00 00W", ""},
         {"1-2: 5568.4 km/ 3460.4 mi", "", ""}},
        {"antipodes",
         "45 10 One\n-45 -170 Two\n10 10 Three\n",
         "",
         {"1:   45 00 00N  10 00 00E", "2:   45 00 00S 170 00 00W", ""},
         {"1-2:19999.4 km/12428.1 mi", "", ""}},
        // At rest on the band at (64, 336) the read-out is drawn under the cursor; the
        // cursor then moves off the band without a rest, uncovering that read-out.
        {"drawn under the cursor",
         "0 0 One\n0 90 Two\n10 10 Three\n",
         "key Home\n" + repeat("key 6\n", 8) + repeat("key 2\n", 42) + Rest + repeat("key 8\n", 4),
         {"1:    0 00 00N   0 00 00E", "2:    0 00 00N  90 00 00E", "3:   66 20 34S 144 00 00W"},
         {"1-2: 9999.7 km/ 6214.1 mi", "", ""}},
        // The mouse moves the pointer to (300, 150): 90 - 150 x 180 / 350 and
        // 300 x 0.5625 - 180.
        {"moved by the mouse",
         "0 0 One\n0 90 Two\n10 10 Three\n",
         "mouse 300 150\n",
         {"", "", "3:   12 51 25N  11 15 00W"},
         {"", "", ""}},
        // Angles are wrapped to -180..180 first; zero counts as north and east.
        {"wrapped and southern angles",
         "-0.5 190 One\n0 0 Two\n10 10 Three\n",
         "",
         {"1:    0 30 00S 170 00 00W", "2:    0 00 00N   0 00 00E", ""},
         {"", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ToolRun run;
        writeMap(run.dir, "Map1.EGA", 2, "90", "-90", "-180", "180");
        run.dir.write("quivenal.dat", c.places);
        run.start(std::string(MeasureKey) + c.moves + Rest + "snap readout.png\nkey Esc\n");
        ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
        const Image image = run.snap("readout.png");
        ASSERT_FALSE(image.empty());
        for (int k = 1; k <= 3; ++k) {
            const int column = readoutColumn(k);
            if (!c.points[k - 1].empty()) {
                EXPECT_EQ(readBandText(image, column, LowerTextRow, ReadoutLength),
                          c.points[k - 1]);
            }
            // Points 1, 2 and 3 in colours 11, 13 and 15.
            EXPECT_EQ(cellColour(image, column, LowerTextRow), toolColour(2 * k + 9)) << k;
        }
        const int pairs[3][2] = {{1, 2}, {1, 3}, {2, 3}};
        for (int n = 0; n < 3; ++n) {
            const auto [i, j] = pairs[n];
            const int column = readoutColumn(i + j - 2);
            if (!c.pairs[n].empty()) {
                EXPECT_EQ(readBandText(image, column, UpperTextRow, ReadoutLength), c.pairs[n]);
            }
            // "i-j:" with j in point j's colour, the rest in point i's.
            EXPECT_EQ(cellColour(image, column, UpperTextRow), toolColour(2 * i + 9)) << i << j;
            EXPECT_EQ(cellColour(image, column + 16, UpperTextRow), toolColour(2 * j + 9))
                << i << j;
            EXPECT_EQ(cellColour(image, column + 24, UpperTextRow), toolColour(2 * i + 9))
                << i << j;
        }
    }
}

bool isBandBlank(const Image& image) {
    for (int y = BandTopRow; y <= Rows - 3; ++y)
        for (int x = 1; x < Columns - 1; ++x)
            if (image.at(x, y) != BandColour) return false;
    return true;
}

TEST(Measure, NoReadOutWhileThePointerMovesAndARedrawWhileItRests) {
    ToolRun run;
    writeMap(run.dir, "Map1.EGA", 2, "90", "-90", "-180", "180");
    run.dir.write("quivenal.dat", "0 0 One\n0 90 Two\n30 -90 Three\n");
    // Time passes on every poll, but the pointer moves on every one.
    run.start(std::string(MeasureKey) + "snap start.png\n" + repeat("ticks 5\nkey Right\n", 8) +
              "snap moving.png\n" + Rest + "snap rest.png\n" + Rest + "key 2\n" + Rest +
              "snap again.png\nkey Esc\n");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    const Image start = run.snap("start.png");
    const Image moving = run.snap("moving.png");
    ASSERT_FALSE(start.empty());
    ASSERT_FALSE(moving.empty());
    EXPECT_TRUE(isBandBlank(start));
    EXPECT_TRUE(isBandBlank(moving));
    // Point 3 from the pointer's pixel (168, 117): 90 - 117 x 180 / 350 and 168 x 0.5625 - 180.
    EXPECT_EQ(readBandText(run.snap("rest.png"), readoutColumn(3), LowerTextRow, ReadoutLength),
              "3:   29 49 42N  85 30 00W");
    // 8 pixels further south, at rest again: drawn anew.
    EXPECT_EQ(readBandText(run.snap("again.png"), readoutColumn(3), LowerTextRow, ReadoutLength),
              "3:   25 42 51N  85 30 00W");
}

TEST(Measure, WithAMouseEachPollIsATickAndTheFourthAtRestDrawsTheReadOut) {
    ToolRun run;
    writeMap(run.dir, "Map1.EGA", 2, "90", "-90", "-180", "180");
    run.dir.write("quivenal.dat", "0 0 One\n0 90 Two\n30 -90 Three\n");
    // A mouse is there, so every poll waits for the next tick. After the last move, the
    // polls at rest count one tick each; the snapshot on the fourth is taken before it draws.
    run.start(std::string(MeasureKey) + "mouse 160 117\n" + repeat("key Right\n", 4) +
              repeat("passes 1\n", 3) + "snap three.png\npasses 1\nsnap four.png\nkey Esc\n");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    const Image three = run.snap("three.png");
    ASSERT_FALSE(three.empty());
    EXPECT_TRUE(isBandBlank(three));
    EXPECT_EQ(readBandText(run.snap("four.png"), readoutColumn(3), LowerTextRow, ReadoutLength),
              "3:   29 49 42N  87 45 00W");
}

struct MarkerCase {
    const char* name;
    const char* places;
    std::string moves;
    int marker1X, marker1Y, marker2X, marker2Y;
    int cursorX, cursorY;  // where the pointer rests at the end
    std::string points[2]; // the read-out of points 1 and 2
};

TEST(Measure, MovingPointsLeavesOnlyTheirMarkersOnTheMap) {
    const MarkerCase cases[] = {
        // From point 3 at (160, 117), Ctrl held drags point 1 ten pixels east, Alt held sets
        // point 2 four pixels on; then the pointer moves away and rests.
        {"dragged",
         "0 0 One\n0 90 Two\n30 -90 Three\n",
         "hold ctrl on\n" + repeat("key Right\n", 10) + "hold ctrl off\n" +
             repeat("key Right\n", 4) + "hold alt on\nhold alt off\n" + repeat("key 2\n", 4),
         170,
         117,
         174,
         117,
         174,
         149,
         // Pixel row 117 is 90 - 117 x 180 / 350 degrees, columns 170 and 174 are
         // 170 x 0.5625 - 180 and 174 x 0.5625 - 180.
         {"1:   29 49 42N  84 22 30W", "2:   29 49 42N  82 07 30W"}},
        // Point 1's marker at (320, 175), drawn on the first poll, comes under the cursor
        // as it moves from (347, 175) to (331, 175) and point 1 is set there; the marker's
        // old pixel must stay restored once the cursor moves on.
        {"set beside its old place",
         "0 0 One\n0 90 Two\n0 15.1875 Three\n",
         "passes 1\nkey 4\nkey 4\nhold ctrl on\nhold ctrl off\n" + repeat("key 2\n", 4),
         331,
         175,
         480,
         175,
         331,
         207,
         {"", "2:    0 00 00N  90 00 00E"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ToolRun run;
        writeMap(run.dir, "Map1.EGA", 2, "90", "-90", "-180", "180");
        run.dir.write("quivenal.dat", c.places);
        run.start(std::string(MeasureKey) + c.moves + Rest +
                  "snap points.png\nkey Esc\nsnap after.png\n");
        ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
        const Image image = run.snap("points.png");
        ASSERT_FALSE(image.empty());
        const auto isUnderCursor = [&c](int x, int y) {
            return std::abs(y - c.cursorY) <= 8 && std::abs(x - c.cursorX) <= 16;
        };
        long strayPixels = 0;
        for (int y = 1; y < BandTopRow; ++y)
            for (int x = 1; x < Columns - 1; ++x) {
                if (isUnderCursor(x, y)) continue;
                const uint32_t pixel = image.at(x, y);
                // The markers blink: point 1 in colours 11 and 10, point 2 in 13 and 12.
                if (x == c.marker1X && y == c.marker1Y) {
                    EXPECT_TRUE(pixel == toolColour(11) || pixel == toolColour(10)) << "point 1";
                } else if (x == c.marker2X && y == c.marker2Y) {
                    EXPECT_TRUE(pixel == toolColour(13) || pixel == toolColour(12)) << "point 2";
                } else if (pixel != toolColour(2)) {
                    if (++strayPixels <= 5) ADD_FAILURE() << "stray pixel at " << x << ", " << y;
                }
            }
        EXPECT_EQ(strayPixels, 0);
        for (int k = 1; k <= 2; ++k)
            if (!c.points[k - 1].empty()) {
                EXPECT_EQ(readBandText(image, readoutColumn(k), LowerTextRow, ReadoutLength),
                          c.points[k - 1]);
            }
        // The tool leaves the picture as it was: no marker.
        const Image after = run.snap("after.png");
        ASSERT_FALSE(after.empty());
        EXPECT_NE(after.at(c.marker1X, c.marker1Y), toolColour(11));
        EXPECT_NE(after.at(c.marker2X, c.marker2Y), toolColour(13));
    }
}

} // namespace
