// The pointer: a position driven by the mouse and the keyboard, three button bits, and the
// blinking cross-hair cursor drawn straight into the frame buffer over a saved area.
#pragma once

#include <array>
#include <cstdint>

#include "pc/pc.h"

namespace ega {

struct PointerState {
    uint8_t mouseState = 0; // 0 not yet probed, 1 mouse present, 2 no mouse
    int16_t cursorX = 1;
    int16_t cursorY = 0;
    bool cursorShown = false;
    std::array<uint8_t, 192> savedArea{}; // planes 0..3, 16 rows of 3 bytes each
    uint8_t lastTick = 0;
};

extern PointerState pointerState;

void resetPointer(); // power-on state, mouse not probed (for tests)

void initPointer();
void pollPointer(int16_t& x, int16_t& y, uint16_t& buttons);
// Forgets the button presses the driver has counted since its last read (a button held
// down still shows): a tool starts with none pending. Waiting keys stay.
void dropPendingPresses();
void moveCursor(int16_t x, int16_t y);
void hideCursor();
void drawCursor();
void mouseCall(mouse::Registers& registers);

} // namespace ega
