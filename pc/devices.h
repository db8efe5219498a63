// The DOS and BIOS services that are not files, the exit chain, the console or video: the
// PC clock's date and time, standard output, the timer tick, the shift flags, the mouse
// driver and the speaker.
#pragma once

#include <cstdint>
#include <string_view>

#include "pc/types.h"

namespace dos {

// The PC clock's local date and time of day, read as one moment.
DateTime readDateTime();

// Standard output, for text meant to be redirected (REGRID's report).
void writeStandardOutput(std::string_view text);

} // namespace dos

namespace bios {

// The timer tick count (about 18.2 per second) and its low byte at 0040:006C.
uint32_t tickCount();
inline uint8_t tickByte() {
    return static_cast<uint8_t>(tickCount() & 0xFF);
}
// Sleeps until the tick byte differs from lastTick (never a busy loop).
void waitForTickChange(uint8_t lastTick);

// The keyboard shift flags (CtrlFlag, AltFlag). Only a pointer poll reads them: in a
// scripted run the script moves on there.
uint8_t shiftFlags();

} // namespace bios

namespace mouse {

struct Registers {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
};
// True when a driver is installed (the INT 33h vector is set).
bool isDriverInstalled();
// The driver call: function number in ax; 0 reset, 3 position and buttons, 4 set position,
// 5 presses of one button since the last read, 7 horizontal range, 8 vertical range.
void interrupt(Registers& registers);

} // namespace mouse

namespace speaker {

void toneOn(int frequencyHz);
void toneOff();

} // namespace speaker

namespace platform {

// What the speaker does (the window also sounds it).
struct SpeakerState {
    bool isSounding = false;
    int frequencyHz = 0;
    int toneCount = 0; // tones started so far
};
extern SpeakerState speaker;

} // namespace platform
