// The headless contract: the script's feeding rule in process, and whole runs of the demo
// program with snapshots, scripts, options and bad input.
#include <gtest/gtest.h>

#include "host/headless.h"
#include "host/options.h"
#include "host/testing/testinput.h"
#include "pc/pc.h"
#include "support/support.h"

namespace {

using namespace platform::headless;
using testsupport::TempDir;

// Replaces the current input with a script. A failed ASSERT leaves this helper but not the calling
// test, which then goes on without its script.
void useScript(const std::string& text) {
    testinput::reset();
    Script script;
    ASSERT_EQ(parseScript(text, "test.script", script), "");
    useHeadless(std::move(script), "", true);
}

// Reads just while a key is reported, so it does not block and so does not draw further commands
// from the script.
std::string keysWaiting() {
    std::string keys;
    while (console::keyPressed()) keys.push_back(static_cast<char>(console::readKey()));
    return keys;
}

TEST(ScriptFeedingTest, KeysArriveOnlyWhereTheProgramWaits) {
    useScript("key a\n"
              "passes 2   # two more passes\n"
              "key b\n"
              "hold ctrl on\n"
              "type hi there\n"
              "key F1\n");
    // Asked twice, to show that repeated polling does not wear the script down either.
    EXPECT_FALSE(console::keyPressed()); // a bare test never pulls the script
    EXPECT_FALSE(console::keyPressed());
    // The end of a pass is a wait, so this is where "key a" is carried out.
    platform::endOfPass();
    EXPECT_EQ(keysWaiting(), "a");
    platform::endOfPass(); // runs "passes 2"
    platform::endOfPass();
    EXPECT_EQ(keysWaiting(), "");
    // The two passes are used up, so the script moves on to "key b" here.
    platform::endOfPass();
    EXPECT_EQ(keysWaiting(), "b");
    EXPECT_EQ(bios::shiftFlags(), bios::CtrlFlag); // a pointer poll: "hold" runs there
    // The script names no Enter key, yet the line ends: "type" supplies it.
    EXPECT_EQ(console::readLine(80), "hi there");  // a blocking read takes "type"
    // A function key arrives as two reads, a zero and then its scan code, 59 for F1.
    EXPECT_EQ(console::readKey(), 0);
    EXPECT_EQ(console::readKey(), 59);
    // Used up: a pass without input is let go once, so the last key can be acted on ...
    platform::endOfPass();
    // ... and the next wait ends the run as a closed window does.
    EXPECT_THROW(platform::endOfPass(), dos::HaltRequest);
}

TEST(ScriptFeedingTest, ABlockingReadEndsAPassWaitAndEndsTheRunWhenNothingIsLeft) {
    useScript("passes 100\nkey x\n");
    platform::endOfPass();
    // Just one of the 100 passes has gone by. A blocking read cannot wait for passes that the
    // program will not reach, so it skips the rest and takes the key.
    EXPECT_EQ(console::readKey(), 'x');
    // With the script used up, a read that would block for good ends the run instead.
    EXPECT_THROW(console::readKey(), dos::HaltRequest);
}

TEST(ScriptFeedingTest, MouseTicksAndClockCommands) {
    useScript("mouse 900 -4 left middle\nticks 5\nclock 2001-02-03T04:05:06\nclock +60\n"
              "mouse 10 20\n");
    EXPECT_TRUE(mouse::isDriverInstalled()); // the script uses the mouse
    // With a mouse the position read is the poll's wait: a move lands before it is read, and
    // the shift flags read after it takes no command.
    mouse::Registers r{3, 0, 0, 0};
    mouse::interrupt(r);
    // The position is held to the screen: 900 becomes 639 and -4 becomes 0.
    EXPECT_EQ(r.cx, 639);
    EXPECT_EQ(r.dx, 0);
    // Left is bit 0 and middle bit 2, so 1 + 4 = 5.
    EXPECT_EQ(r.bx, 5);
    bios::shiftFlags();
    // Still 0, which shows that the shift flags did not take "ticks 5" from the script.
    EXPECT_EQ(bios::tickCount(), 0u);
    // The call returned its results in these registers, so function 3 has to be set again.
    r = {3, 0, 0, 0};
    mouse::interrupt(r);
    // One poll runs on through the ticks and both clock commands up to the next move.
    EXPECT_EQ(bios::tickCount(), 5u);
    const dos::DateTime now = dos::readDateTime();
    EXPECT_EQ(now.year, 2001);
    // 04:05:06 plus 60 seconds is 04:06:06.
    EXPECT_EQ(now.minute, 6);
    EXPECT_EQ(now.second, 6);
    EXPECT_EQ(r.cx, 10);
    // "mouse 10 20" names no buttons, which releases the two held before.
    EXPECT_EQ(r.bx, 0);
}

TEST(ScriptParseTest, BadLinesAreNamedByNumber) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"key a\nfrobnicate\n", "s:2: unknown command 'frobnicate'"},
        {"# fine\n\nkey F13\n", "s:3: unknown key name 'F13'"},
        {"passes -1\n", "s:1: passes needs a whole number"},
        {"hold shift on\n", "s:1: hold needs ctrl or alt, then on or off"},
        {"mouse 1\n", "s:1: mouse needs X and Y, then any of left, right, middle"},
        {"clock 1988-02-30T00:00:00\n", "s:1: clock needs YYYY-MM-DDTHH:MM:SS or +SECONDS"},
        {"snap\n", "s:1: snap needs one file name"},
        {"snap a.PNG\nsnap b.jpg\n", "s:2: snap needs a file name that ends in .png"},
        {"  key Esc  # comment\ntype # not a comment\nclock +1.5\nkey #  # the character\n", ""},
    };
    for (const auto& c : cases) {
        Script script;
        EXPECT_EQ(parseScript(c.text, "s", script), c.expected) << c.text;
    }
    Script script;
    parseScript("type # not a comment\nkey #\n", "s", script);
    // "type" takes the rest of its line as text, and "key #" means the character, so neither "#"
    // begins a comment here.
    ASSERT_EQ(script.commands.size(), 2u);
    EXPECT_EQ(textOf(script, script.commands[0]), "# not a comment");
    EXPECT_EQ(script.commands[1].key.ascii, '#');
}

TEST(HostOptionsTest, OptionsComeOutAndBadOnesAreErrors) {
    platform::HostOptions options;
    std::vector<std::string> parameters;
    EXPECT_EQ(platform::parseHostOptions({"MAP3", "--headless", "--clock=1988-06-21T12:00:00",
                                          "nocity", "--fpu=none", "--data=", "--", "--notanoption"},
                                         options, parameters),
              "");
    // Program parameters keep their order among the options. "--" is dropped itself and makes
    // everything after it a parameter, even one that looks like an option.
    EXPECT_EQ(parameters, (std::vector<std::string>{"MAP3", "nocity", "--notanoption"}));
    EXPECT_TRUE(options.isHeadless);
    EXPECT_EQ(options.coprocessor, fpu::Coprocessor::none);
    ASSERT_TRUE(options.dataDirectory);
    EXPECT_EQ(*options.dataDirectory, "");
    // Stops the test before the next line reads a clock that was not set.
    ASSERT_TRUE(options.clock);
    EXPECT_EQ(options.clock->hour, 12);

    const char* bad[] = {"--frob",         "--clock=1988-13-01T00:00:00",
                         "--clock-step=x", "--fpu=68881",
                         "--scale=0",      "--fps=-1",
                         "--snapshot",     "--help=yes"};
    // Each option is parsed alone, so one rejection cannot hide another that is missing.
    for (const char* option : bad) {
        platform::HostOptions ignored;
        std::vector<std::string> rest;
        EXPECT_NE(platform::parseHostOptions({option}, ignored, rest), "") << option;
    }
}

// Whole runs of the demo program.
class DemoRunTest : public ::testing::Test {
  protected:
    // Runs the built demo as a process of its own inside the temporary directory, so relative
    // script and snapshot names resolve there.
    testsupport::RunResult demo(const std::vector<std::string>& arguments) {
        testsupport::RunOptions options;
        options.directory = dir.path();
        return testsupport::run(testsupport::builtProgram("platform_demo"), arguments, options);
    }
    TempDir dir;
};

// These match what drawPass uses: 1 for the background, 14 for the growing bar and 12 for the
// clock bar.
const uint32_t Blue = testsupport::defaultColour(1);
const uint32_t Yellow = testsupport::defaultColour(14);
const uint32_t LightRed = testsupport::defaultColour(12);

TEST_F(DemoRunTest, SnapshotWritesTheFirstPassAndEnds) {
    const auto result = demo({"--snapshot=first.png", "--clock=1988-06-21T12:00:30"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const auto image = testsupport::readPng(dir.file("first.png"));
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 350);
    EXPECT_EQ(image.at(7, 0), Yellow); // the first pass's bar: 8 pixels
    EXPECT_EQ(image.at(8, 0), Blue);
    EXPECT_EQ(image.at(247, 35), LightRed); // the clock's second, 30: 31 bytes
    EXPECT_EQ(image.at(248, 35), Blue);
    // All but the two bars is background: 224000 - 160 - 2480 = 221360 pixels. The bars are 20 and
    // 10 rows high, and no pointer mark is drawn before pointer mode was used.
    EXPECT_EQ(testsupport::countColour(image, Blue), 640 * 350 - 8 * 20 - 248 * 10);
    EXPECT_EQ(dir.list(), std::vector<std::string>{"first.png"});
}

TEST_F(DemoRunTest, ScriptDrivesPassesTextEntryAndSnaps) {
    dir.write("run.script", "passes 3\n"
                            "snap pass.png\n"
                            "key t\n"
                            "type Ada\n"
                            "snap text.png\n"
                            "key x\n"
                            "key q\n");
    const auto result =
        demo({"--script=run.script", "--clock=2000-01-01T00:00:00", "--clock-step=2"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The demo reads its key before it ends the pass, so a key fed at the end of one pass acts in
    // the next. "q" is read in the pass with index 6, and the message prints that plus one.
    EXPECT_EQ(result.out, "demo: done after 7 passes\n");
    const auto pass = testsupport::readPng(dir.file("pass.png"));
    ASSERT_FALSE(pass.empty());
    EXPECT_EQ(pass.at(31, 0), Yellow); // the fourth pass: 4 bytes of bar
    EXPECT_EQ(pass.at(32, 0), Blue);
    EXPECT_EQ(pass.at(55, 35), LightRed); // three steps of 2 s: second 6, 7 bytes
    EXPECT_EQ(pass.at(56, 35), Blue);

    const std::string text = dir.read("text.txt");
    // Looks at the start of the text alone. The byte 3 that the demo writes comes out as the heart
    // character in UTF-8.
    EXPECT_EQ(text.rfind("Name? Ada\nHello, Ada \u2665\npress a key\n\n", 0), 0u) << text;
    // One line for each of the 25 text rows, the blank ones included.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);
    const auto screen = testsupport::readPng(dir.file("text.png"));
    ASSERT_FALSE(screen.empty());
    EXPECT_EQ(screen.at(639, 349), Blue); // attribute 1Eh: yellow on blue
    // A loose bound, so the test does not depend on the exact shapes of the letters.
    EXPECT_GT(testsupport::countColour(screen, Yellow), 50);
    // The snapshot taken in text mode has a .txt beside it, the one taken in graphics mode does
    // not.
    EXPECT_EQ(dir.list(),
              (std::vector<std::string>{"pass.png", "run.script", "text.png", "text.txt"}));
}

TEST_F(DemoRunTest, EndsAreReportedWithTheirCodes) {
    struct Case {
        const char* script;
        int expectedCode;
        const char* expectedOut;
    };
    // "key e" throws error 5, which becomes the exit code and is reported by the demo's exit
    // handler. Esc is fed at the end of the first pass and read in the second, hence 2 passes. A
    // script that is merely used up ends with code 0, for which that handler prints nothing.
    const Case cases[] = {
        {"key e\n", 5, "demo: abnormal end, code 5\n"},
        {"key Esc\npasses 2\n", 0, "demo: done after 2 passes\n"},
        {"# used up at once\n", 0, ""},
        // refused by the host, with the line named: no abnormal end
        {"snap no/such/dir/x.png\n", 2, ""},
        // the pointer mode ends on the button its first read finds; one pass goes by before
        // "q" comes
        {"key p\nmouse 5 5\nmouse 5 5 right\npasses 1\nkey q\n", 0, "demo: done after 5 passes\n"},
    };
    for (const auto& c : cases) {
        // Each case overwrites the same script file, so it must be written before its run.
        dir.write("end.script", c.script);
        const auto result = demo({"--script=end.script"});
        EXPECT_EQ(result.exitCode, c.expectedCode) << c.script << result.err;
        EXPECT_EQ(result.out, c.expectedOut) << c.script;
    }
}

// These runs end in platform::start, whose result main returns at once, so the demo's body does
// not run and no pass is drawn.
TEST_F(DemoRunTest, BadOptionsAndScriptsStopWithExitCodeTwo) {
    dir.write("bad.script", "key a\nwobble 3\n");
    struct Case {
        std::vector<std::string> arguments;
        int expectedCode;
        const char* expectedInError;
    };
    const Case cases[] = {
        {{"--script=bad.script"}, 2, "bad.script:2: unknown command 'wobble'"},
        {{"--script=missing.script"}, 2, "cannot read the script missing.script"},
        {{"--colour=red"}, 2, "unknown option --colour"},
        {{"--clock=yesterday"}, 2, "--clock"},
        {{"--help"}, 0, ""},
        {{"--version"}, 0, ""},
    };
    for (const auto& c : cases) {
        const auto result = demo(c.arguments);
        EXPECT_EQ(result.exitCode, c.expectedCode) << c.arguments[0];
        // Looks for a part of the message, so the words around it may change.
        EXPECT_NE(result.err.find(c.expectedInError), std::string::npos)
            << c.arguments[0] << ": " << result.err;
    }
    // The usage line is built from the program name and the parameter text that the demo passes in
    // its ProgramInfo.
    EXPECT_NE(demo({"--help"}).out.find("Usage: platform_demo [OPTION]... [WORD]..."),
              std::string::npos);
    EXPECT_EQ(demo({"--version"}).out, "platform_demo 1.0.0\n");
    // None of the runs may leave a file behind; the script written above is all there is.
    EXPECT_EQ(dir.list(), std::vector<std::string>{"bad.script"});
}

} // namespace
