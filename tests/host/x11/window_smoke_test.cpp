// The real window under a private X server: the demo program is shown 4:3, takes keys sent
// with xdotool, and a screenshot of the server's screen shows what it drew.
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>
#include <xcb/xcb.h>

#include "support/support.h"
#include "support/xserver.h"

namespace {

using testsupport::BackgroundProcess;
using testsupport::Image;

using testsupport::Box;
using testsupport::litArea;

long countInRows(const Image& image, int top, int bottom, uint32_t colour) {
    long count = 0;
    for (int y = top; y <= bottom && y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) count += image.at(x, y) == colour;
    return count;
}

class WindowSmokeTest : public testsupport::XServerTest {
  protected:
    // Starts the demo on the server and waits for its window; "" when none came.
    std::string startDemo(std::unique_ptr<BackgroundProcess>& demo,
                          const std::vector<std::string>& arguments) {
        return startProgram(demo, "platform_demo", arguments);
    }
};

const uint32_t Blue = testsupport::defaultColour(1);
const uint32_t Yellow = testsupport::defaultColour(14);
const uint32_t LightRed = testsupport::defaultColour(12);

TEST_F(WindowSmokeTest, ShowsPassesTakesKeysAndEndsOnQ) {
    std::unique_ptr<BackgroundProcess> started;
    const std::string window =
        startDemo(started, {"--scale=1", "--clock=1988-06-21T12:00:30", "still"});
    ASSERT_FALSE(window.empty()) << started->err();
    BackgroundProcess& demo = *started;

    // The 640 x 350 screen fills a 640 x 480 window: 4:3.
    Image image =
        screenshotWhen([](const Image& i) { return testsupport::countColour(i, LightRed) > 0; });
    const Box area = litArea(image);
    ASSERT_EQ(area.width(), 640) << demo.err();
    EXPECT_EQ(area.height(), 480);
    EXPECT_EQ(image.at(area.left + 4, area.top + 10), Yellow);     // the bar, rows 0-19
    EXPECT_EQ(image.at(area.left + 100, area.top + 47), LightRed); // the clock's bar, rows 30-39
    EXPECT_EQ(image.at(area.left + 600, area.top + 400), Blue);

    // "t": the text screen asks for a name; typed keys are echoed.
    tool("xdotool", {"key", "--window", window, "t"});
    tool("xdotool", {"type", "--window", window, "--delay", "20", "Ada"});
    tool("xdotool", {"key", "--window", window, "Return"});
    const int rowHeight = 480 * 14 / 350; // one text row in the window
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
    screenshotWhen([](const Image& i) { return testsupport::countColour(i, LightRed) > 0; });
    tool("xdotool", {"key", "--window", window, "q"});
    EXPECT_EQ(demo.wait(20), 0) << demo.err();
    EXPECT_EQ(demo.out().rfind("demo: done after ", 0), 0u) << demo.out();
}

// Ctrl+C in the window and SIGINT from outside are both the user break.
TEST_F(WindowSmokeTest, CtrlCAndInterruptAreTheUserBreak) {
    std::unique_ptr<BackgroundProcess> demo;
    std::string window = startDemo(demo, {"--scale=1", "still"});
    ASSERT_FALSE(window.empty()) << demo->err();
    tool("xdotool", {"key", "--window", window, "ctrl+c"});
    EXPECT_EQ(demo->wait(20), 255) << demo->err();
    EXPECT_EQ(demo->out(), ""); // a break prints nothing

    window = startDemo(demo, {"--scale=1", "still"});
    ASSERT_FALSE(window.empty()) << demo->err();
    tool("xdotool", {"key", "--window", window, "t"}); // now waiting in a line read
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(demo->pid(), SIGINT);
    EXPECT_EQ(demo->wait(20), 255) << demo->err();
}

// Extended keys arrive as 0 and their scan code; the mouse position is a screen pixel.
TEST_F(WindowSmokeTest, KeyCodesAndThePointer) {
    std::unique_ptr<BackgroundProcess> demo;
    const std::string window = startDemo(demo, {"--scale=1", "still"});
    ASSERT_FALSE(window.empty()) << demo->err();
    tool("xdotool", {"key", "--window", window, "k"});
    tool("xdotool", {"key", "--window", window, "F1", "Up", "Down", "Left", "Right", "Home", "End",
                     "ctrl+Left", "ctrl+Right", "ctrl+Home", "ctrl+End", "BackSpace", "Return", "a",
                     "Escape"});

    // The window centre, (320, 240) of 640 x 480, is screen pixel (320, 175).
    tool("xdotool", {"key", "--window", window, "p"});
    tool("xdotool", {"mousemove", "--window", window, "320", "240"});
    tool("xdotool", {"click", "1"});
    const uint32_t White = testsupport::defaultColour(15);
    Image image =
        screenshotWhen([&](const Image& i) { return testsupport::countColour(i, White) > 0; });
    const Box area = litArea(image);
    ASSERT_EQ(area.width(), 640) << demo->err();
    EXPECT_EQ(image.at(area.left + 324, area.top + 240), White);
    EXPECT_EQ(image.at(area.left + 324, area.top + 236), Blue);
    EXPECT_EQ(image.at(area.left + 316, area.top + 240), Blue);

    tool("xdotool", {"key", "--window", window, "q"});
    EXPECT_EQ(demo->wait(20), 0) << demo->err();
    EXPECT_EQ(demo->out().substr(0, demo->out().find('\n') + 1),
              "keys: 0 59 0 72 0 80 0 75 0 77 0 71 0 79 0 115 0 116 0 119 0 117 8 13 97\n");
}

// Keys typed while the passes run at the refresh rate are taken at the refreshes: all of them
// arrive, in the order typed.
TEST_F(WindowSmokeTest, KeysTypedDuringPacedPassesArriveInOrder) {
    std::unique_ptr<BackgroundProcess> demo;
    const std::string window = startDemo(demo, {"--scale=1"});
    ASSERT_FALSE(window.empty()) << demo->err();
    tool("xdotool", {"type", "--window", window, "--delay", "1", "kquick brown"});
    tool("xdotool", {"key", "--window", window, "Escape", "q"});
    EXPECT_EQ(demo->wait(20), 0) << demo->err();
    EXPECT_EQ(demo->out().substr(0, demo->out().find('\n') + 1),
              "keys: 113 117 105 99 107 32 98 114 111 119 110\n");
}

// The lines the demo itself wrote (a sanitized build adds its own report).
std::string linesOfTheDemo(const std::string& err) {
    std::istringstream lines(err);
    std::string kept;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("platform_demo: ", 0) == 0) kept += line + "\n";
    return kept;
}

// What the window manager sends when the user closes a window: WM_DELETE_WINDOW.
void askToClose(const std::string& display, const std::string& window) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(c), 0);
    const auto atom = [c](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t found = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return found;
    };
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(std::stoul(window));
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    // Checked, so that the server has taken it before the connection closes.
    xcb_generic_error_t* error =
        xcb_request_check(c, xcb_send_event_checked(c, 0, message.window, XCB_EVENT_MASK_NO_EVENT,
                                                    reinterpret_cast<const char*>(&message)));
    EXPECT_EQ(error, nullptr);
    std::free(error);
    xcb_disconnect(c);
}

// Closing the window ends the run normally, in graphics and in a line read alike; so does
// the window being destroyed.
TEST_F(WindowSmokeTest, ClosingTheWindowEndsTheRunNormally) {
    for (const std::string how : {"closed", "closed in a line read", "destroyed"}) {
        SCOPED_TRACE(how);
        std::unique_ptr<BackgroundProcess> demo;
        const std::string window = startDemo(demo, {"--scale=1", "still"});
        ASSERT_FALSE(window.empty()) << demo->err();
        if (how == "closed in a line read") tool("xdotool", {"key", "--window", window, "t"});
        if (how == "destroyed")
            tool("xdotool", {"windowclose", window});
        else
            askToClose(display, window);
        EXPECT_EQ(demo->wait(20), 0) << demo->err();
        EXPECT_EQ(demo->out().find("abnormal"), std::string::npos) << demo->out();
    }
}

// A resized window shows the largest 4:3 picture that fits, centred on black.
TEST_F(WindowSmokeTest, AResizedWindowLetterboxesThePicture) {
    struct Case {
        std::string width, height;
        Box picture; // on the screen: the window stays at (80, 60)
    };
    const Case cases[] = {
        {"600", "300", {80 + 100, 60, 80 + 100 + 399, 60 + 299}}, // bars left and right
        {"400", "500", {80, 60 + 100, 80 + 399, 60 + 100 + 299}}, // bars above and below
    };
    std::unique_ptr<BackgroundProcess> demo;
    const std::string window = startDemo(demo, {"--scale=1", "still"});
    ASSERT_FALSE(window.empty()) << demo->err();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width + "x" + c.height);
        tool("xdotool", {"windowsize", window, c.width, c.height});
        const Image image = screenshotWhen([&](const Image& i) {
            const Box box = litArea(i);
            return box.left == c.picture.left && box.height() == c.picture.height();
        });
        EXPECT_EQ(windowSize(window), c.width + "x" + c.height);
        const Box area = litArea(image);
        EXPECT_EQ(area.left, c.picture.left);
        EXPECT_EQ(area.top, c.picture.top);
        EXPECT_EQ(area.width(), c.picture.width());
        EXPECT_EQ(area.height(), c.picture.height());
        EXPECT_EQ(image.at(area.left + 2, area.top + 4), Yellow);
        EXPECT_EQ(image.at(area.right - 2, area.bottom - 2), Blue);
    }
    tool("xdotool", {"key", "--window", window, "q"});
    EXPECT_EQ(demo->wait(20), 0) << demo->err();
}

// Without a sound device a beep is silent: the sound library's complaints about the missing
// device stay off the terminal, and the run goes on.
TEST_F(WindowSmokeTest, ABeepWithoutASoundDeviceIsSilent) {
    dir.write("no-devices.conf", "");
    env["ALSA_CONFIG_PATH"] = dir.file("no-devices.conf");
    std::unique_ptr<BackgroundProcess> demo;
    const std::string window = startDemo(demo, {"--scale=1", "still"});
    ASSERT_FALSE(window.empty()) << demo->err();
    tool("xdotool", {"key", "--window", window, "b"});
    tool("xdotool", {"key", "--window", window, "b"});
    tool("xdotool", {"key", "--window", window, "q"});
    EXPECT_EQ(demo->wait(20), 0) << demo->err();
    EXPECT_EQ(demo->err().find("ALSA"), std::string::npos) << demo->err();
    EXPECT_EQ(demo->out().rfind("demo: done after ", 0), 0u) << demo->out();
}

// The display going away ends the run as a break does, with one line to say so.
TEST_F(WindowSmokeTest, ALostDisplayEndsTheRun) {
    std::unique_ptr<BackgroundProcess> demo;
    const std::string window = startDemo(demo, {"--scale=1", "still"});
    ASSERT_FALSE(window.empty()) << demo->err();
    ::kill(server->pid(), SIGTERM);
    EXPECT_EQ(demo->wait(20), 255) << demo->err();
    EXPECT_EQ(linesOfTheDemo(demo->err()),
              "platform_demo: the connection to the display was lost\n");
}

// A laptop's screen, with no window manager: the window fits it whatever is asked.
class WindowOnALaptopTest : public WindowSmokeTest {
  protected:
    std::string screenGeometry() const override { return "1366x768x24"; }
};

TEST_F(WindowOnALaptopTest, TheWindowHasTheScreensShapeAndFitsTheScreen) {
    struct Case {
        std::vector<std::string> arguments;
        std::string window;  // its size
        Box picture;         // where the picture shows on the screen
        std::string message; // on standard error
        std::string normal;  // the size the window manager is told to give it out of full screen
    };
    // By default 4:3 at 80% of the height; --scale=2 reduced to fit, said in one line; full
    // screen letterboxed in the middle, with no window manager to make it so, and the default
    // size to go back to.
    const Case cases[] = {
        {{"still"}, "819x614", {273, 77, 273 + 818, 77 + 613}, "", "819 by 614"},
        {{"--scale=2", "still"},
         "1024x768",
         {171, 0, 171 + 1023, 767},
         "platform_demo: --scale=2 is larger than the screen's 1366 x 768; the window is "
         "1024 x 768\n",
         "1024 by 768"},
        {{"--fullscreen", "still"}, "1366x768", {171, 0, 171 + 1023, 767}, "", "819 by 614"},
        // Square pixels: the window of that shape, 640 x 350 a unit of --scale.
        {{"--aspect=square", "still"},
         "1123x614",
         {121, 77, 121 + 1122, 77 + 613},
         "",
         "1123 by 614"},
        {{"--aspect=square", "--scale=1", "still"},
         "640x350",
         {363, 209, 363 + 639, 209 + 349},
         "",
         "640 by 350"},
        {{"--aspect=square", "--fullscreen", "still"},
         "1366x768",
         {0, 10, 1365, 10 + 746},
         "",
         "1123 by 614"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front() + " " + c.arguments[c.arguments.size() > 2 ? 1 : 0]);
        std::unique_ptr<BackgroundProcess> demo;
        const std::string window = startDemo(demo, c.arguments);
        ASSERT_FALSE(window.empty()) << demo->err();
        const Image image = screenshotWhen(
            [](const Image& i) { return testsupport::countColour(i, LightRed) > 0; });
        EXPECT_EQ(windowSize(window), c.window);
        const std::string hints = tool("xprop", {"-id", window, "WM_NORMAL_HINTS"}).out;
        EXPECT_NE(hints.find("program specified size: " + c.normal + "\n"), std::string::npos)
            << hints;
        const Box area = litArea(image);
        EXPECT_EQ(area.left, c.picture.left);
        EXPECT_EQ(area.top, c.picture.top);
        EXPECT_EQ(area.width(), c.picture.width());
        EXPECT_EQ(area.height(), c.picture.height());
        // The whole picture shows: the bar at its top left and the background at its far
        // corner.
        EXPECT_EQ(image.at(area.left + 2, area.top + 4), Yellow);
        EXPECT_EQ(image.at(area.right - 2, area.bottom - 2), Blue);
        tool("xdotool", {"key", "--window", window, "q"});
        EXPECT_EQ(demo->wait(20), 0);
        EXPECT_EQ(linesOfTheDemo(demo->err()), c.message);
    }
}

// Without an X display the clock, whose window is the point, ends at once with one line that
// says why and how to run it without a window; a Wayland session alone is no X display. The
// converter, asked to show its work, goes on without.
TEST(WindowWithoutADisplay, TheClockSaysWhyAndEndsTheConverterGoesOn) {
    struct Case {
        std::map<std::string, std::string> env;
        std::string reason;
    };
    const Case cases[] = {
        {{}, "DISPLAY is not set"},
        {{{"WAYLAND_DISPLAY", "wayland-0"}},
         "DISPLAY is not set, and WAYLAND_DISPLAY alone will not do: the window needs the "
         "desktop's X server (Xwayland)"},
        {{{"DISPLAY", ":4999"}}, "cannot connect to the display DISPLAY=:4999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        testsupport::RunOptions options;
        options.env = c.env;
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
            if (c.env.count(name) == 0) options.unsetEnv.push_back(name);
        options.timeoutSeconds = 20;
        testsupport::TempDir dir;
        options.directory = dir.path();
        const auto clock = testsupport::run(testsupport::builtProgram("quivenal"), {}, options);
        EXPECT_EQ(clock.exitCode, 2);
        EXPECT_EQ(clock.err, "quivenal: cannot open a window: " + c.reason +
                                 "; to run without one, use --headless, --snapshot=FILE.png or "
                                 "--script=FILE\n");
        EXPECT_EQ(dir.list(), std::vector<std::string>{});

        std::filesystem::copy_file(std::string(QUIVENAL_SOURCE_DIR) + "/data/Map2.EGA",
                                   dir.file("old.ega"));
        const auto converter = testsupport::run(testsupport::builtProgram("regrid"),
                                                {"--show", "old.ega", "new.ega"}, options);
        EXPECT_EQ(converter.exitCode, 0);
        EXPECT_EQ(converter.err,
                  "regrid: cannot open a window (" + c.reason + "); running headless\n");
        EXPECT_EQ(dir.list(), (std::vector<std::string>{"NEW.EGA", "old.ega"}));
    }
}

// A server without shared memory (one on another machine): the picture comes over the
// connection, and the same pixels show.
class WindowWithoutSharedMemoryTest : public WindowSmokeTest {
  protected:
    std::vector<std::string> serverOptions() const override { return {"-extension", "MIT-SHM"}; }
};

TEST_F(WindowWithoutSharedMemoryTest, ShowsThePictureAndItsChanges) {
    std::unique_ptr<BackgroundProcess> demo;
    const std::string window = startDemo(demo, {"--scale=2", "--clock=1988-06-21T12:00:30"});
    ASSERT_FALSE(window.empty()) << demo->err();
    // The bar grows every pass: it shows wider on a later screenshot.
    const Image first =
        screenshotWhen([](const Image& i) { return testsupport::countColour(i, LightRed) > 0; });
    const Box area = litArea(first);
    ASSERT_EQ(area.width(), 800) << demo->err(); // 1280 x 960 reduced to fit the screen
    EXPECT_EQ(area.height(), 600);
    EXPECT_EQ(first.at(area.left + 4, area.top + 10), Yellow);
    EXPECT_EQ(first.at(area.right - 4, area.bottom - 4), Blue);
    const long firstBar = countInRows(first, area.top, area.top + 20, Yellow);
    const Image later = screenshotWhen(
        [&](const Image& i) { return countInRows(i, area.top, area.top + 20, Yellow) > firstBar; });
    EXPECT_GT(countInRows(later, area.top, area.top + 20, Yellow), firstBar);
    tool("xdotool", {"key", "--window", window, "q"});
    EXPECT_EQ(demo->wait(20), 0) << demo->err();
}

} // namespace
