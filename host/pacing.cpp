#include "host/pacing.h"

#include "pc/backend.h"
#include "pc/clock.h"

namespace platform {

bool takeDueRefresh(RefreshPacing& pacing, int64_t nowNs) {
    if (nowNs < pacing.nextNs) return false;
    // Counted from when this refresh was due, so that late wake-ups do not add up and slow the
    // rate; a run a whole refresh behind counts from now.
    pacing.nextNs += pacing.periodNs;
    if (pacing.nextNs <= nowNs) pacing.nextNs = nowNs + pacing.periodNs;
    return true;
}

// Nothing new can be drawn before the clock's second changes or the user does something.
// (Page selects outside the passes, such as a mode switch between two blank pages, never rest
// like this.)
int64_t idleRestNs(RefreshPacing& pacing) {
    const bool isIdle = pacing.isLastSelectIdentical && !isKeyWaiting();
    pacing.isLastSelectIdentical = false;
    if (!isIdle) return 0;
    return static_cast<int64_t>(secondsToNextClockSecond() * 1e9);
}

} // namespace platform
