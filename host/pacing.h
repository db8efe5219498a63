// The refresh clock of a backend that presents at most once per display refresh, and the rest
// after a pass that showed nothing new.
#pragma once
#include <cstdint>

namespace platform {

struct RefreshPacing {
    int64_t periodNs = 1'000'000'000 / 60;
    int64_t nextNs = 0;                 // the next refresh may present from then on
    bool isLastSelectIdentical = false; // the last page select showed the same picture
};

// True when a refresh is due at nowNs; the deadline then moves on by one period.
bool takeDueRefresh(RefreshPacing& pacing, int64_t nowNs);

// How long to rest after a pass: until the clock's next second when the pass showed the same
// picture again and no key waits, else 0. Either way the next pass starts afresh.
int64_t idleRestNs(RefreshPacing& pacing);

} // namespace platform
