// The pointer and its cross-hair cursor. The cursor is drawn straight into the drawn page
// over a saved 24 x 16 pixel area: three bytes by sixteen rows in each of the four planes.
#include "ega/pointer.h"

#include <algorithm>

#include "ega/ega.h"

namespace ega {

PointerState pointerState;

namespace {

// Mouse driver functions.
constexpr uint16_t MouseReset = 0;
constexpr uint16_t MouseReadState = 3;
constexpr uint16_t MouseSetPosition = 4;
constexpr uint16_t MousePressData = 5;
constexpr uint16_t MouseButtonCount = 3;
constexpr uint16_t MouseHorizontalRange = 7;
constexpr uint16_t MouseVerticalRange = 8;
constexpr uint16_t MousePresent = 0xFFFF;

constexpr uint8_t MouseNotProbed = 0;
constexpr uint8_t MouseFound = 1;
constexpr uint8_t NoMouse = 2;

constexpr uint16_t EscButton = 4;
constexpr uint8_t EscKey = 27;
constexpr uint8_t BlinkTickBit = 0x04;

constexpr int AreaRows = 16;
constexpr int AreaRowBytes = 3;
constexpr int AreaPlaneBytes = AreaRows * AreaRowBytes;

// The cross-hair, one 16-bit row each, bit 15 the leftmost column; the hot spot is column 8,
// row 8 and is itself left open.
constexpr uint16_t CursorPattern[AreaRows] = {
    0x0000, 0x0000, 0x0000, 0x0000, 0x01C0, 0x01C0, 0x0080, 0x0C98,
    0x0F78, 0x0C98, 0x0080, 0x01C0, 0x01C0, 0x0000, 0x0000, 0x0000,
};

struct KeyMove {
    uint8_t code; // a character, or the second code of an extended key
    int16_t dx, dy;
};

constexpr KeyMove KeyTable[] = {
    {72, 0, -1},      // Up arrow, "H"
    {77, 1, 0},       // Right arrow, "M"
    {80, 0, 1},       // Down arrow, "P"
    {75, -1, 0},      // Left arrow, "K"
    {71, -800, -800}, // Home, "G"
    {79, 800, 800},   // End, "O"
    {160, 0, -8},     //
    {116, 8, 0},      // Ctrl+Right arrow, "t"
    {164, 0, 8},      //
    {115, -8, 0},     // Ctrl+Left arrow, "s"
    {119, 0, -1},     // Ctrl+Home, "w"
    {117, 0, -1},     // Ctrl+End, "u"
    {56, 0, -8},      // "8"
    {54, 8, 0},       // "6"
    {50, 0, 8},       // "2"
    {52, -8, 0},      // "4"
    {174, 0, -1},     //
    {182, 0, -1},     //
};

// The last entry for the code, or nullptr.
const KeyMove* findKeyMove(uint8_t code) {
    const KeyMove* found = nullptr;
    for (const KeyMove& move : KeyTable)
        if (move.code == code) found = &move;
    return found;
}

int16_t clampTo(int value, int low, int high) {
    return static_cast<int16_t>(std::clamp(value, low, high));
}

// The page row and byte column of the area's top left byte.
int areaTopRow() {
    return pointerState.cursorY - 8;
}
int areaLeftColumn() {
    return (pointerState.cursorX - 1) / 8 - 1;
}

// Area bytes off the page (at the edges) are neither saved, drawn nor restored.
bool isAreaByteShown(int row, int column) {
    return row >= 0 && row <= egaState.maxY && column >= 0 && column < (egaState.maxX + 1) / 8;
}

uint16_t areaByteAddress(int row, int column) {
    return static_cast<uint16_t>(egaState.drawAddress + egaState.rowOffset[row] + column);
}

// The masks of an area row, left byte first: the pattern row shifted so that its column 0
// falls on pixel cursorX - 8.
uint8_t areaByteMask(int areaRow, int byte, int shift) {
    const uint32_t pattern = CursorPattern[areaRow];
    const uint32_t row = (pattern << 8) >> (8 - shift);
    return static_cast<uint8_t>(row >> (8 * (2 - byte)));
}

} // namespace

void resetPointer() {
    pointerState = PointerState{};
}

void mouseCall(mouse::Registers& registers) {
    if (mouse::isDriverInstalled()) mouse::interrupt(registers);
}

void initPointer() {
    if (pointerState.mouseState == MouseNotProbed) {
        mouse::Registers reset{MouseReset};
        mouseCall(reset);
        if (reset.ax == MousePresent) {
            pointerState.mouseState = MouseFound;
            mouse::Registers horizontal{MouseHorizontalRange, 0, 0, 639};
            mouseCall(horizontal);
            mouse::Registers vertical{MouseVerticalRange, 0, 0, 349};
            mouseCall(vertical);
        } else {
            pointerState.mouseState = NoMouse;
        }
    }
    pointerState.cursorX = 1;
    pointerState.cursorY = 0;
    pointerState.cursorShown = false;
}

void dropPendingPresses() {
    if (pointerState.mouseState != MouseFound) return;
    for (uint16_t button = 0; button < MouseButtonCount; ++button) {
        mouse::Registers presses{MousePressData, button};
        mouseCall(presses);
    }
}

void hideCursor() {
    if (pointerState.cursorShown) {
        setGraphics(adapter::BitMaskIndex, 0xFF);
        setGraphics(adapter::ModeIndex, 0x00);
        setGraphics(adapter::EnableSetResetIndex, 0x00);
        const int top = areaTopRow();
        const int left = areaLeftColumn();
        for (int plane = 0; plane < adapter::PlaneCount; ++plane) {
            setSequencer(adapter::MapMaskIndex, static_cast<uint8_t>(1 << plane));
            const uint8_t* saved = &pointerState.savedArea[plane * AreaPlaneBytes];
            for (int r = 0; r < AreaRows; ++r)
                for (int b = 0; b < AreaRowBytes; ++b)
                    if (isAreaByteShown(top + r, left + b))
                        adapter::writeVideo(areaByteAddress(top + r, left + b),
                                            saved[r * AreaRowBytes + b]);
        }
    }
    pointerState.cursorShown = false;
    setDrawingState(-1, -1);
}

void drawCursor() {
    setGraphics(adapter::BitMaskIndex, 0xFF);
    setGraphics(adapter::ModeIndex, 0x00);
    setGraphics(adapter::SetResetIndex, (bios::tickByte() & BlinkTickBit) ? 0x0F : 0x00);
    setGraphics(adapter::EnableSetResetIndex, 0x0F);
    setSequencer(adapter::MapMaskIndex, 0x0F);
    const int shift = 7 - (pointerState.cursorX - 1) % 8;
    const int top = areaTopRow();
    const int left = areaLeftColumn();
    // Once saved, only plane 3's pass is needed to draw the cross-hair again.
    const bool isSaving = !pointerState.cursorShown;
    for (int plane = isSaving ? 0 : 3; plane < adapter::PlaneCount; ++plane) {
        setGraphics(adapter::ReadMapSelectIndex, static_cast<uint8_t>(plane));
        uint8_t* saved = &pointerState.savedArea[plane * AreaPlaneBytes];
        for (int r = 0; r < AreaRows; ++r) {
            for (int b = 0; b < AreaRowBytes; ++b) {
                const bool isShown = isAreaByteShown(top + r, left + b);
                const uint16_t address = isShown ? areaByteAddress(top + r, left + b) : 0;
                if (isShown) {
                    const uint8_t value = adapter::readVideo(address);
                    if (isSaving) saved[r * AreaRowBytes + b] = value;
                }
                if (plane == 3) {
                    setGraphics(adapter::BitMaskIndex, areaByteMask(r, b, shift));
                    if (isShown) adapter::writeVideo(address, 0);
                }
            }
        }
    }
    pointerState.cursorShown = true;
}

void moveCursor(int16_t x, int16_t y) {
    if (x != pointerState.cursorX || y != pointerState.cursorY) {
        hideCursor();
        pointerState.cursorX = clampTo(x, 1, egaState.maxX);
        pointerState.cursorY = clampTo(y, 0, egaState.maxY);
    }
    drawCursor();
    if (pointerState.mouseState == MouseFound) {
        mouse::Registers position{MouseSetPosition, 0, static_cast<uint16_t>(pointerState.cursorX),
                                  static_cast<uint16_t>(pointerState.cursorY)};
        mouseCall(position);
    }
}

void pollPointer(int16_t& x, int16_t& y, uint16_t& buttons) {
    if (pointerState.mouseState == MouseFound) {
        bios::waitForTickChange(pointerState.lastTick);
        pointerState.lastTick = bios::tickByte();
        mouse::Registers state{MouseReadState};
        mouseCall(state);
        buttons = state.bx;
        x = static_cast<int16_t>(state.cx);
        y = static_cast<int16_t>(state.dx);
    } else {
        buttons = 0;
    }
    buttons |= (bios::shiftFlags() >> 2) & 3;
    while (console::keyPressed()) {
        uint8_t code = console::readKey();
        if (code == 0)
            code = console::readKey();
        else if (code == EscKey)
            buttons |= EscButton;
        if (const KeyMove* move = findKeyMove(code)) {
            x = clampTo(x + move->dx, 0, egaState.maxX);
            y = clampTo(y + move->dy, 0, egaState.maxY);
        }
    }
    moveCursor(x, y);
}

} // namespace ega
