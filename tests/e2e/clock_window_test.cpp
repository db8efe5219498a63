// The clock in its window on a private X server, driven as a user drives it: clicks and keys
// from xdotool, what the window manager reads from xprop, what shows from screenshots.
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

#include "support/support.h"
#include "support/xserver.h"

namespace {

using testsupport::BackgroundProcess;
using testsupport::Image;

class ClockWindowTest : public testsupport::XServerTest {
  protected:
    // The clock on the bundled data at a fixed moment, in the zone UTC.
    std::string startClock(std::unique_ptr<BackgroundProcess>& clock,
                           std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "--clock=2026-06-21T12:00:00");
        return startProgram(
            clock, "quivenal", arguments,
            {{"TZ", "UTC"}, {"QUIVENAL_DATA", std::string(QUIVENAL_SOURCE_DIR) + "/data"}});
    }
};

// The share of the pixels of rows [top, bottom) that differ between two screenshots.
double differingShare(const Image& a, const Image& b, int top, int bottom) {
    long differing = 0, all = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < a.width; ++x, ++all) differing += a.at(x, y) != b.at(x, y);
    return all == 0 ? 1 : static_cast<double>(differing) / all;
}

// A click made before Z (as the one that focuses a window) is no command of the tool: Z shows
// the map on view, and Esc brings back the same map, not the next one the click would choose.
TEST_F(ClockWindowTest, AClickBeforeZoomMovesNothing) {
    std::unique_ptr<BackgroundProcess> clock;
    const std::string window = startClock(clock, {"--scale=1", "NOCOPY"});
    ASSERT_FALSE(window.empty()) << clock->err();
    const testsupport::Box area = testsupport::litArea(
        screenshotWhen([](const Image& i) { return testsupport::litArea(i).width() == 640; }));
    ASSERT_EQ(area.height(), 480) << clock->err();
    // The map above the legend, which shows the seconds, once it is drawn whole.
    const int mapTop = area.top, mapBottom = area.top + 430;
    Image before = screenshot();
    screenshotWhen([&](const Image& i) {
        const bool isDrawn = differingShare(i, before, mapTop, mapBottom) < 0.001;
        before = i;
        return isDrawn;
    });

    tool("xdotool", {"mousemove", "--window", window, "100", "100", "click", "1"});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    tool("xdotool", {"key", "--window", window, "z"});
    // Z shows the map in the tools' colours.
    const Image zooming = screenshotWhen(
        [&](const Image& i) { return differingShare(i, before, mapTop, mapBottom) > 0.2; });
    EXPECT_GT(differingShare(zooming, before, mapTop, mapBottom), 0.2) << "Z did not start";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    tool("xdotool", {"key", "--window", window, "Escape"});
    const Image after = screenshotWhen(
        [&](const Image& i) { return differingShare(i, before, mapTop, mapBottom) < 0.01; });
    EXPECT_LT(differingShare(after, before, mapTop, mapBottom), 0.01) << "another map shows";
    tool("xdotool", {"key", "--window", window, "x"});
    EXPECT_EQ(clock->wait(20), 0) << clock->err();
}

// The window manager's icon: the program's icon drawing at 32 and 64 pixels, the very pixels
// of the icon theme's PNGs of those sizes.
TEST_F(ClockWindowTest, TheWindowCarriesTheIconAt32And64Pixels) {
    std::unique_ptr<BackgroundProcess> clock;
    const std::string window = startClock(clock, {"--scale=1", "NOCOPY"});
    ASSERT_FALSE(window.empty()) << clock->err();
    const std::string out =
        tool("xprop", {"-id", window, "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON"}).out;
    std::vector<uint32_t> words;
    std::istringstream values(out.substr(std::min(out.find('='), out.size())));
    values.ignore(1);
    for (std::string value; std::getline(values, value, ',');)
        words.push_back(static_cast<uint32_t>(std::stoul(value)));
    std::size_t at = 0;
    for (const int size : {32, 64}) {
        SCOPED_TRACE(size);
        const std::string side = std::to_string(size);
        const Image png =
            testsupport::readPng(std::string(QUIVENAL_BINARY_DIR) + "/icons/hicolor/" + side + "x" +
                                     side + "/apps/quivenal.png",
                                 true);
        ASSERT_EQ(png.width, size);
        ASSERT_GE(words.size(), at + 2 + png.pixels.size()) << out.substr(0, 200);
        EXPECT_EQ(words[at], static_cast<uint32_t>(size));
        EXPECT_EQ(words[at + 1], static_cast<uint32_t>(size));
        EXPECT_TRUE(std::equal(png.pixels.begin(), png.pixels.end(), words.begin() + at + 2));
        at += 2 + png.pixels.size();
    }
    EXPECT_EQ(words.size(), at);
    tool("xdotool", {"key", "--window", window, "x"});
    EXPECT_EQ(clock->wait(20), 0) << clock->err();
}

} // namespace
