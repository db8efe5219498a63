// The real window under a private X server: the demo program is shown 4:3, takes keys sent
// with xdotool, and a screenshot of the server's screen shows what it drew.
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

#include "support/support.h"

namespace {

using testsupport::BackgroundProcess;
using testsupport::Image;

bool exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// The bounding box of the pixels that are not black.
struct Box {
    // Edges are inclusive, so left 4 and right 6 make a width of 3; the defaults give 0 by 0.
    int left = 0, top = 0, right = -1, bottom = -1;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

// Starts from an inverted box that the first lit pixel replaces on all four sides. A wholly black
// 800 x 600 image leaves it inverted, with a width of -800.
Box litArea(const Image& image) {
    Box box{image.width, image.height, -1, -1};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.at(x, y) != 0) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

// Both ends are inclusive. A bottom past the image stops at its last row, while top must not be
// negative.
long countInRows(const Image& image, int top, int bottom, uint32_t colour) {
    long count = 0;
    for (int y = top; y <= bottom && y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) count += image.at(x, y) == colour;
    return count;
}

// Gives each test its own X server and temporary directory. The demo is a local of the test body,
// so it is destroyed before the fixture and thus before the server it draws on.
class WindowSmokeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and keeps the test body from running, so a missing tool is
        // reported as a skip, not a failure.
        for (const char* tool : {"Xvfb", "xdotool", "import"})
            if (testsupport::findOnPath(tool).empty()) GTEST_SKIP() << tool << " is not installed";
        // A display number nobody uses.
        for (int number = 140; number < 240 && !server; ++number) {
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
            // Either trace of a server, socket or lock file, rules the number out.
            if (exists(socket) || exists("/tmp/.X" + std::to_string(number) + "-lock")) continue;
            display = ":" + std::to_string(number);
            server = std::make_unique<BackgroundProcess>(
                testsupport::findOnPath("Xvfb"),
                std::vector<std::string>{display, "-screen", "0", "800x600x24", "-nolisten",
                                         "tcp"});
            // The wait lasts about 200 x 25 ms = 5 s at most and ends early if the process exits.
            // Without a socket the pointer is emptied below, which sends the outer loop on to the
            // next number.
            for (int i = 0; i < 200 && !exists(socket) && server->isRunning(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            if (!exists(socket)) server.reset();
        }
        if (!server) GTEST_SKIP() << "Xvfb would not start";
        env = {{"DISPLAY", display}, {"SDL_AUDIODRIVER", "dummy"}};
    }

    testsupport::RunResult tool(const std::string& name, const std::vector<std::string>& args) {
        testsupport::RunOptions options;
        options.env = env;
        options.unsetEnv = {"WAYLAND_DISPLAY"};
        options.directory = dir.path();
        options.timeoutSeconds = 20;
        return testsupport::run(testsupport::findOnPath(name), args, options);
    }

    Image screenshot() {
        tool("import", {"-window", "root", "screen.png"});
        return testsupport::readPng(dir.file("screen.png"));
    }

    // Takes screenshots until one passes the check (or 10 seconds go by); returns the last.
    Image screenshotWhen(const std::function<bool(const Image&)>& check) {
        Image image;
        for (int attempt = 0; attempt < 50; ++attempt) {
            image = screenshot();
            // An empty image is not handed to the check. After the last attempt the image is
            // returned even if it failed, so callers repeat their conditions as expectations.
            if (!image.empty() && check(image)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return image;
    }

    std::string display;
    std::map<std::string, std::string> env;
    std::unique_ptr<BackgroundProcess> server;
    testsupport::TempDir dir;
};

const uint32_t Blue = testsupport::defaultColour(1);
const uint32_t Yellow = testsupport::defaultColour(14);
const uint32_t LightRed = testsupport::defaultColour(12);

TEST_F(WindowSmokeTest, ShowsPassesTakesKeysAndEndsOnQ) {
    testsupport::RunOptions options;
    options.env = env;
    // With this variable set, a program that can speak Wayland could open its window outside the
    // private X server.
    options.unsetEnv = {"WAYLAND_DISPLAY"};
    options.directory = dir.path();
    BackgroundProcess demo(testsupport::builtProgram("platform_demo"),
                           {"--scale=1", "--clock=1988-06-21T12:00:30", "still"}, options);
    std::string window;
    for (int i = 0; i < 100 && window.empty() && demo.isRunning(); ++i) {
        const auto found = tool("xdotool", {"search", "--name", "PLATFORM_DEMO"});
        // xdotool prints one window id a line and the first is used; without a newline, find gives
        // npos and substr takes the whole text.
        if (found.exitCode == 0 && !found.out.empty())
            window = found.out.substr(0, found.out.find('\n'));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_FALSE(window.empty()) << demo.err();

    // The 640 x 350 screen fills a 640 x 480 window: 4:3.
    Image image =
        screenshotWhen([](const Image& i) { return testsupport::countColour(i, LightRed) > 0; });
    // The checks of the text screen reuse this box, so the window has to stay where it is.
    const Box area = litArea(image);
    EXPECT_EQ(area.width(), 640);
    EXPECT_EQ(area.height(), 480);
    EXPECT_EQ(image.at(area.left + 4, area.top + 10), Yellow);     // the bar, rows 0-19
    // 350 rows are stretched to 480, so window row 47 is screen row 47 * 350 / 480 = 34, inside
    // the bar.
    EXPECT_EQ(image.at(area.left + 100, area.top + 47), LightRed); // the clock's bar, rows 30-39
    EXPECT_EQ(image.at(area.left + 600, area.top + 400), Blue);

    // "t": the text screen asks for a name; typed keys are echoed.
    tool("xdotool", {"key", "--window", window, "t"});
    tool("xdotool", {"type", "--window", window, "--delay", "20", "Ada"});
    tool("xdotool", {"key", "--window", window, "Return"});
    // 6720 / 350 is 19.2, cut to 19, so the second text row is looked for from 19 to 38 below the
    // top.
    const int rowHeight = 480 * 14 / 350; // one text row in the window
    // Waits for the greeting in the second row, since the prompt above it is there before the name
    // has been typed.
    image = screenshotWhen([&](const Image& i) {
        return testsupport::countColour(i, LightRed) == 0 &&
               countInRows(i, area.top + rowHeight, area.top + 2 * rowHeight, Yellow) > 20;
    });
    EXPECT_EQ(testsupport::countColour(image, LightRed), 0) << "still in graphics";
    EXPECT_GT(countInRows(image, area.top, area.top + rowHeight - 1, Yellow), 20) << "no prompt";
    EXPECT_GT(countInRows(image, area.top + rowHeight, area.top + 2 * rowHeight, Yellow), 20)
        << "no greeting";
    EXPECT_EQ(countInRows(image, area.top + 4 * rowHeight, area.bottom, Yellow), 0);

    // Any key goes back to the passes; "q" ends the run normally.
    tool("xdotool", {"key", "--window", window, "space"});
    // "q" is held back until the passes are on view again: sent sooner, it could be taken as the
    // key that leaves the text screen.
    screenshotWhen([](const Image& i) { return testsupport::countColour(i, LightRed) > 0; });
    tool("xdotool", {"key", "--window", window, "q"});
    EXPECT_EQ(demo.wait(20), 0) << demo.err();
    // rfind with position 0 can match only at the start, so this is a starts-with test.
    EXPECT_EQ(demo.out().rfind("demo: done after ", 0), 0u) << demo.out();
}

} // namespace
