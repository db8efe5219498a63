#include "quivenal/help.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless_backend.h"
#include "platform/pc.h"
#include "platform/testinput.h"

namespace {

std::string textAt(int row) {
    std::string line = console::screenLine(row);
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

// The coprocessor is chosen with the host option, as a user would.
void startWithCoprocessor(const char* option) {
    std::string program = "quivenal", headless = "--headless", fpu = option;
    char* argv[] = {program.data(), headless.data(), fpu.data()};
    ASSERT_EQ(platform::start(3, argv, {"quivenal", "", ""}), -1);
}

class HelpTest : public ::testing::Test {
  protected:
    void SetUp() override { testinput::reset(); }
    void TearDown() override { testinput::reset(); }
};

TEST_F(HelpTest, ScreenLinesAndAttributes) {
    console::setTextAttribute(0x07);
    showHelp(false);
    const std::vector<std::string> expected = {
        "QUIVENAL 3.01, 88/11/27",
        "  Shows the current sun position and the sunlit area on the earth.",
        "  Produces 630x350 Color Graphics on an EGA/VGA monitor with 80387",
        "  Command Line parameters:",
        "    MAP1 .. MAPn  NOMAP - map type",
        "    LINEn NOLINE - latitude/longitude lines every n degrees",
        "    SHOWLL HIDELL - show or hide Latitude/Longitude numbers",
        "    MARK NOMARK CITY NOCITY - city names and locations",
        "    QUIET SOUND - beep on screen update",
        "    NORM REV LIGHT DARK SHOWCH HIDECH SHOWMN HIDEMN- screen handling",
        "    NONE TIME SUN FULL - legend information",
        "    CSET COLORnxxyy - change screen colors",
        "    NOCOPY - bypass this message on program start",
        "  Key entry parameters:",
        "    Function Key 1 - Help (this screen)",
        "    F - Change display time to real time ratio",
        "    T - change absolute display time",
        "    R - restore display time and rate to system clock time",
        "    Z - zoom",
        "    D - measure distances",
        "    P - change command line parameters",
        "    X or Escape - return to DOS",
        "",
    };
    for (int row = 1; row <= static_cast<int>(expected.size()); ++row)
        EXPECT_EQ(textAt(row), expected[static_cast<std::size_t>(row - 1)]) << "row " << row;
    EXPECT_EQ(console::cellAt(1, 1).attribute, 0x1E);
    EXPECT_EQ(console::cellAt(80, 25).attribute, 0x1E); // cleared in yellow on blue
    EXPECT_EQ(console::textAttribute(), 0x0E);
    EXPECT_EQ(platform::speaker.toneCount, 0);
}

TEST_F(HelpTest, CoprocessorTexts) {
    const struct {
        const char* option;
        const char* lineEnd;
    } cases[] = {
        {"--fpu=none", "monitor without 80x87"},
        {"--fpu=8087", "monitor with 8087"},
        {"--fpu=80287", "monitor with 80287"},
        {"--fpu=80387", "monitor with 80387"},
    };
    for (const auto& c : cases) {
        startWithCoprocessor(c.option);
        showHelp(false);
        EXPECT_TRUE(textAt(3).ends_with(c.lineEnd)) << c.option << ": " << textAt(3);
    }
}

TEST_F(HelpTest, StartUpFormBeepsWaitsAndSwallowsTheKey) {
    testinput::queueKey('x'); // typed before the wait: discarded
    // Keys the user presses while the screen waits: F1 ends the wait, q comes later.
    std::vector<platform::headless::Command> script;
    ASSERT_EQ(platform::headless::parseScript("key F1\nkey q\n", "keys", script), "");
    platform::headless::useHeadless(script, "", false);

    showHelp(true);
    EXPECT_EQ(textAt(25), std::string(19, ' ') + "Press any key to continue");
    EXPECT_EQ(platform::speaker.toneCount, 1);
    EXPECT_EQ(platform::speaker.frequencyHz, 440);
    EXPECT_FALSE(platform::speaker.isSounding);
    EXPECT_EQ(console::textAttribute(), 0x0E);
    // Neither the x nor either code of F1 is left for the program.
    EXPECT_EQ(console::readKey(), 'q');
}

} // namespace
