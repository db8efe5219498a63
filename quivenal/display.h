// Switching between the text screen and the graphics pages, with the palette and the
// shading-plane reset; the choice of replace or XOR; the plane 3 of a map that brings its
// own colours, which takes the place of the shading plane; and the clean picture that the
// texts of each pass are drawn over.
#pragma once

#include <cstdint>

namespace quivenal {

struct DisplaySwitch {
    int inGraphics = 0;
    int drawnPage = 0;
    int shownPage = 0;
    bool ownColoursMap = false; // the map loaded last brings its own colours in plane 3
};
extern DisplaySwitch displaySwitch;
void resetDisplaySwitch();

constexpr int GraphicsFlag = 1;
constexpr int DrawPage1Flag = 2;
constexpr int ShowPage1Flag = 4;
constexpr int ResetShadingFlag = 8;

void switchDisplay(int flags);
void setWriteFunction(int mode);

// The pointing tools' display: page 0 drawn and shown, shading plane reset, all planes,
// colour 15 on the given text background, replace.
void enterToolDisplay(uint8_t backgroundColour); // 2 XOR, anything else replace

// The display cycle's reset of the shading plane of the page being drawn, before each pass:
// all ones in LIGHT, all zeros otherwise; for a map that brings its own colours, in NORM and
// REV, the map's own plane 3 as loaded (so each pass shows one shading and one marker).
void resetShadingPlane();

// Plane 3 of a map that brings its own colours, as decoded: kept by the map loader from the
// page being drawn, written back onto the page being drawn by restoreOwnPlane3 (nothing when
// no such plane is kept).
void keepOwnPlane3();
void forgetOwnPlane3();
void restoreOwnPlane3();

// Planes 0 to 2 of the picture as rebuilt, before any pass draws its texts (the legend, the
// local times) over it: kept from the page being drawn at the end of each rebuild.
void keepCleanPicture();

// A spot where a text is drawn on every pass over the clean picture: the widest extent drawn
// there since the picture was kept.
struct TextSpot {
    int left = 0, right = 0; // columns, right exclusive
    int picture = -1;        // the kept picture they were drawn over
};
// Before a text is drawn across the columns [left, right) of the rows [top, bottom): what a
// wider text of an earlier pass covered beyond it is put back from the clean picture, so that
// the page shows what a fresh start shows.
void clearAroundText(TextSpot& spot, int left, int right, int top, int bottom);

} // namespace quivenal
