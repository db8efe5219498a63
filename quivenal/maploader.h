// Loading map n ("Map" + n + ".EGA") onto the page being drawn: decoding, recolouring of the
// older convention, the viewport, the title, the frame and the palette.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace quivenal {

struct LoadState {
    bool firstLoad = true;
    bool frameOn = true;
    std::array<uint8_t, 17> savedPalette{};
};
extern LoadState loadState;
void resetLoadState();

// The file name of map n: "Map" + n in decimal + ".EGA".
std::string mapFileName(int number);

void loadMap();

// The border: the four screen edges in the drawing state in force.
void drawFrame();

} // namespace quivenal
