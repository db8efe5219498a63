// Pictures at any size and wallpapers that keep up, made as a user makes them: the clock run
// with --snapshot, --size, --fill and --every, checked from the PNG files it leaves.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "quivenal/palette.h"
#include "support/support.h"

using namespace quivenal;

namespace {

using testsupport::Image;
using testsupport::RunOptions;
using testsupport::TempDir;

constexpr int ScreenWidth = 640;
constexpr int ScreenHeight = 350;
const std::string Clock = "--clock=1988-06-21T12:00:00";

RunOptions inDirectory(const TempDir& dir) {
    RunOptions options;
    options.directory = dir.path();
    options.env["QUIVENAL_DATA"] = std::string(QUIVENAL_SOURCE_DIR) + "/data";
    options.env["TZ"] = "UTC";
    return options;
}

testsupport::RunResult runClock(const TempDir& dir, const std::vector<std::string>& options) {
    std::vector<std::string> arguments = {Clock};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back("NOCOPY");
    return testsupport::run(testsupport::builtProgram("quivenal"), arguments, inDirectory(dir));
}

int channel(uint32_t colour, int shift) {
    return static_cast<int>(colour >> shift & 0xFF);
}

// Where the picture must lie in a width x height target, and which screen rows it shows.
struct Area {
    int x = 0, y = 0, width = 0, height = 0;
    int cutRows = 0;    // cut from the top of the map and as many from its bottom
    int legendRows = 0; // kept whole below what is left of the map
    int shownRows() const { return ScreenHeight - 2 * cutRows; }
    int screenRow(int shown) const {
        return shown < ScreenHeight - legendRows - 2 * cutRows ? shown + cutRows
                                                               : shown + 2 * cutRows;
    }
};

// The screen is aspectWidth:aspectHeight: 4:3, or 640:350 with square pixels.
Area expectedArea(int width, int height, bool isFill, int aspectWidth, int aspectHeight,
                  int legendRows) {
    // The sizes of that shape that fit (letterbox) or cover (fill) the target, centred.
    const bool isWide = long(width) * aspectHeight > long(height) * aspectWidth;
    Area area{};
    if (isWide && isFill && legendRows > 0) {
        // As wide as the target: whole rows of the map go, as many from its top as from its
        // bottom, while what is left still covers the target; the part of a row over goes at
        // the top, so that the legend shows whole at the foot.
        area.legendRows = legendRows;
        area.width = width;
        const double rowHeight = double(width) * aspectHeight / aspectWidth / ScreenHeight;
        while ((ScreenHeight - 2 * (area.cutRows + 1)) * rowHeight >= height) ++area.cutRows;
        area.height = static_cast<int>(std::ceil(area.shownRows() * rowHeight - 1e-9));
        area.y = height - area.height;
        return area;
    }
    if (isWide != isFill) {
        area.height = height;
        area.width =
            static_cast<int>(isFill ? std::ceil(double(height) * aspectWidth / aspectHeight)
                                    : long(height) * aspectWidth / aspectHeight);
    } else {
        area.width = width;
        area.height =
            static_cast<int>(isFill ? std::ceil(double(width) * aspectHeight / aspectWidth)
                                    : long(width) * aspectHeight / aspectWidth);
    }
    area.x = (width - area.width) / 2;
    area.y = (height - area.height) / 2;
    return area;
}

// Where a target pixel's span [first, first + 1) falls among screen pixels: inside one
// (cover 1) or across the edge after screen pixel `index` (cover: its share).
struct Footprint {
    int index;
    double cover;
};

Footprint footprint(int position, int areaSide, int screenSide) {
    const double from = static_cast<double>(position) * screenSide / areaSide;
    const double to = static_cast<double>(position + 1) * screenSide / areaSide;
    const int index = static_cast<int>(std::floor(from));
    const double edge = index + 1;
    if (to <= edge + 1e-9) return {index, 1};
    return {index, (edge - from) / (to - from)};
}

// Checks a scaled picture against the screen: black around the area; each target pixel that
// lies inside one screen pixel has its colour exactly; one that lies across an edge in one
// direction (and inside a pixel in the other) is the two colours mixed by their shares, to
// within 30% of their difference. Nearest-neighbour scaling fails the last, smoothing the
// second. Returns the first few faults.
std::string compareWithScreen(const Image& screen, const Image& picture, const Area& area) {
    std::string faults;
    int faultCount = 0;
    const auto fault = [&](int x, int y, const std::string& what) {
        if (++faultCount <= 5)
            faults += "(" + std::to_string(x) + "," + std::to_string(y) + ") " + what + "; ";
    };
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const int areaX = x - area.x, areaY = y - area.y;
            const uint32_t shown = picture.at(x, y);
            if (areaX < 0 || areaY < 0 || areaX >= area.width || areaY >= area.height) {
                if (shown != 0) fault(x, y, "not black outside the picture");
                continue;
            }
            const Footprint across = footprint(areaX, area.width, ScreenWidth);
            const Footprint down = footprint(areaY, area.height, area.shownRows());
            const int row = area.screenRow(down.index);
            if (across.cover == 1 && down.cover == 1) {
                if (shown != screen.at(across.index, row)) fault(x, y, "not exact");
                continue;
            }
            if (across.cover != 1 && down.cover != 1) continue; // a corner of four
            const bool isAcross = across.cover != 1;
            const uint32_t first = screen.at(across.index, row);
            const uint32_t second = isAcross
                                        ? screen.at(across.index + 1, row)
                                        : screen.at(across.index, area.screenRow(down.index + 1));
            const double share = isAcross ? across.cover : down.cover;
            for (int shift : {0, 8, 16}) {
                const int a = channel(first, shift), b = channel(second, shift);
                const double mixed = share * a + (1 - share) * b;
                if (std::fabs(channel(shown, shift) - mixed) > 0.3 * std::abs(a - b) + 2) {
                    fault(x, y, "not mixed by cover " + std::to_string(share));
                    break;
                }
            }
        }
    if (faultCount > 5) faults += std::to_string(faultCount) + " faults in all";
    return faults;
}

// With square pixels at 1920 x 1080 the screen is three times itself, whole, on thin bands;
// a fill of a wide screen cuts rows of the map and keeps the legend's 29 rows whole.
TEST(Wallpaper, PicturesAtAnySizeShowEveryScreenPixelSharpAndEven) {
    struct Case {
        int width, height;
        bool isFill;
        bool isSquare;
        bool hasLegend = true;
    };
    const Case cases[] = {
        {1920, 1080, false, false}, {1920, 1080, true, false}, {1366, 768, false, false},
        {1024, 768, false, false},  {800, 600, false, false},  {1000, 1500, false, false},
        {1000, 1500, true, false},  {2560, 1440, true, false}, {1920, 1080, true, false, false},
        {1920, 1080, false, true},  {1920, 1080, true, true},  {2560, 1080, true, true},
        {1000, 1500, true, true},
    };
    TempDir dir;
    for (const bool hasLegend : {true, false}) {
        const std::string legend = hasLegend ? "FULL" : "NONE";
        ASSERT_EQ(runClock(dir, {"--snapshot=" + legend + ".png", legend}).exitCode, 0);
    }
    for (const Case& c : cases) {
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        SCOPED_TRACE(size + (c.isFill ? " fill" : "") + (c.isSquare ? " square" : "") +
                     (c.hasLegend ? "" : " NONE"));
        std::vector<std::string> options = {"--snapshot=sized.png", "--size=" + size};
        if (c.isFill) options.push_back("--fill");
        if (c.isSquare) options.push_back("--aspect=square");
        options.push_back(c.hasLegend ? "FULL" : "NONE");
        const auto ran = runClock(dir, options);
        ASSERT_EQ(ran.exitCode, 0) << ran.err;
        const Image screen = testsupport::readPng(dir.file(c.hasLegend ? "FULL.png" : "NONE.png"));
        ASSERT_EQ(screen.width, ScreenWidth);
        const Image picture = testsupport::readPng(dir.file("sized.png"));
        ASSERT_EQ(picture.width, c.width);
        ASSERT_EQ(picture.height, c.height);
        const Area area =
            expectedArea(c.width, c.height, c.isFill, c.isSquare ? ScreenWidth : 4,
                         c.isSquare ? ScreenHeight : 3, c.hasLegend ? ScreenHeight - 321 : 0);
        EXPECT_EQ(compareWithScreen(screen, picture, area), "");
    }
}

// The scaled map has thousands of mixed colours; the screen as it is keeps its palette.
TEST(Wallpaper, ScaledPicturesAreTruecolourAndTheScreenAPalette) {
    TempDir dir;
    ASSERT_EQ(runClock(dir, {"--snapshot=screen.png"}).exitCode, 0);
    ASSERT_EQ(runClock(dir, {"--snapshot=sized.PNG", "--size=1920x1080"}).exitCode, 0);
    // The colour type is byte 25 of a PNG file: 3 palette, 2 truecolour.
    EXPECT_EQ(dir.read("screen.png").at(25), 3);
    EXPECT_EQ(dir.read("sized.PNG").at(25), 2);
}

TEST(Wallpaper, BadSizesNamesAndIntervalsAreRefusedBeforeAnythingIsWritten) {
    struct Case {
        std::vector<std::string> options;
        std::string message;
    };
    const Case cases[] = {
        {{"--snapshot=x.png", "--size=0x100"}, "--size needs"},
        {{"--snapshot=x.png", "--size=100x0"}, "--size needs"},
        {{"--snapshot=x.png", "--size=-640x480"}, "--size needs"},
        {{"--snapshot=x.png", "--size=16385x100"}, "--size needs"},
        {{"--snapshot=x.png", "--size=100x16385"}, "--size needs"},
        {{"--snapshot=x.png", "--size=wide"}, "--size needs"},
        {{"--snapshot=x.png", "--size=1920x"}, "--size needs"},
        {{"--snapshot=x.png", "--size=1920.5x1080"}, "--size needs"},
        {{"--snapshot=x.png", "--fill"}, "--fill needs"},
        {{"--snapshot=x.jpg"}, "--snapshot needs a file name that ends in .png"},
        {{"--snapshot=x.png.txt"}, "--snapshot needs a file name that ends in .png"},
        {{"--snapshot=x.png", "--every=0"}, "--every needs"},
        {{"--snapshot=x.png", "--every=-5"}, "--every needs"},
        {{"--snapshot=x.png", "--every=0.5"}, "--every needs"},
        {{"--snapshot=x.png", "--every=often"}, "--every needs"},
        {{"--every=60"}, "--every needs --snapshot"},
        {{"--snapshot=no/such/folder/x.png", "--every=60"}, "cannot write in no/such/folder"},
        {{"--snapshot=folder.png", "--every=60"}, "folder.png is not a regular file"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        ::mkdir(dir.file("folder.png").c_str(), 0755);
        const auto ran = runClock(dir, c.options);
        const std::string shown = c.options.back();
        EXPECT_EQ(ran.exitCode, 2) << shown;
        EXPECT_NE(ran.err.find(c.message), std::string::npos) << shown << ": " << ran.err;
        EXPECT_EQ(dir.list(), std::vector<std::string>{"folder.png"}) << shown;
    }
}

// The time of day in the legend's bottom line, which ends "YY/MM/DD HH:MM:SS UTC" here.
std::string legendTime(const Image& image) {
    constexpr std::size_t Length = 14 + 16 + 3 + 21 + 1;
    const int x = static_cast<int>(std::nearbyint((639.0 - 8.0 * Length) / 2));
    const std::string line = testsupport::readText(
        image, x, 335, testsupport::egaColour(palette[12]), testsupport::egaColour(palette[4]));
    const std::size_t zone = line.rfind(" UTC");
    return zone == std::string::npos || zone < 8 ? "(no time in '" + line + "')"
                                                 : line.substr(zone - 8, 8);
}

long cpuTicksOf(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t end = text.rfind(')');
    if (end == std::string::npos) return -1;
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) user = std::stol(field);
        if (i == 15) system = std::stol(field);
    }
    return user + system;
}

// Watches the wallpaper for a few seconds: every read finds a whole picture, the picture is
// replaced and its clock runs; a stop signal ends the run with code 0 and leaves one file.
TEST(Wallpaper, EverySecondThePictureIsReplacedWholeUntilASignalStopsIt) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        TempDir dir;
        testsupport::BackgroundProcess clock(
            testsupport::builtProgram("quivenal"),
            {Clock, "--snapshot=" + dir.file("wall.png"), "--every=1", "NOCOPY"}, inDirectory(dir));
        std::vector<std::string> times;
        ino_t lastFile = 0;
        int replacements = 0, reads = 0;
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(3500)) {
            struct stat info {};
            if (::stat(dir.file("wall.png").c_str(), &info) == 0) {
                const Image image = testsupport::readPng(dir.file("wall.png"));
                ++reads;
                ASSERT_EQ(image.width, ScreenWidth) << "a picture read whole, read " << reads;
                if (info.st_ino != lastFile) {
                    ++replacements;
                    lastFile = info.st_ino;
                    const std::string time = legendTime(image);
                    if (times.empty() || times.back() != time) times.push_back(time);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(clock.isRunning()) << clock.err();
        // Resting between pictures: far less than a core's worth of processor time.
        const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
        EXPECT_LT(cpuTicksOf(clock.pid()), ticksPerSecond * 3 / 2);
        ::kill(clock.pid(), signal);
        EXPECT_EQ(clock.wait(10), 0) << clock.err();
        EXPECT_GE(replacements, 3);
        ASSERT_GE(times.size(), 3u);
        EXPECT_EQ(times.front(), "12:00:00");
        EXPECT_NE(times[1], times[0]);
        EXPECT_EQ(testsupport::readPng(dir.file("wall.png")).width, ScreenWidth);
        EXPECT_EQ(dir.list(), std::vector<std::string>{"wall.png"});
        EXPECT_EQ(clock.err(), "");
    }
}

} // namespace
