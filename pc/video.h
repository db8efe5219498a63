// The BIOS video service: set mode (10h graphics, 03h text; bit 7 keeps video memory), select
// the display page (waits for the next display refresh, as a flip at vertical retrace does)
// and load the 17 palette registers.
#pragma once

#include <cstdint>

namespace bios {

void setVideoMode(uint8_t mode);
void selectDisplayPage(int page);
void setPaletteRegisters(const uint8_t* table);

} // namespace bios
