// The 640 x 350 screen at any size, shown 4:3 as a monitor shows it. A whole-number pre-scale
// repeats each pixel; one bilinear step (pixman) then only ever shrinks that, so an edge
// between two screen pixels blends at most one target pixel and every screen pixel keeps an
// even block of its own colour.
#pragma once

#include <cstdint>

#include "platform/screen.h"

namespace platform {

// The largest size a picture may have on either side.
constexpr int MaxPictureSide = 16384;

enum class FitMode {
    letterbox, // the whole picture, centred on black
    fill,      // the picture covers the target; the overflow is cut off evenly
};

// The size of a picture written to a file: none (width 0) is the screen as it is, 640 x 350.
struct PictureSize {
    int width = 0, height = 0;
    FitMode mode = FitMode::letterbox;
    bool isScreen() const { return width == 0; }
};

// Where the 4:3 picture lies in a target: may reach outside the target with fill.
struct PictureArea {
    int x = 0, y = 0;
    int width = 0, height = 0;
};
PictureArea pictureArea(int targetWidth, int targetHeight, FitMode mode);

// Draws rows [firstRow, firstRow + rowCount) of a target targetWidth pixels wide: the screen
// scaled to area, black around it. rows holds 0xRRGGBB pixels, strideBytes apart a row.
void scaleScreenRows(const ScreenPixels& screen, const PictureArea& area, int targetWidth,
                     int firstRow, int rowCount, uint32_t* rows, int strideBytes);

} // namespace platform
