// The PC clock and the timer tick: the host's local time and monotonic clock, or a clock set
// by --clock that moves by a fixed step per display pass (and with real time in a window).
#pragma once

#include <cstdint>
#include <string_view>

#include "pc/types.h"

namespace platform {

// Seconds since 1970-01-01 00:00:00 of a civil date and time, no zone involved.
int64_t secondsFromCivil(const dos::DateTime& moment);
dos::DateTime civilFromSeconds(int64_t seconds);
// "YYYY-MM-DDTHH:MM:SS" (a space may stand for the T); false when it is not a valid moment.
bool parseDateTime(std::string_view text, dos::DateTime& moment);

// The most a clock step (--clock-step, a script's clock +SECONDS) moves the clock by.
constexpr double MaxClockStepSeconds = 1e12;

struct PcClock {
    bool isSet = false;           // --clock or a script's clock: not the host's local time
    bool followsRealTime = false; // a set clock also runs with real time (the window)
    double setSeconds = 0;        // the set clock's reading, steps included
    double stepSeconds = 0;       // added at the end of every display pass
    int64_t realStartNs = 0;      // monotonic time when the clock was set
    bool isTickFixed = true;      // headless: the tick moves only by waits and scripts
    uint32_t fixedTicks = 0;
    int64_t tickStartNs = 0;
};
extern PcClock pcClock;

void resetClock(); // the host's clock and a real timer tick
int64_t monotonicNs();

// The PC clock now, as local seconds with their fraction.
double clockSeconds();
void setClock(const dos::DateTime& moment);
// Moves the clock on; it stops at the first moment of year 1 and the last of year 9999.
void advanceClock(double seconds);
// Seconds until the PC clock's second next changes (1 for a clock that does not run).
double secondsToNextClockSecond();

uint32_t currentTicks();
void advanceTicks(uint32_t count);
// Monotonic nanoseconds at which the tick count next changes (real timer only).
int64_t nextTickNs();

} // namespace platform
