/*
 * Loads the map chosen in the settings into video memory, or fills the page with ocean when there
 * is none, and then sets the viewport, title, frame and palette to match. loadMap drives the whole
 * sequence, and the marker in the map's header decides about recolouring, palette and frame. What
 * must survive from one map to the next is kept in loadState and in displaySwitch.ownColoursMap.
 */
#include "quivenal/maploader.h"

#include <algorithm>

#include "common/mapfile.h"
#include "ega/draw.h"
#include "ega/ega.h"
#include "ega/text.h"
#include "pc/adapter.h"
#include "pc/exitchain.h"
#include "pc/files.h"
#include "quivenal/display.h"
#include "quivenal/palette.h"
#include "quivenal/state.h"
#include "quivenal/viewport.h"

namespace quivenal {

// savedPalette holds the palette from before a map with its own colours, and frameOn whether the
// frame is drawn; both outlast a single loadMap.
LoadState loadState;

namespace {

constexpr uint8_t AllPlanes = 15;
constexpr uint8_t FrameColour = 15;
constexpr uint8_t TitleColour = 15;
constexpr std::size_t MaxTitleLength = 30;

ega::VideoAddress page0() {
    return state.page0Address.value_or(ega::Page0Address);
}
ega::VideoAddress page1() {
    return state.page1Address.value_or(ega::Page1Address);
}

void programGraphics(uint8_t index, uint8_t value) {
    // One word write fills the index register from the low byte and its data register from the
    // high byte: index 5 with value 2 goes out as 0x0205.
    adapter::outWord(adapter::GraphicsIndexPort, static_cast<uint16_t>(index | (value << 8)));
}

// The kind marker of a header: field 12, or "!0" when its length is below 2 or above 7.
std::string markerOf(const mapfile::MapHeader& header) {
    const int length = mapfile::headerFieldLength(header, mapfile::MarkerField);
    if (length < 2 || length > mapfile::HeaderFieldBytes - 1) return "!0";
    return mapfile::headerField(header, mapfile::MarkerField);
}

bool bringsOwnColours(const std::string& marker) {
    // The size test also covers the empty marker loadMap has when no map is open.
    return marker.size() >= 2 && marker[1] == 'N';
}

std::string mapTitle(bool mapLoaded, const mapfile::MapHeader& header) {
    std::string title = std::to_string(settings.mapNumber);
    bool piecesValid = mapLoaded;
    // One piece longer than 7 characters drops all three, leaving the number alone. Three full
    // pieces and the space take 22 characters, so the cut to 30 only matters for a number of more
    // than eight digits.
    for (int field = 13; field <= 15; ++field)
        piecesValid = piecesValid && mapfile::headerFieldLength(header, field) <= 7;
    if (piecesValid) {
        title += ' ';
        for (int field = 13; field <= 15; ++field) title += mapfile::headerField(header, field);
    }
    if (title.size() > MaxTitleLength) title.resize(MaxTitleLength);
    return title;
}

void drawTitle(const std::string& title) {
    const uint8_t background = ega::egaState.backgroundColour;
    ega::egaState.colour = TitleColour;
    ega::egaState.planeMask = AllPlanes;
    ega::egaState.backgroundColour = ega::TransparentBackground;
    // Right-aligned at 8 pixels a character: with maxX 639 and 10 characters the text starts at
    // 557 and ends at 636, clear of the frame in column 639. Row 1 likewise keeps it below the top
    // edge. Colour and plane mask stay changed on return; only the background is put back.
    const int left = ega::egaState.maxX - 8 * static_cast<int>(title.size()) - 2;
    ega::drawText(static_cast<int16_t>(left), 1, title);
    ega::egaState.backgroundColour = background;
}

// A damaged map ends the clock with a disk read error, as reading past its end would, and
// names itself after the error's own message.
void failIfDamaged(dos::File& file) {
    const std::string damage = mapfile::mapDamage(file);
    if (damage.empty()) return;
    // Copied before the file is abandoned, because both messages below need it.
    const std::string name = file.hostPath;
    dos::abandonFile(file);
    dos::noteFailure(name + ": " + damage);
    throw dos::RunError(dos::DiskReadError, "damaged map " + name);
}

} // namespace

// The four edges of the screen. A span sets the pixels of a horizontal line, each once, in
// the same drawing state, whole bytes at a time.
void drawFrame() {
    // Draws in the colour and plane mask in force, so loadMap sets both after the title. maxX and
    // maxY are the last pixels themselves, not the width and height.
    const int16_t maxX = ega::egaState.maxX;
    const int16_t maxY = ega::egaState.maxY;
    ega::fillSpan(0, 0, maxX);
    ega::drawLine(0, 0, 0, maxY);
    ega::fillSpan(0, maxY, maxX);
    ega::drawLine(maxX, 0, maxX, maxY);
}

void resetLoadState() {
    loadState = LoadState{};
}

std::string mapFileName(int number) {
    return "Map" + std::to_string(number) + ".EGA";
}

void loadMap() {
    dos::File file;
    bool mapOpen = false;
    mapfile::MapBounds bounds = viewport.bounds;
    if (settings.mapNumber > 0)
        mapOpen = dos::openForReading(file, mapFileName(settings.mapNumber),
                                      dos::FileMode::readRecords) == 0;
    // Checked before the display or palette is touched, so a damaged map throws with the old
    // picture still in place.
    if (mapOpen) failIfDamaged(file);
    if (!mapOpen) {
        // Without a map the first load takes the whole world; a later one keeps the bounds already
        // in the viewport.
        if (loadState.firstLoad) bounds = mapfile::MapBounds{90, -90, -180, 180};
        settings.mapNumber = 0;
    }

    loadState.firstLoad = false;
    // The palette to end with. It is held aside because loadingPalette may replace it during the
    // load, and the marker may still change it below.
    PaletteTable keep = palette;
    if (settings.hideChanges) {
        // The old picture moves to page 1 and stays on show there while the new one is built. When
        // page 0 is not the page shown, nothing is copied.
        if (ega::egaState.shownAddress == page0()) ega::copyPage(page0(), page1(), AllPlanes);
        switchDisplay(GraphicsFlag | ShowPage1Flag);
    } else {
        palette = loadingPalette;
        switchDisplay(GraphicsFlag);
    }

    mapfile::MapHeader header;
    std::string marker;
    if (mapOpen) {
        try {
            mapfile::readMapPlanes(file, header, settings.useRam);
        } catch (...) {
            dos::abandonFile(file);
            throw;
        }
        marker = markerOf(header);
        if (bringsOwnColours(marker))
            keepOwnPlane3();
        else
            forgetOwnPlane3();
        ega::setDrawingState(ega::ReplaceFunction, -1);
        // A header whose marker has an unusable length also comes here, since markerOf turns it
        // into this one.
        if (marker == "!0") {
            ega::recolourPage(6, 3);
            ega::recolourPage(4, 0);
        }
        dos::closeFile(file);
        bounds = mapfile::headerBounds(header);
    } else {
        forgetOwnPlane3();
        ega::setDrawingState(ega::ReplaceFunction, -1);
        // A full bit mask lets the fill write all eight pixels of each byte, whatever mask was
        // left by earlier drawing.
        programGraphics(adapter::BitMaskIndex, 0xFF);
        ega::fillPage(ega::egaState.drawAddress, mapfile::OceanColour, AllPlanes);
    }

    setViewport(bounds);
    if (settings.showMapName) drawTitle(mapTitle(mapOpen, header));

    ega::egaState.planeMask = AllPlanes;
    ega::egaState.colour = FrameColour;
    if (mapOpen && bringsOwnColours(marker)) {
        // Saved only on entering from a map without its own colours. Between two such maps in a
        // row a second save would replace the user's palette with the first map's.
        if (!displaySwitch.ownColoursMap) loadState.savedPalette = keep;
        loadState.frameOn = marker[0] != '!';
        // A marker of exactly two characters selects the standard palette; a longer one leaves the
        // palette that was in force on entry.
        if (marker.size() == 2) keep = standardPalette;
        displaySwitch.ownColoursMap = true;
    } else if (displaySwitch.ownColoursMap) {
        // Leaving such a map brings back the saved palette and the frame, which a marker starting
        // with an exclamation mark had turned off.
        keep = loadState.savedPalette;
        displaySwitch.ownColoursMap = false;
        loadState.frameOn = true;
    }
    if (loadState.frameOn) drawFrame();

    palette = keep;
    // With hideChanges there is no switch here, so page 1 is still the one selected on return.
    if (!settings.hideChanges) switchDisplay(GraphicsFlag);
}

} // namespace quivenal
