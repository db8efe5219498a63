// The sunlit half of the earth, marked in plane 3 row by row, by real arithmetic or by the
// integer tables.
#pragma once

#include <cstdint>

namespace quivenal {

int16_t tableSine(int16_t a);
int16_t tableArcTan(int32_t y, int32_t x);
int16_t integerSqrt(int32_t n);

void drawSunlitArea(double sunLatitude, double sunLongitude);

} // namespace quivenal
