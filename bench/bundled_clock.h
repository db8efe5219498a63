// The clock on its bundled world map and configuration, as the benchmarks start it.
#pragma once

// As start-up leaves it, with the bundled cities, and the 15-degree grid when asked.
void startBundledClock(bool withGrid);

// As a running clock fast-forwards: cities, marks and the full legend, the clock fixed and a
// time ratio moving the display time on by an hour a pass.
void startFastForwardingClock();

// One pass of that clock: draws the hidden page and shows it.
void passOfFastForwardingClock();
