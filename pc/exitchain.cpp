// The exit chain: run-time errors and halts caught in one place, the handlers run once, the
// text screen handed to the terminal, the user break from SIGINT.
#include "pc/exitchain.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <string>

#include "pc/adapter.h"
#include "pc/backend.h"
#include "pc/codepage.h"
#include "pc/diagnostics.h"
#include "pc/files.h"

namespace dos {

ExitHandler exitProc = nullptr;
int exitCode = 0;

namespace {

volatile std::sig_atomic_t isUserBreakRequested = 0;
std::string failureNote;

extern "C" void onInterruptSignal(int) {
    isUserBreakRequested = 1;
}

// Runs the handlers: each is taken off the chain before it runs, so one that installs the
// handler it replaced passes the end on to it. A handler that fails ends the chain's text
// but not the chain.
void runExitChain() {
    while (exitProc != nullptr) {
        const ExitHandler handler = exitProc;
        exitProc = nullptr;
        try {
            handler();
        } catch (const HaltRequest& request) {
            exitCode = request.code;
        } catch (const RunError& error) {
            exitCode = error.dosCode;
        } catch (...) {
        }
    }
}

void writeTextScreenToTerminal() {
    if (adapter::isGraphicsMode()) return;
    const std::string text = platform::textScreenAsUtf8();
    if (text.empty()) return;
    std::fflush(stdout);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

} // namespace

void noteFailure(std::string line) {
    failureNote = std::move(line);
}

void halt(int code) {
    throw HaltRequest{code};
}

int runProgram(void (*body)()) {
    std::signal(SIGINT, onInterruptSignal);
    exitCode = 0;
    int refusalCode = 0;
    try {
        body();
    } catch (const HostRefusal& refusal) {
        refusalCode = refusal.code;
    } catch (const HaltRequest& request) {
        exitCode = request.code;
    } catch (const RunError& error) {
        exitCode = error.dosCode;
    } catch (const std::bad_alloc&) {
        exitCode = HeapOverflow;
    }
    isUserBreakRequested = 0;
    runExitChain();
    closeAllFiles();
    sayWarningsLeftOut();
    writeTextScreenToTerminal();
    if (!failureNote.empty() && exitCode != 0)
        std::fprintf(stderr, "%s\n", escapedControls(failureNote).c_str());
    failureNote.clear();
    if (platform::backend.closeDisplay != nullptr) platform::backend.closeDisplay();
    std::signal(SIGINT, SIG_DFL);
    return (refusalCode != 0 ? refusalCode : exitCode) & 0xFF;
}

void requestUserBreak() {
    isUserBreakRequested = 1;
}

void checkUserBreak() {
    if (isUserBreakRequested) {
        isUserBreakRequested = 0;
        halt(UserBreakCode);
    }
}

void resetExitChain() {
    exitProc = nullptr;
    exitCode = 0;
    isUserBreakRequested = 0;
    failureNote.clear();
}

} // namespace dos
