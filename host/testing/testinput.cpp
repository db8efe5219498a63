/*
 * Feeds tests by queueing keystrokes and writing the platform's global input and clock records
 * directly. That state outlives a single test, so reset comes first.
 */
#include "host/testing/testinput.h"

#include "host/keystrokes.h"
#include "host/start.h"
#include "pc/backend.h"
#include "pc/clock.h"

namespace testinput {

void reset() {
    // Comes first, since it would undo the clock and tick count set below.
    platform::resetPlatform();
    platform::setClock({1988, 6, 21, 12, 0, 0});
    setTickCount(0);
}

void queueKey(uint8_t ascii) {
    platform::queueKeyStroke({ascii, 0});
}

void queueExtendedKey(uint8_t scan) {
    platform::queueKeyStroke({0, scan});
}

bool queueNamedKey(std::string_view name) {
    const auto key = platform::keyStrokeNamed(name);
    // An unknown name queues nothing.
    if (!key) return false;
    platform::queueKeyStroke(*key);
    return true;
}

void queueLine(std::string_view text) {
    // The cast keeps characters above 127 positive: byte 0x84 is queued as 132.
    for (const char c : text) queueKey(static_cast<uint8_t>(c));
    queueKey('\r');
}

int queuedKeyCount() {
    return static_cast<int>(platform::input.keys.size());
}

void setShiftFlags(uint8_t flags) {
    // Replaces all the flags, so 0 releases every key held.
    platform::input.shiftFlags = flags;
}

void setMouse(int x, int y, uint16_t buttons) {
    platform::input.isMousePresent = true;
    platform::input.mouseX = x;
    platform::input.mouseY = y;
    platform::input.mouseButtons = buttons;
}

void removeMouse() {
    // Position and buttons keep their last values.
    platform::input.isMousePresent = false;
}

void setTickCount(uint32_t ticks) {
    platform::pcClock.isTickFixed = true;
    platform::pcClock.fixedTicks = ticks;
}

void advanceTicks(uint32_t ticks) {
    platform::advanceTicks(ticks);
}

void setClock(const dos::DateTime& moment) {
    platform::setClock(moment);
    platform::pcClock.followsRealTime = false;
}

void advanceClock(double seconds) {
    platform::advanceClock(seconds);
}

} // namespace testinput
