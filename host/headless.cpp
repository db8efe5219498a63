// The headless backend. Input comes only from the script, and only where the program waits
// for it: a blocking key or line read, a pointer poll, or the end of a display pass.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <sys/stat.h>

#include "host/headless.h"
#include "host/keystrokes.h"
#include "host/pictures.h"
#include "host/program_info.h"
#include "host/render.h"
#include "host/start.h"
#include "pc/adapter.h"
#include "pc/clock.h"
#include "pc/codepage.h"
#include "pc/exitchain.h"

namespace platform::headless {

HeadlessState headlessState;

namespace {

// A run that keeps asking for lines --snapshot answers is stuck; end it after this many.
constexpr long MaxAnsweredReads = 1000;

bool isScriptUsedUp() {
    return headlessState.next >= headlessState.script.commands.size();
}

// Runs commands until one has handed the program input or set a pass wait.
void runScriptStep() {
    while (!isScriptUsedUp() && headlessState.passesToWait == 0) {
        const Script& script = headlessState.script;
        const Command& command = script.commands[headlessState.next++];
        switch (command.kind) {
        case CommandKind::key:
            queueKeyStroke(command.key);
            return;
        case CommandKind::type:
            for (const char c : textOf(script, command))
                queueKeyStroke({static_cast<uint8_t>(c), 0});
            queueKeyStroke({13, 28});
            return;
        case CommandKind::passes:
            headlessState.passesToWait = static_cast<long>(command.count);
            return;
        case CommandKind::hold:
            if (command.isOn)
                input.shiftFlags |= command.shiftFlag;
            else
                input.shiftFlags &= static_cast<uint8_t>(~command.shiftFlag);
            return;
        case CommandKind::mouse:
            input.isMousePresent = true;
            input.mouseX = std::clamp(command.x, input.mouseMinX, input.mouseMaxX);
            input.mouseY = std::clamp(command.y, input.mouseMinY, input.mouseMaxY);
            input.mouseButtons = command.buttons;
            return;
        case CommandKind::ticks:
            advanceTicks(static_cast<uint32_t>(command.count));
            break;
        case CommandKind::setClock:
            setClock(civilFromSeconds(command.count));
            break;
        case CommandKind::advanceClock:
            advanceClock(command.seconds);
            break;
        case CommandKind::snap:
            snapFromScript(textOf(script, command), command.line);
            break;
        }
    }
}

// Ends the run at a wait nothing can answer, a wait after the first such one for the waits
// that do not block.
void endWhenIdle(bool isBlocking) {
    if (!headlessState.isRun && !isBlocking) return;
    if (isBlocking || headlessState.wasIdle) dos::halt(0);
    headlessState.wasIdle = true;
}

void waitForInput(WaitPoint point) {
    const bool isBlocking = point == WaitPoint::keyRead;
    // No display pass can end while the program waits here, so a pass wait is over.
    headlessState.passesToWait = 0;
    const std::size_t before = headlessState.next;
    if (isKeyWaiting()) {
        headlessState.wasIdle = false;
        return;
    }
    runScriptStep();
    if (isKeyWaiting() || headlessState.next != before) {
        headlessState.wasIdle = false;
        return;
    }
    if (isBlocking && !headlessState.snapshotPath.empty() &&
        headlessState.answeredReads < MaxAnsweredReads) {
        ++headlessState.answeredReads;
        queueKeyStroke({13, 28});
        return;
    }
    endWhenIdle(isBlocking);
}

volatile std::sig_atomic_t isStopRequested = 0;

extern "C" void onStopSignal(int) {
    isStopRequested = 1;
}

void endIfStopRequested() {
    if (isStopRequested) dos::halt(0);
}

// Sleeps until the clock's next multiple of everySeconds, so that each picture shows the
// time it is replaced at; a stop signal cuts the sleep short.
void sleepToNextPicture() {
    const double every = headlessState.everySeconds;
    // A little past the second, so that a clock read on waking is surely in it.
    constexpr double MarginSeconds = 0.005;
    const double waitSeconds = every - std::fmod(clockSeconds(), every) + MarginSeconds;
    const int64_t deadlineNs = monotonicNs() + static_cast<int64_t>(waitSeconds * 1e9);
    const timespec deadline{static_cast<time_t>(deadlineNs / 1'000'000'000),
                            static_cast<long>(deadlineNs % 1'000'000'000)};
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR)
        endIfStopRequested();
}

void catchStopSignal(int signal) {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

// The size of the pictures written, with the rows of the program's legend on a graphics
// screen.
PictureSize pictureSizeNow() {
    PictureSize size = headlessState.pictureSize;
    size.legendRows = adapter::isGraphicsMode() ? legendRows() : 0;
    return size;
}

// --every: each pass replaces the picture whole, then the run rests until the next is due.
void replaceWallpaper() {
    // SIGINT is the user break until the program's first picture, a stop from then on.
    if (!headlessState.isCatchingInterrupt) {
        catchStopSignal(SIGINT);
        headlessState.isCatchingInterrupt = true;
    }
    endIfStopRequested();
    static ScreenPixels pixels;
    renderScreen(pixels);
    std::string error;
    if (!writePng(headlessState.snapshotPath, pixels, error, pictureSizeNow())) {
        std::fprintf(stderr, "%s: %s\n", programCommandName().c_str(), error.c_str());
        throw dos::RunError(dos::DiskWriteError, error);
    }
    endIfStopRequested();
    sleepToNextPicture();
    endIfStopRequested();
}

void endOfPass() {
    if (headlessState.everySeconds > 0) {
        replaceWallpaper();
        return;
    }
    if (!headlessState.snapshotPath.empty()) {
        writeSnapshot(headlessState.snapshotPath);
        dos::halt(0);
    }
    if (headlessState.passesToWait > 0 && --headlessState.passesToWait > 0) return;
    const std::size_t before = headlessState.next;
    if (isKeyWaiting()) {
        headlessState.wasIdle = false;
        return;
    }
    runScriptStep();
    if (headlessState.next != before || headlessState.passesToWait > 0 || isKeyWaiting()) {
        headlessState.wasIdle = false;
        return;
    }
    endWhenIdle(false);
}

void waitForTickChange(uint8_t lastTick) {
    if (static_cast<uint8_t>(currentTicks() & 0xFF) == lastTick) advanceTicks(1);
}

[[noreturn]] void failToWrite(const std::string& error) {
    std::fprintf(stderr, "%s: %s\n", programCommandName().c_str(), error.c_str());
    throw dos::RunError(dos::DiskWriteError, error);
}

// FILE.txt beside FILE.png.
std::string textPathOf(const std::string& picturePath) {
    std::string textPath = picturePath;
    const std::size_t dot = textPath.rfind('.');
    const std::size_t slash = textPath.find_last_of('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        textPath.resize(dot);
    return textPath + ".txt";
}

bool isSameFile(const std::string& a, const std::string& b) {
    struct stat first {
    }, second{};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace

void writeSnapshot(const std::string& path) {
    static ScreenPixels pixels;
    renderScreen(pixels);
    std::string error;
    if (!writePng(path, pixels, error, pictureSizeNow())) failToWrite(error);
}

void snapFromScript(const std::string& path, int scriptLine) {
    const std::string where = programCommandName() + ": " + headlessState.scriptPath + ":" +
                              std::to_string(scriptLine) + ": ";
    std::string error;
    if (!canWritePicture(path, error)) {
        std::fprintf(stderr, "%s%s\n", where.c_str(), error.c_str());
        throw dos::HostRefusal{2};
    }
    writeSnapshot(path);
    if (adapter::isGraphicsMode()) return;
    const std::string textPath = textPathOf(path);
    if (isSameFile(textPath, headlessState.scriptPath)) {
        std::fprintf(stderr, "%s%s is the script being run, so the text screen is not written\n",
                     where.c_str(), textPath.c_str());
        return;
    }
    if (!writeTextFile(textPath, textScreenAsUtf8(false), error)) failToWrite(error);
}

void useWallpaper(int everySeconds) {
    headlessState.everySeconds = everySeconds;
    isStopRequested = 0;
    catchStopSignal(SIGTERM);
}

void useHeadless(Script script, std::string snapshotPath, bool isRun) {
    headlessState = HeadlessState{};
    headlessState.isRun = isRun;
    headlessState.script = std::move(script);
    headlessState.snapshotPath = std::move(snapshotPath);
    pcClock.isTickFixed = true;
    pcClock.fixedTicks = 0;
    for (const Command& command : headlessState.script.commands)
        if (command.kind == CommandKind::mouse) input.isMousePresent = true;
    backend = Backend{};
    backend.name = "headless";
    backend.waitForInput = &waitForInput;
    backend.waitForTickChange = &waitForTickChange;
    backend.endOfPass = &endOfPass;
}

} // namespace platform::headless

namespace platform {

// Until start chooses, the headless backend with no script is in use.
Backend backend{.name = "headless",
                .waitForInput = &headless::waitForInput,
                .waitForTickChange = &headless::waitForTickChange,
                .endOfPass = &headless::endOfPass};

} // namespace platform
