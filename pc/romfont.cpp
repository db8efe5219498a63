#include "pc/romfont.h"

// Made by the build from the font files of data/.
extern const unsigned char romFont8x14[3584];
extern const bool romFont8x14Present;
extern const unsigned char romFont8x8[2048];
extern const bool romFont8x8Present;

namespace bios {

const uint8_t* romCharacterSet(int height) {
    if (height == 14 && romFont8x14Present) return romFont8x14;
    if (height == 8 && romFont8x8Present) return romFont8x8;
    return nullptr;
}

} // namespace bios
