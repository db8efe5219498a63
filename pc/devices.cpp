// The DOS, BIOS, mouse and speaker calls that are not files, the exit chain, the console or
// video: the date and time, standard output, the timer tick, the shift flags, the mouse
// driver and the speaker.
#include "pc/devices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "pc/backend.h"
#include "pc/clock.h"

namespace platform {

SpeakerState speaker;

} // namespace platform

namespace dos {

DateTime readDateTime() {
    platform::pump();
    return platform::civilFromSeconds(static_cast<int64_t>(std::floor(platform::clockSeconds())));
}

void writeStandardOutput(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

} // namespace dos

namespace bios {

uint32_t tickCount() {
    platform::pump();
    return platform::currentTicks();
}

void waitForTickChange(uint8_t lastTick) {
    platform::pump();
    if (platform::backend.waitForTickChange != nullptr) {
        platform::backend.waitForTickChange(lastTick);
        return;
    }
    while (tickByte() == lastTick) {
        const int64_t restNs = platform::nextTickNs() - platform::monotonicNs();
        if (restNs > 0) {
            timespec pause{static_cast<time_t>(restNs / 1'000'000'000),
                           static_cast<long>(restNs % 1'000'000'000)};
            nanosleep(&pause, nullptr);
        }
        platform::pump();
    }
}

uint8_t shiftFlags() {
    platform::pump();
    // Only a pointer poll reads the shift flags. Without a mouse this is where the poll waits
    // for input; with one the poll has already waited at the position read.
    if (!platform::input.isMousePresent)
        platform::backend.waitForInput(platform::WaitPoint::pointerPoll);
    return platform::input.shiftFlags;
}

} // namespace bios

namespace mouse {

bool isDriverInstalled() {
    return platform::input.isMousePresent;
}

void interrupt(Registers& registers) {
    platform::pump();
    platform::InputState& input = platform::input;
    if (!input.isMousePresent) return;
    const auto clampPosition = [] {
        platform::InputState& state = platform::input;
        state.mouseX = std::clamp(state.mouseX, state.mouseMinX, state.mouseMaxX);
        state.mouseY = std::clamp(state.mouseY, state.mouseMinY, state.mouseMaxY);
    };
    switch (registers.ax) {
    case 0:
        registers.ax = 0xFFFF;
        registers.bx = 3;
        input.mouseMinX = 0;
        input.mouseMaxX = 639;
        input.mouseMinY = 0;
        input.mouseMaxY = 349;
        clampPosition();
        break;
    case 3:
        // A pointer poll reads the position first: the poll waits for input here, so that a
        // move or button change made now is what it reads.
        platform::backend.waitForInput(platform::WaitPoint::pointerPoll);
        registers.bx = input.mouseButtons | input.mouseButtonsPressed;
        input.mouseButtonsPressed = 0;
        registers.cx = static_cast<uint16_t>(input.mouseX);
        registers.dx = static_cast<uint16_t>(input.mouseY);
        break;
    case 5: {
        // The presses of button bx (0 left, 1 right, 2 middle) since the last read, which
        // this read forgets; it waits for nothing.
        const auto button = static_cast<uint16_t>(1u << (registers.bx & 3));
        registers.ax = input.mouseButtons;
        registers.bx = (input.mouseButtonsPressed & button) != 0 ? 1 : 0;
        input.mouseButtonsPressed &= static_cast<uint16_t>(~button);
        registers.cx = static_cast<uint16_t>(input.mouseX);
        registers.dx = static_cast<uint16_t>(input.mouseY);
        break;
    }
    case 4:
        input.mouseX = static_cast<int16_t>(registers.cx);
        input.mouseY = static_cast<int16_t>(registers.dx);
        clampPosition();
        if (platform::backend.setMousePosition != nullptr)
            platform::backend.setMousePosition(input.mouseX, input.mouseY);
        break;
    case 7:
    case 8: {
        int low = static_cast<int16_t>(registers.cx);
        int high = static_cast<int16_t>(registers.dx);
        if (low > high) std::swap(low, high);
        (registers.ax == 7 ? input.mouseMinX : input.mouseMinY) = low;
        (registers.ax == 7 ? input.mouseMaxX : input.mouseMaxY) = high;
        clampPosition();
        break;
    }
    default:
        break;
    }
}

} // namespace mouse

namespace speaker {

void toneOn(int frequencyHz) {
    platform::speaker.isSounding = true;
    platform::speaker.frequencyHz = frequencyHz;
    ++platform::speaker.toneCount;
    if (platform::backend.tone != nullptr) platform::backend.tone(frequencyHz);
}

void toneOff() {
    platform::speaker.isSounding = false;
    if (platform::backend.tone != nullptr) platform::backend.tone(0);
}

} // namespace speaker
