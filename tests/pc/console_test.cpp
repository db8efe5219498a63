/*
 * Drives the console, BIOS, mouse and speaker layers with scripted input and checks what they
 * return and what the text screen shows. Keys queued through testinput come out of the console
 * reads, and written text is read back by cell or by row. Columns and rows count from 1 on an 80
 * by 25 screen. The fixture resets the input before each test, and loops that need a fresh state
 * for each case reset it again.
 */
#include <gtest/gtest.h>

#include "host/testing/testinput.h"
#include "pc/pc.h"

namespace {

class ConsoleTest : public ::testing::Test {
  protected:
    void SetUp() override { testinput::reset(); }
};

// Strips the blanks that pad a screen row, so an empty row compares equal to "".
std::string trimmed(std::string line) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

TEST_F(ConsoleTest, WritesWrapAndScrollInTheCurrentAttribute) {
    console::setTextAttribute(0x1E);
    console::clearScreen();
    // The far corner shows that clearing fills the whole screen with the current attribute.
    EXPECT_EQ(console::cellAt(80, 25).attribute, 0x1E);
    console::gotoXY(79, 1);
    // The letters land in columns 79 and 80 of row 1 and column 1 of row 2, leaving the cursor at
    // column 2.
    console::write("abc");
    EXPECT_EQ(console::cellAt(79, 1).character, 'a');
    EXPECT_EQ(console::cellAt(1, 2).character, 'c');
    EXPECT_EQ(console::cursorColumn(), 2);
    EXPECT_EQ(console::cursorRow(), 2);

    console::setTextAttribute(0x0E);
    console::gotoXY(1, 25);
    // The line end on row 25 scrolls the screen by one, so the text is found on row 24.
    console::writeLine("bottom");
    EXPECT_EQ(trimmed(console::screenLine(24)), "bottom");
    EXPECT_EQ(trimmed(console::screenLine(25)), "");
    EXPECT_EQ(console::cellAt(1, 25).attribute, 0x0E); // the new line takes the attribute
    EXPECT_EQ(console::cellAt(1, 24).attribute, 0x0E);
    EXPECT_EQ(console::cellAt(1, 1).character, 'c'); // row 2 moved up
    EXPECT_EQ(console::cursorRow(), 25);

    console::gotoXY(0, 5); // off the screen: ignored
    EXPECT_EQ(console::cursorRow(), 25);
}

TEST_F(ConsoleTest, ReadLineEchoesHandlesBackspaceAndKeepsItsMaximum) {
    struct Case {
        const char* typed; // \b Backspace, \x01 an extended key
        std::size_t maxLength;
        const char* expected;
    };
    // Backspace on an empty line does nothing and leaves the prompt alone. The literal with \x01
    // is split because a hex escape would take the following c as another digit.
    const Case cases[] = {
        {"1988 11 27", 80, "1988 11 27"},
        {"abc\b\bx", 80, "ax"},
        {"\b\bok", 80, "ok"},
        {"toolong", 3, "too"},
        {"ab\x01"
         "c",
         80, "abc"},
        {"", 80, ""},
    };
    for (const auto& c : cases) {
        // The checks on rows 1 and 2 below rely on this bringing the cursor back to the top.
        testinput::reset();
        console::write("> ");
        for (const char* p = c.typed; *p; ++p) {
            if (*p == '\x01')
                testinput::queueExtendedKey(72);
            else
                testinput::queueKey(static_cast<uint8_t>(*p));
        }
        // Without Enter the read would run out of keys and throw dos::HaltRequest.
        testinput::queueKey('\r');
        EXPECT_EQ(console::readLine(c.maxLength), c.expected) << c.typed;
        EXPECT_EQ(trimmed(console::screenLine(1)), trimmed(std::string("> ") + c.expected))
            << c.typed;
        EXPECT_EQ(console::cursorRow(), 2) << c.typed;
        EXPECT_EQ(console::cursorColumn(), 1) << c.typed;
    }
}

TEST_F(ConsoleTest, ExtendedKeysArriveAsZeroThenTheScanCode) {
    struct Case {
        const char* name;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {"F1", {0, 59}},         {"Up", {0, 72}},         {"Left", {0, 75}},
        {"Right", {0, 77}},      {"Down", {0, 80}},       {"Home", {0, 71}},
        {"End", {0, 79}},        {"Ctrl+Left", {0, 115}}, {"Ctrl+Right", {0, 116}},
        {"Ctrl+Home", {0, 119}}, {"Ctrl+End", {0, 117}},  {"Esc", {27}},
        {"Enter", {13}},         {"Backspace", {8}},      {"x", {'x'}},
    };
    for (const auto& c : cases) {
        testinput::reset();
        ASSERT_TRUE(testinput::queueNamedKey(c.name)) << c.name;
        // Reading until no key is pending also catches surplus bytes, and keyPressed has to stay
        // true between the zero and its scan code.
        std::vector<uint8_t> read;
        while (console::keyPressed()) read.push_back(console::readKey());
        EXPECT_EQ(read, c.expected) << c.name;
    }
    EXPECT_FALSE(testinput::queueNamedKey("F13"));
}

TEST_F(ConsoleTest, BlockingReadsEndTheRunWhenNothingCanArrive) {
    EXPECT_FALSE(console::keyPressed());
    // With an empty queue a blocking read throws instead of hanging the test.
    EXPECT_THROW(console::readKey(), dos::HaltRequest);
    EXPECT_THROW(console::waitForKey(), dos::HaltRequest);
    testinput::queueKey('k');
    console::waitForKey(); // returns without taking the key
    EXPECT_EQ(console::readKey(), 'k');
}

TEST_F(ConsoleTest, TicksClockShiftFlagsMouseAndSpeaker) {
    EXPECT_EQ(bios::tickCount(), 0u);
    // The wait compares the low byte of the count with its argument. They are equal here, so the
    // count moves from 0 to 1.
    bios::waitForTickChange(bios::tickByte());
    EXPECT_EQ(bios::tickCount(), 1u);
    testinput::setTickCount(0x1FF);
    bios::waitForTickChange(0x00); // already different: no wait
    EXPECT_EQ(bios::tickCount(), 0x1FFu);
    // The low byte of 0x1FF is 0xFF, so this wait moves the count to 0x200, whose low byte is 0.
    bios::waitForTickChange(0xFF);
    EXPECT_EQ(bios::tickByte(), 0x00);

    const dos::DateTime now = dos::readDateTime();
    EXPECT_EQ(now.year, 1988);
    EXPECT_EQ(now.hour, 12);
    // One day, one minute and one second: the 21st at 12:00 becomes the 22nd at 12:01.
    testinput::advanceClock(86400 + 61);
    EXPECT_EQ(dos::readDateTime().day, 22);
    EXPECT_EQ(dos::readDateTime().minute, 1);

    testinput::setShiftFlags(bios::CtrlFlag);
    EXPECT_EQ(bios::shiftFlags(), bios::CtrlFlag);

    EXPECT_FALSE(mouse::isDriverInstalled());
    // Placing the mouse is also what makes the driver count as installed.
    testinput::setMouse(700, 100, 1);
    ASSERT_TRUE(mouse::isDriverInstalled());
    mouse::Registers r;
    r.ax = 0;
    mouse::interrupt(r);
    EXPECT_EQ(r.ax, 0xFFFF);
    // Function 3 returns the buttons in bx and the position in cx and dx; function 4 below sets
    // the position from cx and dx.
    r = {3, 0, 0, 0};
    mouse::interrupt(r);
    EXPECT_EQ(r.bx, 1);
    EXPECT_EQ(r.cx, 639); // the reset's range holds the pointer on the screen
    EXPECT_EQ(r.dx, 100);
    r = {4, 0, 20, 30};
    mouse::interrupt(r);
    r = {3, 0, 0, 0};
    mouse::interrupt(r);
    EXPECT_EQ(r.cx, 20);
    EXPECT_EQ(r.dx, 30);

    speaker::toneOn(440);
    EXPECT_TRUE(platform::speaker.isSounding);
    EXPECT_EQ(platform::speaker.frequencyHz, 440);
    speaker::toneOff();
    EXPECT_FALSE(platform::speaker.isSounding);
    EXPECT_EQ(fpu::detect(), fpu::Coprocessor::i80387);
}

TEST_F(ConsoleTest, ATextModeSetClearsTheScreenUnlessItKeepsMemory) {
    console::writeLine("kept?");
    // The flag is combined with the mode number, so the same mode is set twice and only the flag
    // decides whether the text survives.
    bios::setVideoMode(adapter::TextMode | adapter::KeepMemoryBit);
    EXPECT_EQ(trimmed(console::screenLine(1)), "kept?");
    bios::setVideoMode(adapter::TextMode);
    EXPECT_EQ(trimmed(console::screenLine(1)), "");
    EXPECT_EQ(console::cursorRow(), 1);
}

} // namespace
