// The moon on the map: a disc of 9 x 7 pixels on the sub-lunar point, drawn on every pass in
// the shading plane over whatever lies there. Its rim stands out from the ground; inside it
// the lit part carries the daylight mark and the dark part none, so the lit part, on the side
// the sun lights, shows in the palette's daylight colours. The moon's state is one record of
// its own.
#pragma once

#include <array>
#include <cstdint>

#include "quivenal/calendar.h"
#include "quivenal/moonposition.h"

namespace quivenal {

constexpr int MoonSymbolRows = 7;    // rows -3..3 around the point
constexpr int MoonSymbolColumns = 9; // columns -4..4; bit 0 the leftmost

// The symbol's pixels for a phase, a row a mask: the disc, its rim, and the lit part of the
// inside.
struct MoonSymbol {
    std::array<uint16_t, MoonSymbolRows> disc;
    std::array<uint16_t, MoonSymbolRows> rim;
    std::array<uint16_t, MoonSymbolRows> lit;
};
MoonSymbol moonSymbol(double illuminatedFraction, double brightLimbRad);

struct MoonState {
    // The position of the last computation, at most a minute of universal time from the one
    // shown; in between the earth's turn alone moves the sub-lunar point.
    bool isPlaced = false;
    DayNumber placedAt = 0;
    MoonPoint point{};
    // The phase, and the symbol drawn for it, of the last computation, at most three hours
    // from the time shown.
    bool isPhased = false;
    DayNumber phasedAt = 0;
    MoonSymbol symbol{};
    // Where the symbol goes on this pass, and the shading plane's bits under its disc before
    // the sun marker was drawn.
    bool isOnMap = false;
    int16_t x = 0;
    int16_t y = 0;
    std::array<uint16_t, MoonSymbolRows> ground{};
    // SHOWMOON applied before the clock knew its home place: its screen follows the first
    // picture.
    bool isScreenAsked = false;
};
extern MoonState moonState;
void resetMoonState();

// The sub-lunar point at a universal time, from the kept computation while it is no more than
// a minute away; the symbol for the phase then.
MoonPoint moonPointAt(DayNumber universalTime);

// On each pass with MOON, after the shading and before the sun marker: where the symbol goes,
// and the shading under it.
void placeMoonMarker();
// After the sun marker: the symbol, drawn over the sun marker where the two meet. Leaves the
// drawing state as the sun marker does.
void drawMoonMarker();

} // namespace quivenal
