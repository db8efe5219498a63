#include "platform/adapter.h"

#include <algorithm>

namespace adapter {

Card card;

// The colours a mode set loads: the eight standard colours (brown at 6), then their bright forms.
const std::array<uint8_t, PaletteRegisterCount> DefaultPalette = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38,
    0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x00};

namespace {

// The register values a mode set leaves: everything 0 but the map mask, the colour
// don't-care and the bit mask.
void resetRegisterFile() {
    card.sequencer = Sequencer{};
    card.graphics = GraphicsController{};
    card.latches = {};
}

void writeSequencer(uint8_t index, uint8_t value) {
    if (index == MapMaskIndex) card.sequencer.mapMask = value & 0x0F;
}

void writeGraphics(uint8_t index, uint8_t value) {
    GraphicsController& g = card.graphics;
    switch (index) {
    case SetResetIndex:
        g.setReset = value & 0x0F;
        break;
    case EnableSetResetIndex:
        g.enableSetReset = value & 0x0F;
        break;
    case ColourCompareIndex:
        g.colourCompare = value & 0x0F;
        break;
    case DataRotateIndex:
        g.dataRotate = value & 0x1F;
        break;
    case ReadMapSelectIndex:
        g.readMapSelect = value & 0x03;
        break;
    case ModeIndex:
        g.mode = value;
        break;
    case ColourDontCareIndex:
        g.colourDontCare = value & 0x0F;
        break;
    case BitMaskIndex:
        g.bitMask = value;
        break;
    default:
        break;
    }
}

} // namespace

void resetCard() {
    for (auto& plane : card.planes) plane.fill(0);
    resetRegisterFile();
    card.paletteRegisters = DefaultPalette;
    card.videoMode = TextMode;
    card.shownPageOffset = Page0Offset;
    card.frameSerial = 0;
}

void outByte(uint16_t port, uint8_t value) {
    switch (port) {
    case SequencerIndexPort:
        card.sequencer.index = value;
        break;
    case SequencerDataPort:
        writeSequencer(card.sequencer.index, value);
        break;
    case GraphicsIndexPort:
        card.graphics.index = value;
        break;
    case GraphicsDataPort:
        writeGraphics(card.graphics.index, value);
        break;
    default:
        break;
    }
}

void outWord(uint16_t port, uint16_t value) {
    outByte(port, static_cast<uint8_t>(value & 0xFF));
    outByte(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

void setVideoMode(uint8_t mode) {
    const bool keepMemory = (mode & KeepMemoryBit) != 0;
    const uint8_t base = mode & 0x7F;
    resetRegisterFile();
    card.paletteRegisters = DefaultPalette;
    card.shownPageOffset = Page0Offset;
    if (base == GraphicsMode) {
        card.videoMode = GraphicsMode;
        if (!keepMemory)
            for (auto& plane : card.planes) plane.fill(0);
    } else {
        // The text screen and its character set take the start of the planes, so page 0 does
        // not survive a text mode, whether the memory is kept or not.
        card.videoMode = TextMode;
        for (auto& plane : card.planes) std::fill(plane.begin(), plane.begin() + Page1Offset, 0);
        if (!keepMemory)
            for (auto& plane : card.planes) std::fill(plane.begin() + Page1Offset, plane.end(), 0);
    }
    ++card.frameSerial;
}

void selectShownPage(int page) {
    card.shownPageOffset = page == 1 ? Page1Offset : Page0Offset;
    ++card.frameSerial;
}

void loadPaletteRegisters(const uint8_t* table) {
    std::copy(table, table + PaletteRegisterCount, card.paletteRegisters.begin());
    ++card.frameSerial;
}

bool isGraphicsMode() {
    return card.videoMode == GraphicsMode;
}

uint8_t peekPixel(uint16_t pageOffset, int x, int y) {
    const uint16_t offset = static_cast<uint16_t>(pageOffset + y * RowBytes + x / 8);
    const int bit = 7 - x % 8;
    uint8_t colour = 0;
    for (int plane = 0; plane < PlaneCount; ++plane)
        colour |= static_cast<uint8_t>(((card.planes[plane][offset] >> bit) & 1) << plane);
    return colour;
}

} // namespace adapter
