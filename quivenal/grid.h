// The latitude/longitude grid with its labels, and the sun marker drawn in XOR.
#pragma once

#include <cstdint>

namespace quivenal {

void drawGrid();
void gridLineAcross(int16_t x1, int16_t y, int16_t x2);
void gridLineDown(int16_t x, int16_t y1, int16_t y2);
void drawSunMarker();

} // namespace quivenal
