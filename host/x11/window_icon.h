// The window's icon for the window manager: the program's icon drawing made at build time at
// 32 and 64 pixels, laid out as _NET_WM_ICON holds it: for each size its width and height,
// then its pixels row by row as 0xAARRGGBB, not premultiplied.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

extern const uint32_t windowIcon[];
extern const std::size_t windowIconWords;

} // namespace platform
