// The real window's keys on the keyboard layouts of a private X server: the demo program gets
// the letters typed on a US, a German and a French keyboard alike, and follows a layout
// changed while it runs.
#include <gtest/gtest.h>

#include "support/support.h"
#include "support/xserver.h"

namespace {

using testsupport::BackgroundProcess;

class WindowLayoutsTest : public testsupport::XServerTest {
  protected:
    void SetUp() override {
        XServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        SKIP_OR_FAIL_UNLESS(!testsupport::findOnPath("setxkbmap").empty(),
                            "setxkbmap is not installed");
    }

    void setLayout(const std::string& layout) {
        const testsupport::RunResult set = tool("setxkbmap", {layout});
        ASSERT_EQ(set.exitCode, 0) << set.err;
    }

    // Starts the demo in its mode that writes the codes of the keys typed until Escape; the
    // compose table is C.UTF-8's, whatever the machine's locale.
    std::string startKeyCodes(std::unique_ptr<BackgroundProcess>& demo) {
        const std::string window =
            startProgram(demo, "platform_demo", {"--scale=1", "still"}, {{"LC_ALL", "C.UTF-8"}});
        if (!window.empty()) tool("xdotool", {"key", "--window", window, "k"});
        return window;
    }

    void type(const std::string& window, const std::string& text) {
        tool("xdotool", {"type", "--window", window, "--delay", "20", text});
    }

    // Ends the key codes and the demo; the line of codes it wrote.
    std::string endKeyCodes(BackgroundProcess& demo, const std::string& window) {
        tool("xdotool", {"key", "--window", window, "Escape", "q"});
        EXPECT_EQ(demo.wait(20), 0) << demo.err();
        return demo.out().substr(0, demo.out().find('\n') + 1);
    }
};

// The letters typed come out the same whichever keys the layout puts them on: z and y change
// places on a German keyboard, a and q on a French one, where the digits need Shift and @
// needs AltGr. A dead circumflex puts its accent on the e that follows.
TEST_F(WindowLayoutsTest, EveryLayoutGivesTheLettersTyped) {
    struct Case {
        std::string layout;
        bool hasDeadCircumflex;
    };
    const Case cases[] = {{"us", false}, {"de", true}, {"fr", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        setLayout(c.layout);
        std::unique_ptr<BackgroundProcess> demo;
        const std::string window = startKeyCodes(demo);
        ASSERT_FALSE(window.empty()) << demo->err();
        type(window, "zyaq@1");
        if (c.hasDeadCircumflex)
            tool("xdotool", {"key", "--window", window, "dead_circumflex", "e"});
        EXPECT_EQ(endKeyCodes(*demo, window), std::string("keys: 122 121 97 113 64 49") +
                                                  (c.hasDeadCircumflex ? " 136" : "") + "\n");
    }
}

// setxkbmap while the program runs: the keys typed after it are read with the new layout.
TEST_F(WindowLayoutsTest, ALayoutChangedWhileRunningIsFollowed) {
    setLayout("us");
    std::unique_ptr<BackgroundProcess> demo;
    const std::string window = startKeyCodes(demo);
    ASSERT_FALSE(window.empty()) << demo->err();
    type(window, "zy");
    setLayout("de");
    type(window, "zy");
    EXPECT_EQ(endKeyCodes(*demo, window), "keys: 122 121 122 121\n");
}

} // namespace
