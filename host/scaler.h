// The 640 x 350 screen at any size, shown 4:3 as a monitor shows it or with square pixels, where
// the world map has its true proportions. A whole-number pre-scale
// repeats each pixel; one bilinear step (pixman) then only ever shrinks that, so an edge
// between two screen pixels blends at most one target pixel and every screen pixel keeps an
// even block of its own colour.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/render.h"

namespace platform {

// The largest size a picture may have on either side.
constexpr int MaxPictureSide = 16384;

enum class FitMode {
    letterbox, // the whole picture, centred on black
    fill,      // the picture covers the target; the overflow is cut off evenly
};

// The shape the screen is shown in.
enum class Aspect {
    crt,    // 4:3, as a monitor showed it: pixels taller than wide
    square, // 640:350, each pixel square
};

// The size of a picture written to a file: none (width 0) is the screen as it is, 640 x 350.
struct PictureSize {
    int width = 0, height = 0;
    FitMode mode = FitMode::letterbox;
    Aspect aspect = Aspect::crt;
    int legendRows = 0; // the rows at the screen's foot that a fill never cuts
    bool isScreen() const { return width == 0; }
};

// Where the picture lies in a target: may reach outside the target with fill. A fill that cuts
// rows and has legend rows to keep cuts cutRows from the top of the map and as many from its
// bottom, just above the legend, and shows the legend whole below what is left of the map.
struct PictureArea {
    int x = 0, y = 0;
    int width = 0, height = 0;
    int cutRows = 0, legendRows = 0;
};
PictureArea pictureArea(int targetWidth, int targetHeight, FitMode mode,
                        Aspect aspect = Aspect::crt, int legendRows = 0);

// The screen rows the area shows, and the screen row of each of them.
int shownRows(const PictureArea& area);
int screenRowOf(const PictureArea& area, int shownRow);

// Draws rows [firstRow, firstRow + rowCount) of a target targetWidth pixels wide: the screen
// scaled to area, black around it. rows holds 0xRRGGBB pixels, strideBytes apart a row.
void scaleScreenRows(const ScreenPixels& screen, const PictureArea& area, int targetWidth,
                     int firstRow, int rowCount, uint32_t* rows, int strideBytes);

// Blend weights are in 1/128.
constexpr int BlendWeightOne = 128;

// One target pixel's two screen pixels along one axis and the weight of the second.
struct AxisTap {
    int16_t first = 0, second = 0;
    uint8_t weight = 0; // 0 to BlendWeightOne - 1
};

// The target pixels [firstTarget, endTarget) along one axis that take a screen pixel.
struct AxisReach {
    int firstTarget = 0, endTarget = 0;
    bool isEmpty() const { return firstTarget == endTarget; }
};

// The scaling of scaleScreenRows as a table: a tap for each column and row of the visible part
// [left, right) x [top, bottom) of the area in a target of width x height, with the same
// fixed-point arithmetic, so that any part of the target can be drawn on its own and comes out
// as it does in the whole.
struct ScaleMap {
    int width = 0, height = 0;
    int left = 0, right = 0, top = 0, bottom = 0;
    std::vector<AxisTap> columns, rows;   // from left and from top
    std::vector<AxisReach> columnReach;   // the target columns each screen column reaches
    std::vector<AxisReach> byteReach;     // and each eight of them, a byte of the card
    bool areColumnsWhole = false;         // every column takes one screen column
    bool areColumnsScreenColumns = false; // 1:1 across: column i takes screen column i - area.x
};
void buildScaleMap(ScaleMap& map, int width, int height, const PictureArea& area);

// The target columns that take screen columns [first, end), and screen columns
// [8 * firstByte, 8 * endByte).
AxisReach columnsReached(const ScaleMap& map, int first, int end);
AxisReach bytesReached(const ScaleMap& map, int firstByte, int endByte);

// The colours of the 16 indexes, and for each weight the blends of every upper and lower pair
// of them, made when a row of that weight is first drawn.
struct IndexColours {
    ScreenColours colours{};
    std::array<std::array<uint32_t, 256>, BlendWeightOne>
        rowBlends{}; // [weight][upper << 4 | lower]
    std::array<bool, BlendWeightOne> hasRowBlends{};
};
void setIndexColours(IndexColours& indexColours, const ScreenColours& colours);

// Draws the target rectangle from the screen's colour indexes: exactly what scaleScreenRows
// draws there from the screen in those colours. rows is the whole target, strideBytes a row.
void scaleIndexedRect(const ScreenIndexes& indexes, IndexColours& colours, const ScaleMap& map,
                      const PixelRect& rect, uint32_t* rows, int strideBytes);

// The same for spans of columns of one target row y of the area's visible rows: row is that
// row's pixels.
void scaleIndexedSpans(const ScreenIndexes& indexes, IndexColours& colours, const ScaleMap& map,
                       int y, const AxisReach* spans, int spanCount, uint32_t* row);

} // namespace platform
