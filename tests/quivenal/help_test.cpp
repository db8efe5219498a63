#include "quivenal/help.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/headless.h"
#include "host/start.h"
#include "host/testing/testinput.h"
#include "pc/pc.h"
#include "support/console_text.h"

using namespace quivenal;

namespace {

using testsupport::textAt;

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

// The row (1-based) that shows exactly this text, or 0.
int rowOf(const std::string& text) {
    for (int row = 1; row <= console::Rows; ++row)
        if (textAt(row) == text) return row;
    return 0;
}

TEST_F(HelpTest, ScreenTextLayoutAndAttributes) {
    console::setTextAttribute(0x07);
    showHelp(false);
    EXPECT_EQ(textAt(1), "QUIVENAL 3.01, 88/11/27");
    EXPECT_TRUE(textAt(3).starts_with("  Produces 630x350 Color Graphics")) << textAt(3);

    // Two sections: a heading indented by two, then its entries indented by four; the text
    // ends on row 22, leaving the foot of the screen to the prompt.
    const int commandLine = rowOf("  Command Line parameters:");
    const int keyEntry = rowOf("  Key entry parameters:");
    ASSERT_EQ(commandLine, 4);
    ASSERT_GT(keyEntry, commandLine + 1);
    const int lastRow = rowOf("    X or Escape - return to DOS");
    EXPECT_EQ(lastRow, 22);
    for (int row = commandLine + 1; row <= lastRow; ++row) {
        if (row == keyEntry) continue;
        const std::string text = textAt(row);
        EXPECT_TRUE(text.starts_with("    ") && text.size() > 4 && text[4] != ' ')
            << "row " << row << ": " << text;
    }
    for (int row = lastRow + 1; row <= console::Rows; ++row) EXPECT_EQ(textAt(row), "") << row;

    // The entries a user looks for, each in its section.
    const int notice = rowOf("    NOCOPY - bypass this message on program start");
    EXPECT_GT(notice, commandLine);
    EXPECT_LT(notice, keyEntry);
    EXPECT_EQ(rowOf("    Function Key 1 - Help (this screen)"), keyEntry + 1);
    EXPECT_GT(rowOf("    Z - zoom"), keyEntry);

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
    platform::headless::Script script;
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
