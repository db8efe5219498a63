// The window's picture from one present to the next: what the last present showed of the
// screen, so that the next one scales and hands on only the window pixels that the changed
// screen pixels reach. Any backend that draws into 0xRRGGBB pixels of its own uses it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/render.h"
#include "host/scaler.h"
#include "pc/adapter.h"

namespace platform {

// The window's pixels: 0xRRGGBB, strideBytes a row.
struct WindowPixels {
    uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    int strideBytes = 0;
};

// Bit b of word b / 64: byte b of a screen row (pixels 8b to 8b + 7).
using RowBytesMask = std::array<uint64_t, 2>;
static_assert(adapter::RowBytes <= 128);

struct ShownScreen {
    Aspect aspect = Aspect::crt; // the shape the screen is shown in
    bool isShown = false;        // false until the first present
    bool isGraphics = false;
    uint32_t frameSerial = 0;
    uint32_t textSerial = 0;
    std::array<uint8_t, adapter::PaletteRegisterCount> palette{};
    // The graphics page shown, and where it lies in the planes: drawing on the hidden page
    // changes the frame serial only.
    std::array<std::array<uint8_t, adapter::PageBytes>, adapter::PlaneCount> planes{};
    uint16_t pageOffset = 0;
    std::array<console::Cell, console::Columns * console::Rows> cells{};
    int cursorColumn = 0, cursorRow = 0;
    ScreenIndexes indexes{};
    IndexColours colours;
    WindowPixels window;
    ScaleMap map;
    std::array<RowBytesMask, ScreenHeight> changedBytes{}; // by the present
    std::vector<PixelRect> changedWindow;                  // window rectangles drawn
};

// Whether the screen on view differs from what the last present showed.
bool hasScreenChanged(ShownScreen& shown);

// Draws into the window what changed on the screen since the last present: everything when
// isWhole, or when the mode, the palette or the window's pixels changed. Returns the window
// rectangles drawn, for the backend to push.
const std::vector<PixelRect>& presentScreen(ShownScreen& shown, const WindowPixels& window,
                                            bool isWhole);

} // namespace platform
