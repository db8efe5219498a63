// The adapter's character-set ROM: the 8 x 14 and 8 x 8 fonts compiled into the program.
#pragma once

#include <cstdint>

namespace bios {

// A ROM character set of height 14 or 8, 256 glyphs of one byte a row; nullptr when the
// adapter has none of that height.
const uint8_t* romCharacterSet(int height);

} // namespace bios
