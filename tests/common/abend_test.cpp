/*
 * Drives the abnormal-end handler through its exits and checks what it leaves on the text screen,
 * on standard error and in the exit chain. The fixture tests install the handler, set
 * dos::exitCode and call common::abnormalEnd themselves, while the last test lets dos::runProgram
 * work through the chain. Console, card, graphics state and exit chain are globals, so each table
 * row that ends a program resets them first.
 */
#include "common/abend.h"

#include <gtest/gtest.h>

#include <string>

#include "ega/ega.h"
#include "ega/text.h"
#include "host/testing/testinput.h"
#include "pc/adapter.h"
#include "pc/pc.h"
#include "support/support.h"

namespace {

using common::ProgramName;

// On a blank line find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole line is
// erased and the result is "".
std::string trimmedLine(int row) {
    std::string line = console::screenLine(row);
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

// Does nothing: only its address matters, as the mark by which the tests see that dos::exitProc
// was put back.
void previousHandler() {}

class AbnormalEndTest : public ::testing::Test {
  protected:
    // Also called by hand at the start of table rows, so it must undo whatever the row before left
    // behind. The mark handler is hung in after the chain is reset and before a test installs its
    // own, which makes it the previous handler.
    void SetUp() override {
        dos::resetExitChain();
        adapter::resetCard();
        ega::resetEga();
        ega::setDefaults();
        console::setTextAttribute(0x07);
        console::clearScreen();
        dos::exitProc = previousHandler;
    }
    // The program has drawn, scribbled on the text screen and is in graphics with the
    // picture kept across mode switches, as it may be when it fails.
    void failInGraphics(ProgramName program, int code) {
        // Installed before the failure, since this step remembers the handler to go back to.
        common::installAbnormalEnd(program);
        console::write("left over from before");
        ega::enterGraphics();
        ega::enterGraphics();
        ega::egaState.keepVideoMemory = true;
        // A probe in page 1: it reads 0 afterwards only if the video memory was really cleared,
        // although keepVideoMemory was set.
        adapter::card.planes[1][adapter::Page1Offset + 5] = 0x77;
        dos::exitCode = code;
        common::abnormalEnd();
    }
};

TEST_F(AbnormalEndTest, ReportsTheCodeAndItsMessage) {
    struct Case {
        ProgramName program;
        int code;
        const char* first;
        const char* second;
        uint8_t attribute;
    };
    const char* const note = "Please note conditions and contact author";
    const Case cases[] = {
        {ProgramName::quivenal, 200, "Abnormal end to Quivenal, Error 200, Division by zero", note,
         14},
        {ProgramName::quivenal, 5, "Abnormal end to Quivenal, Error 5, File access denied", note,
         14},
        {ProgramName::quivenal, 1, "Abnormal end to Quivenal, Error 1 ????", note, 14},
        {ProgramName::quivenal, 207,
         "Abnormal end to Quivenal, Error 207, Invalid floating point operation", note, 14},
    };
    for (const auto& c : cases) {
        SetUp();
        failInGraphics(c.program, c.code);
        EXPECT_FALSE(adapter::isGraphicsMode()) << c.code;
        EXPECT_EQ(trimmedLine(1), c.first);
        EXPECT_EQ(trimmedLine(2), c.second);
        EXPECT_EQ(trimmedLine(3), "");
        // The first and the last cell of the 80 by 25 screen stand for all of it: the colour must
        // cover the blank cells too, not just the report.
        EXPECT_EQ(console::cellAt(1, 1).attribute, c.attribute) << c.code;
        EXPECT_EQ(console::cellAt(80, 25).attribute, c.attribute) << c.code;
        // The text-mode switch cleared the frame buffer: the picture was not kept.
        EXPECT_FALSE(ega::egaState.keepVideoMemory);
        EXPECT_EQ(adapter::card.planes[1][adapter::Page1Offset + 5], 0) << c.code;
        // The chain goes on with the handler that was there before.
        EXPECT_EQ(dos::exitProc, previousHandler);
    }
}

// The converter's report is on standard output: its abnormal end goes to standard error, with
// the line naming the file and the cause when there is one, and the text screen stays empty.
TEST_F(AbnormalEndTest, TheConverterReportsOnStandardError) {
    struct Case {
        int code;
        const char* cause;
        const char* expected;
    };
    const Case cases[] = {
        {2, "", "Abnormal end to Regrid, Error 2, File not found\n"},
        {254, "", "Abnormal end to Regrid, Error 254 ????\n"},
        {100, "B.EGA: not a map",
         "Abnormal end to Regrid, Error 100, Disk read error\nB.EGA: not a map\n"},
    };
    for (const auto& c : cases) {
        SetUp();
        common::installAbnormalEnd(ProgramName::regrid);
        // Set in every row, also when empty. An empty cause gives the one report line, any other
        // text a second line below it.
        common::setAbnormalEndCause(c.cause);
        ::testing::internal::CaptureStderr();
        dos::exitCode = c.code;
        common::abnormalEnd();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.expected);
        for (int row = 1; row <= console::Rows; ++row) EXPECT_EQ(trimmedLine(row), "") << c.code;
        EXPECT_EQ(dos::exitProc, previousHandler);
    }
}

TEST_F(AbnormalEndTest, UserBreakAndSuccessPrintNothing) {
    struct Case {
        ProgramName program;
        int code;
    };
    // 255, 0 and a negative code are the quiet ends: no report, but the screen must still come
    // back to text mode with the earlier writing gone.
    const Case cases[] = {{ProgramName::quivenal, 255},
                          {ProgramName::quivenal, 0},
                          {ProgramName::quivenal, -7},
                          {ProgramName::regrid, 255},
                          {ProgramName::regrid, 0}};
    for (const auto& c : cases) {
        SetUp();
        failInGraphics(c.program, c.code);
        EXPECT_FALSE(adapter::isGraphicsMode());
        for (int row = 1; row <= console::Rows; ++row) EXPECT_EQ(trimmedLine(row), "") << c.code;
        // Quivenal's handler changes the colour to 14 even when it prints nothing; the converter's
        // leaves the 0x07 from SetUp.
        EXPECT_EQ(console::textAttribute(), c.program == ProgramName::quivenal ? 14 : 0x07);
        EXPECT_EQ(dos::exitProc, previousHandler);
    }
}

TEST_F(AbnormalEndTest, ANormalEndPutsThePreviousHandlerBack) {
    // Installing replaces dos::exitProc at once, and restoring undoes it without any report being
    // made.
    common::installAbnormalEnd(ProgramName::quivenal);
    EXPECT_EQ(dos::exitProc, common::abnormalEnd);
    common::restorePreviousExitHandler();
    EXPECT_EQ(dos::exitProc, previousHandler);
}

TEST(ErrorText, LooksTheCodeUpByItsThreeDigits) {
    struct Case {
        int code;
        const char* text;
    };
    const Case cases[] = {
        {2, "Error 2, File not found"},
        {12, "Error 12, Invalid file access code"},
        {17, "Error 17, Cannot rename across drives"},
        {100, "Error 100, Disk read error"},
        {155, "Error 155, Bad drive request structure length"},
        {162, "Error 162, Hardware failure"},
        {203, "Error 203, Heap overflow error"},
        {7, "Error 7 ????"},
        {208, "Error 208 ????"},
        {999, "Error 999 ????"},
        // Four digits have no entry of their own, whatever their last three are.
        {1000, "Error 1000 ????"},
        {1002, "Error 1002 ????"},
        {32767, "Error 32767 ????"},
    };
    for (const auto& c : cases) EXPECT_EQ(common::errorText(c.code), c.text);
}

} // namespace

namespace {

// Whole runs through the exit chain: a font file missing at the first character drawn, and
// a normal end that puts the previous handler back first.
TEST(AbnormalEndRun, AMissingFontEndsTheProgramWithItsReport) {
    // The bodies capture nothing, so each lambda converts to the plain function pointer that is
    // handed to dos::runProgram.
    struct Case {
        void (*body)();
        int code;
        std::string screen;
    };
    const Case cases[] = {
        {[] {
             common::installAbnormalEnd(ProgramName::quivenal);
             ega::setDefaults();
             ega::enterGraphics();
             // Choosing the slot loads nothing that could fail yet: the run ends at drawText,
             // which needs the font file and ends the program with code 2.
             ega::egaState.fontSlot = 3;
             ega::drawText(10, 10, "N");
         },
         2,
         "Abnormal end to Quivenal, Error 2, File not found\n"
         "Please note conditions and contact author\n"},
        {[] {
             common::installAbnormalEnd(ProgramName::regrid);
             ega::setDefaults();
             ega::enterGraphics();
             ega::leaveGraphics();
             // With the handler taken out before the body returns, the run ends with code 0 and an
             // empty standard output.
             common::restorePreviousExitHandler();
         },
         0, ""},
    };
    testsupport::TempDir directory(true);
    for (const auto& c : cases) {
        testinput::reset();
        dos::resetExitChain();
        ega::resetEga();
        // The empty data path belongs to the missing font of the first row. It is global and
        // outlives the loop, hence the reset at the end of the test.
        dos::setDataPath({});
        testing::internal::CaptureStdout();
        EXPECT_EQ(dos::runProgram(c.body), c.code);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.screen);
        // Both ways of ending, by the report and by the restore, leave no handler hung in.
        EXPECT_EQ(dos::exitProc, nullptr);
    }
    dos::resetDataPath();
}

} // namespace
