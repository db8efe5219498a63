/*
 * Feeds typed lines to the number prompts and checks the values, the error marker and the screen.
 * Successive reads take their numbers from one line, and entryState carries the position and the
 * marker from read to read. finishEntry closes the line, after which the next read takes a new
 * one.
 */
#include "quivenal/prompts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/testing/testinput.h"
#include "pc/pc.h"
#include "support/console_text.h"

using namespace quivenal;

namespace {

// A line typed for the next read that takes a new line.
void typeLine(const std::string& line) {
    testinput::queueLine(line);
}

// A marker with its caret in the given column.
std::string caretAt(int column) {
    // Columns count from 1; a column of 0 would turn into a huge string length.
    return std::string(static_cast<std::size_t>(column - 1), ' ') + "^";
}

using testsupport::textAt;

class PromptTest : public ::testing::Test {
  protected:
    // Both the queued input and the entry state outlive a test, so both are cleared. The table
    // tests call this again for each case.
    void SetUp() override {
        testinput::reset();
        resetEntryState();
    }
};

// The T command's six integers, year first, each with its current value as the default.
TEST_F(PromptTest, IntegersFromOneLine) {
    const std::vector<int16_t> defaults = {2026, 12, 20, 3, 30, 15};
    struct Case {
        std::string line;
        std::vector<int16_t> values;
        std::string marker;
    };
    // An omitted or refused number leaves the default. 40000 does not fit 16 bits, so the year
    // stays 2026, the caret goes to column 6 and the next read still gets 5. 32767.4 is refused as
    // well, though it would round to 32767.
    const Case cases[] = {
        {"88 12", {88, 12, 20, 3, 30, 15}, ""},
        {"1988,,27", {1988, 12, 27, 3, 30, 15}, ""},
        {"1988/11/27 14:30:00", {1988, 11, 27, 14, 30, 0}, ""},
        {"  7 ; 8 \\ 9", {7, 8, 9, 3, 30, 15}, ""},
        {"", {2026, 12, 20, 3, 30, 15}, ""},
        {",,,,,", {2026, 12, 20, 3, 30, 15}, ""},
        {"2.5 3.5 -2.5", {2, 4, -2, 3, 30, 15}, ""}, // halves go to the even neighbour
        {"12x", {0, 0, 0, 0, 0, 0}, " ^^^^^^"},      // the x stops every read
        {"40000 5", {2026, 5, 20, 3, 30, 15}, caretAt(6)},
        {"-32768.3 32767.4", {-32768, 12, 20, 3, 30, 15}, caretAt(16)},
        {"1 2 3 4 5 6 7", {1, 2, 3, 4, 5, 6}, ""},
    };
    for (const Case& c : cases) {
        SetUp();
        typeLine(c.line);
        std::vector<int16_t> values;
        for (int16_t defaultValue : defaults) values.push_back(readInteger(defaultValue));
        EXPECT_EQ(values, c.values) << '"' << c.line << '"';
        EXPECT_EQ(entryState.errorMarker, c.marker) << '"' << c.line << '"';
        // The result is true only when no read has left a caret.
        EXPECT_EQ(finishEntry(0), c.marker.empty()) << '"' << c.line << '"';
        EXPECT_TRUE(entryState.needNewLine);
    }
}

TEST_F(PromptTest, RealsFollowTheScannerTable) {
    struct Case {
        std::string line;
        double value;
        std::string marker;
    };
    // An empty entry gives the default 7 and a bad one gives 0, so the two can be told apart. Too
    // small an exponent quietly gives 0, while too large a one is marked.
    const Case cases[] = {
        {"e3", 1000, ""},
        {"-.5", -0.5, ""},
        {"1.5e-2", 0.015, ""},
        {"+2.5E+1", 25, ""},
        {"  12  ", 12, ""},
        {".", 0, "^"},
        {"1.5e ", 0, "    ^"},
        {"1.5e", 0, "   ^"},
        {"1.2.3", 0, "  ^"},
        {"5-", 0, "^"},
        {"--1", 0, "^"},
        {"- 1", 0, " ^"},
        {"abc", 0, "^"},
        {"", 7, ""},
        // Exponents too large for any number are bad entries, not hangs or infinities.
        {"1e400", 0, caretAt(5)},
        {"1e99999999999999999999", 0, caretAt(22)},
        {"0e99999999999999", 0, caretAt(16)},
        {"1e-400", 0, ""},
        {std::string(200, '9') + "e-190", 1e10, ""},
    };
    for (const Case& c : cases) {
        SetUp();
        typeLine(c.line);
        // The tolerance is relative above 1 and absolute below it.
        EXPECT_NEAR(readReal(7), c.value, 1e-12 * std::max(1.0, c.value)) << '"' << c.line << '"';
        EXPECT_EQ(entryState.errorMarker, c.marker) << '"' << c.line << '"';
    }
}

TEST_F(PromptTest, TerminatorIsNeverSteppedOver) {
    typeLine("5,");
    EXPECT_EQ(readReal(1), 5);
    // Nothing follows the comma, so this read and the next give their defaults.
    EXPECT_EQ(readReal(2), 2);
    EXPECT_EQ(readReal(3), 3);
    EXPECT_EQ(entryState.entryPosition, 3);
}

TEST_F(PromptTest, MarkerStaysWithinItsLength) {
    typeLine(std::string(255, 'x'));
    // Each failed read adds a caret until the marker is 255 long.
    for (int i = 0; i < 600; ++i) readReal(0);
    EXPECT_EQ(entryState.errorMarker, std::string(255, '^'));
}

TEST_F(PromptTest, FinishEntryWritesTheMarkerUnderTheIndentedLine) {
    // The F command's prompt is 35 characters long; the typed line follows it.
    console::write(std::string(35, '>'));
    typeLine("12x");
    readReal(0);
    EXPECT_EQ(textAt(1), std::string(35, '>') + "12x");
    EXPECT_FALSE(finishEntry(35));
    // 35 columns of indent and one space from the marker put the caret in column 37.
    EXPECT_EQ(textAt(2), std::string(36, ' ') + "^");
    EXPECT_EQ(console::cursorRow(), 3);

    typeLine("1");
    EXPECT_EQ(readReal(0), 1); // a new line after finishEntry
    EXPECT_TRUE(finishEntry(35));
    EXPECT_EQ(console::cursorRow(), 4);
    EXPECT_EQ(textAt(4), "");
}

TEST_F(PromptTest, LongLinesAreCutTo255Characters) {
    typeLine(std::string(300, '1') + "x");
    // 255 ones make about 1.1e254. The empty marker below shows that the x was cut off, as it
    // would have spoiled the entry.
    EXPECT_GT(readReal(0), 1e254);
    EXPECT_EQ(entryState.entryLine.size(), 256u);
    EXPECT_EQ(entryState.errorMarker, "");
}

} // namespace
