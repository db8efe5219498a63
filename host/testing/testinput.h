// Input for unit tests, without a script: queue keys and typed lines, hold Ctrl and Alt, put a
// mouse in place, move the timer and the clock. Every queued key is handed over at once, so a
// keyPressed test sees it; a blocking read with nothing queued ends the run as a closed
// window does (dos::HaltRequest with code 0).
#pragma once

#include <cstdint>
#include <string_view>

#include "pc/types.h"

namespace testinput {

// resetPlatform, then a fixed clock at 1988-06-21 12:00:00 and the timer at tick 0.
void reset();

void queueKey(uint8_t ascii);              // one typed character ('\r' Enter, 27 Esc, 8 Backspace)
void queueExtendedKey(uint8_t scan);       // 0 and the scan code: 59 F1, 72 Up, 75 Left, ...
bool queueNamedKey(std::string_view name); // "Esc", "F1", "Ctrl+Left", ...; false if unknown
void queueLine(std::string_view text);     // its characters, then Enter
int queuedKeyCount();

void setShiftFlags(uint8_t flags);                 // bios::CtrlFlag, bios::AltFlag
void setMouse(int x, int y, uint16_t buttons = 0); // installs the driver too
void removeMouse();

void setTickCount(uint32_t ticks);
void advanceTicks(uint32_t ticks);
void setClock(const dos::DateTime& moment); // stands still until set again
void advanceClock(double seconds);

} // namespace testinput
