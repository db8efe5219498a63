// The text screen: the 80 x 25 buffer of characters and attributes that the console writes and
// the backends show, and the size of the screen it fills.
#pragma once

#include <array>
#include <cstdint>

#include "pc/types.h"

namespace platform {

constexpr int ScreenWidth = 640;
constexpr int ScreenHeight = 350;
constexpr int CellHeight = 14; // the 8 x 14 font: 25 rows of 14 pixels fill 350

struct TextScreen {
    std::array<console::Cell, console::Columns * console::Rows> cells{};
    int column = 0; // 0-based cursor
    int row = 0;
    uint8_t attribute = 0x07;
    uint32_t serial = 0; // bumped by every change that shows
};
extern TextScreen textScreen;

void resetTextScreen(); // blanks in attribute 07h, cursor home, attribute 07h

} // namespace platform
