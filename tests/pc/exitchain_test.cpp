/*
 * Drives dos::runProgram through different ways a program can end and checks the exit code, the
 * handlers that ran and the screen text handed over. Two handlers stand in for a program's chain:
 * each records the code it saw in calls, and programHandler passes the end on to whatever was
 * installed before it. The chain, its exit code and the recorded calls are global state, so they
 * are reset before each run that is compared.
 */
#include "pc/exitchain.h"

#include <csignal>
#include <gtest/gtest.h>
#include <vector>

#include "host/testing/testinput.h"
#include "pc/pc.h"

namespace {

std::vector<int> calls; // the exit code each handler saw, in order
dos::ExitHandler previousHandler = nullptr;

// Adds 1000 so that a record tells who ran: 3 is programHandler seeing code 3, 1003 is this
// handler seeing it. It leaves exitProc alone, so the null expected after a run has to come from
// the runner.
void outerHandler() {
    calls.push_back(1000 + dos::exitCode);
}

void programHandler() {
    dos::exitProc = previousHandler; // hand the end on, as a handler does
    calls.push_back(dos::exitCode);
}

// Saves the current handler before replacing it; the other order would make programHandler hand on
// to itself.
void installProgramHandler() {
    previousHandler = dos::exitProc;
    dos::exitProc = programHandler;
}

class ExitChainTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testinput::reset();
        dos::resetExitChain();
        calls.clear();
        dos::exitProc = outerHandler;
    }
};

TEST_F(ExitChainTest, EveryEndRunsTheChainOnceWithItsCode) {
    struct Case {
        const char* name;
        void (*body)();
        int expectedCode;
        std::vector<int> expectedCalls;
    };
    // A code reaches both handlers unchanged: halt(3) gives {3, 1003}. In the first case
    // programHandler is already unhooked, so outerHandler alone records 1000.
    const Case cases[] = {
        {"normal end restores first",
         [] {
             installProgramHandler();
             dos::exitProc = previousHandler;
         },
         0,
         {1000}},
        {"halt with a code", [] { installProgramHandler(), dos::halt(3); }, 3, {3, 1003}},
        {"run-time error",
         [] {
             installProgramHandler();
             throw dos::RunError(200, "division by zero");
         },
         200,
         {200, 1200}},
        {"user break at the next platform call",
         [] {
             installProgramHandler();
             dos::requestUserBreak();
             console::keyPressed();
             FAIL() << "the break was not taken";
         },
         255,
         {255, 1255}},
        {"SIGINT",
         [] {
             installProgramHandler();
             std::raise(SIGINT);
             bios::tickCount();
             FAIL() << "the signal was not taken";
         },
         255,
         {255, 1255}},
        {"halt inside a blocking read with nothing to read",
         [] {
             installProgramHandler();
             console::readKey();
         },
         0,
         {0, 1000}},
    };
    // SetUp runs once per test, not per case, so the chain and the record are rebuilt here.
    for (const auto& c : cases) {
        calls.clear();
        dos::resetExitChain();
        dos::exitProc = outerHandler;
        testinput::reset();
        EXPECT_EQ(dos::runProgram(c.body), c.expectedCode) << c.name;
        EXPECT_EQ(calls, c.expectedCalls) << c.name;
        EXPECT_EQ(dos::exitProc, nullptr) << c.name;
    }
}

TEST_F(ExitChainTest, AHandlerThatFailsDoesNotStopTheEnd) {
    // Hooks the next handler before throwing, which is how the chain can continue. The error's 101
    // replaces the 5 from halt, so outerHandler records 1101.
    dos::exitProc = [] {
        dos::exitProc = outerHandler;
        throw dos::RunError(101, "cannot write the message");
    };
    EXPECT_EQ(dos::runProgram([] { dos::halt(5); }), 101);
    EXPECT_EQ(calls, std::vector<int>{1101});
}

TEST_F(ExitChainTest, TheTextScreenGoesToStandardOutputAtTheEnd) {
    dos::exitProc = nullptr;
    testing::internal::CaptureStdout();
    // The screen's bytes come out as UTF-8, 0x82 as é for example, with the trailing blanks cut
    // and a newline at the end.
    dos::runProgram([] {
        console::writeLine("Abnormal end to Quivenal, Error 2, File not found");
        console::write("caf\x82 \xC9\xCD\xBB   ");
        dos::halt(2);
    });
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Abnormal end to Quivenal, Error 2, File not found\ncafé ╔═╗\n");

    // A graphics screen has no text to hand over.
    testing::internal::CaptureStdout();
    dos::runProgram([] {
        console::writeLine("hidden");
        bios::setVideoMode(adapter::GraphicsMode);
    });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

} // namespace
