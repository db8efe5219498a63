// The BIOS video service on the card model: mode sets, page selects, palette loads and the
// character-set ROM built from the embedded fonts.
#include "platform/pc.h"

extern const unsigned char romFont8x14[3584];
extern const bool romFont8x14Present;
extern const unsigned char romFont8x8[2048];
extern const bool romFont8x8Present;

namespace bios {

void setVideoMode(uint8_t mode) { adapter::setVideoMode(mode); }

void selectDisplayPage(int page) { adapter::selectShownPage(page); }

void setPaletteRegisters(const uint8_t* table) { adapter::loadPaletteRegisters(table); }

const uint8_t* romCharacterSet(int height) {
    if (height == 14 && romFont8x14Present) return romFont8x14;
    if (height == 8 && romFont8x8Present) return romFont8x8;
    return nullptr;
}

}  // namespace bios
