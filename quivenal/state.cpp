/*
 * Holds the shared settings and run-time state, and fills the integer shading's angle tables,
 * which stay zero until buildAngleTables runs.
 */
#include "quivenal/state.h"

#include <cmath>

namespace quivenal {

Settings settings;
std::string paramBuffer = "map1";
SharedState state;

AngleTable SineTable{};
AngleTable SineStep{};
AngleTable ArcTanTable{};
AngleTable ArcTanStep{};

void buildAngleTables() {
    const double pi = std::acos(-1.0);
    for (int i = 0; i < AngleTableSize; ++i) {
        // Entry 128 is the right angle, 16384; the arctangent's entry 128 is 45 degrees, 8192.
        SineTable[i] = static_cast<int16_t>(std::lround(std::sin(i * pi / 256) * sineScale));
        ArcTanTable[i] = static_cast<int16_t>(std::lround(std::atan(i / 128.0) * 32768 / pi));
    }
    for (int i = 1; i < AngleTableSize; ++i) {
        SineStep[i - 1] = static_cast<int16_t>(SineTable[i] - SineTable[i - 1]);
        ArcTanStep[i - 1] = static_cast<int16_t>(ArcTanTable[i] - ArcTanTable[i - 1]);
    }
    // No entry follows the last, so interpolation there adds nothing.
    SineStep[128] = 0;
    ArcTanStep[128] = 0;
}

void resetSharedState() {
    settings = Settings{};
    paramBuffer = "map1";
    state = SharedState{};
}

} // namespace quivenal
