#include "quivenal/display.h"

#include <algorithm>
#include <array>

#include "common/mapfile.h"
#include "ega/ega.h"
#include "pc/adapter.h"
#include "quivenal/palette.h"
#include "quivenal/state.h"

namespace quivenal {

DisplaySwitch displaySwitch;

namespace {

constexpr uint8_t AllPlanes = 15;
constexpr uint8_t ShadingPlane = 8;
// A plane number, unlike the two masks above: 1 << 3 is 8, so this is the same plane as
// ShadingPlane.
constexpr int OwnPlane = 3;

// Plane 3 of the last map of the "N" kind, as decoded.
struct OwnPlane3 {
    // The bytes count only while this is true; dropping the copy just clears the flag.
    bool kept = false;
    std::array<uint8_t, mapfile::DecodedPlaneBytes> bytes{};
};
OwnPlane3 ownPlane3;

// Planes 0 to 2 of the picture as rebuilt; plane 3 is shaded anew on every pass.
constexpr int CleanPlanes = 3;
struct CleanPicture {
    int number = 0; // counts the pictures kept
    std::array<std::array<uint8_t, mapfile::DecodedPlaneBytes>, CleanPlanes> planes{};
};
CleanPicture cleanPicture;

void programGraphics(uint8_t index, uint8_t value) {
    // A word written to the index port sets the index from its low byte and the register from its
    // high byte, so index 8 with value 0xFF goes out as 0xFF08.
    adapter::outWord(adapter::GraphicsIndexPort, static_cast<uint16_t>(index | (value << 8)));
}

void fillShadingPlane() {
    ega::fillPlanes(settings.screenMode == LightMode ? 15 : 0, ShadingPlane, ega::ReplaceFunction);
}

} // namespace

void resetDisplaySwitch() {
    displaySwitch = DisplaySwitch{};
    ownPlane3.kept = false;
    cleanPicture.number = 0;
}

// The flags add up: 3 draws on page 1 while page 0 is shown, 5 does the reverse, and 9 uses page 0
// for both and refills the shading plane. Without GraphicsFlag the page and shading flags have no
// effect.
void switchDisplay(int flags) {
    if ((flags & GraphicsFlag) == 0) {
        // Page 1 keeps the picture on view across the text screen.
        if (state.page0Address && state.page1Address && displaySwitch.shownPage == 0)
            ega::copyPage(*state.page0Address, *state.page1Address, AllPlanes);
        ega::leaveGraphics();
    } else {
        if (displaySwitch.inGraphics != 1) {
            ega::enterGraphics();
            // Page 1 is put on view while page 0 is refilled from it, so the copying is not seen.
            ega::setPages(1, 0);
            ega::setPalette(palette);
            if (state.page0Address && state.page1Address)
                ega::copyPage(*state.page1Address, *state.page0Address, AllPlanes);
        }
        displaySwitch.drawnPage = (flags & DrawPage1Flag) ? 1 : 0;
        displaySwitch.shownPage = (flags & ShowPage1Flag) ? 1 : 0;
        ega::setPages(displaySwitch.shownPage, displaySwitch.drawnPage);
        ega::setPalette(palette);
        // Drawing is left limited to the shading plane; a caller that wants all planes must set
        // the mask after this call, as enterToolDisplay does.
        ega::egaState.planeMask = ShadingPlane;
        // A map that brings its own colours keeps its plane 3.
        if ((flags & ResetShadingFlag) && !displaySwitch.ownColoursMap) fillShadingPlane();
    }
    displaySwitch.inGraphics = flags & GraphicsFlag;
}

void setWriteFunction(int mode) {
    ega::egaState.writeFunction = mode == 2 ? ega::XorFunction : ega::ReplaceFunction;
    ega::setDrawingState(-1, -1);
}

void resetShadingPlane() {
    if (!displaySwitch.ownColoursMap) {
        fillShadingPlane();
        return;
    }
    // The shading and the markers of the last pass on this page go; the map's own plane 3
    // comes back. LIGHT and DARK draw neither shading nor sun marker, so without the moon they
    // leave the plane alone.
    if (settings.screenMode == NormMode || settings.screenMode == RevMode || settings.showMoon)
        restoreOwnPlane3();
}

void enterToolDisplay(uint8_t backgroundColour) {
    switchDisplay(GraphicsFlag | ResetShadingFlag);
    ega::egaState.planeMask = 15;
    ega::egaState.backgroundColour = backgroundColour;
    ega::egaState.colour = 15;
    setWriteFunction(0);
    ega::setDrawingState(-1, -1);
}

// Must run while the drawn page holds the bare map, since a marker or shading already in plane 3
// would be kept as part of it.
void keepOwnPlane3() {
    programGraphics(adapter::ModeIndex, 0x00);
    // In read mode 0 a read returns the bytes of the one plane selected here.
    programGraphics(adapter::ReadMapSelectIndex, OwnPlane);
    const uint16_t base = ega::egaState.drawAddress;
    for (int i = 0; i < mapfile::DecodedPlaneBytes; ++i)
        ownPlane3.bytes[static_cast<std::size_t>(i)] =
            adapter::readVideo(static_cast<uint16_t>(base + i));
    ownPlane3.kept = true;
}

void forgetOwnPlane3() {
    ownPlane3.kept = false;
}

void restoreOwnPlane3() {
    if (!ownPlane3.kept) return;
    // Plain writes of whole bytes to plane 3 alone.
    programGraphics(adapter::ModeIndex, 0x00);
    // No rotation or logic function, no set/reset and a full bit mask let each byte reach the
    // plane unchanged; leftover XOR or mask settings would corrupt the copy.
    programGraphics(adapter::DataRotateIndex, 0x00);
    programGraphics(adapter::EnableSetResetIndex, 0x00);
    programGraphics(adapter::BitMaskIndex, 0xFF);
    adapter::outWord(adapter::SequencerIndexPort,
                     static_cast<uint16_t>(adapter::MapMaskIndex | ((1 << OwnPlane) << 8)));
    const uint16_t base = ega::egaState.drawAddress;
    for (int i = 0; i < mapfile::DecodedPlaneBytes; ++i)
        adapter::writeVideo(static_cast<uint16_t>(base + i),
                            ownPlane3.bytes[static_cast<std::size_t>(i)]);
    // The registers were written directly, so the drawing state is set up again for the routines
    // that rely on it.
    ega::setDrawingState(-1, -1);
}

void keepCleanPicture() {
    programGraphics(adapter::ModeIndex, 0x00);
    const uint16_t base = ega::egaState.drawAddress;
    for (int plane = 0; plane < CleanPlanes; ++plane) {
        programGraphics(adapter::ReadMapSelectIndex, static_cast<uint8_t>(plane));
        auto& bytes = cleanPicture.planes[static_cast<std::size_t>(plane)];
        for (int i = 0; i < mapfile::DecodedPlaneBytes; ++i)
            bytes[static_cast<std::size_t>(i)] =
                adapter::readVideo(static_cast<uint16_t>(base + i));
    }
    ++cleanPicture.number;
}

namespace {

constexpr int ScreenWidth = 640;
constexpr int BytesPerRow = ScreenWidth / 8;
constexpr int ScreenHeight = mapfile::DecodedPlaneBytes / BytesPerRow;

// The bits of byte column `column` that lie in [left, right).
uint8_t columnMask(int column, int left, int right) {
    uint8_t mask = 0;
    for (int bit = 0; bit < 8; ++bit) {
        const int x = column * 8 + bit;
        if (x >= left && x < right) mask = static_cast<uint8_t>(mask | (0x80 >> bit));
    }
    return mask;
}

// Planes 0 to 2 of the clean picture back into [left, right) x [top, bottom) of the page
// being drawn; plane 3 keeps what this pass shaded.
void restoreCleanArea(int left, int right, int top, int bottom) {
    left = std::max(left, 0), right = std::min(right, ScreenWidth);
    top = std::max(top, 0), bottom = std::min(bottom, ScreenHeight);
    if (cleanPicture.number == 0 || left >= right || top >= bottom) return;
    // Write mode 0, each byte's bits outside the area taken from the latches a read loads.
    programGraphics(adapter::ModeIndex, 0x00);
    programGraphics(adapter::DataRotateIndex, 0x00);
    programGraphics(adapter::EnableSetResetIndex, 0x00);
    const uint16_t base = ega::egaState.drawAddress;
    for (int plane = 0; plane < CleanPlanes; ++plane) {
        adapter::outWord(adapter::SequencerIndexPort,
                         static_cast<uint16_t>(adapter::MapMaskIndex | ((1 << plane) << 8)));
        const auto& bytes = cleanPicture.planes[static_cast<std::size_t>(plane)];
        for (int column = left / 8; column <= (right - 1) / 8; ++column) {
            programGraphics(adapter::BitMaskIndex, columnMask(column, left, right));
            for (int y = top; y < bottom; ++y) {
                const int offset = y * BytesPerRow + column;
                const auto address = static_cast<uint16_t>(base + offset);
                adapter::readVideo(address);
                adapter::writeVideo(address, bytes[static_cast<std::size_t>(offset)]);
            }
        }
    }
    programGraphics(adapter::BitMaskIndex, 0xFF);
    ega::setDrawingState(-1, -1);
}

} // namespace

void clearAroundText(TextSpot& spot, int left, int right, int top, int bottom) {
    if (spot.picture != cleanPicture.number) spot = {left, right, cleanPicture.number};
    if (spot.left < left) restoreCleanArea(spot.left, std::min(left, spot.right), top, bottom);
    if (spot.right > right) restoreCleanArea(std::max(right, spot.left), spot.right, top, bottom);
    spot.left = std::min(spot.left, left);
    spot.right = std::max(spot.right, right);
}

} // namespace quivenal
