// Switching between the text screen and the graphics pages, with the palette and the
// shading-plane reset; and the choice of replace or XOR.
#pragma once

#include <cstdint>

struct DisplaySwitch {
    int inGraphics = 0;
    int drawnPage = 0;
    int shownPage = 0;
};
extern DisplaySwitch displaySwitch;
void resetDisplaySwitch();

constexpr int GraphicsFlag = 1;
constexpr int DrawPage1Flag = 2;
constexpr int ShowPage1Flag = 4;
constexpr int ResetShadingFlag = 8;

void switchDisplay(int flags);
void setWriteFunction(int mode);  // 2 XOR, anything else replace
