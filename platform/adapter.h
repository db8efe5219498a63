// The EGA card: four 64 KB bit planes, the latches, the sequencer and graphics-controller
// registers with their read and write rules, the palette registers, the shown page and the
// video mode. The programs reach it only through port writes and frame-buffer reads and writes,
// as they would a real card; the backends only look at it.
#pragma once

#include <array>
#include <cstdint>

namespace adapter {

constexpr int PlaneCount = 4;
constexpr int PlaneBytes = 65536;
constexpr int PaletteRegisterCount = 17; // 16 colours, then the border (overscan)

// I/O ports of the two register units: an index port, and the data port after it.
constexpr uint16_t SequencerIndexPort = 0x3C4;
constexpr uint16_t SequencerDataPort = 0x3C5;
constexpr uint16_t GraphicsIndexPort = 0x3CE;
constexpr uint16_t GraphicsDataPort = 0x3CF;

// Register indexes.
constexpr uint8_t MapMaskIndex = 2; // sequencer
constexpr uint8_t SetResetIndex = 0;
constexpr uint8_t EnableSetResetIndex = 1;
constexpr uint8_t ColourCompareIndex = 2;
constexpr uint8_t DataRotateIndex = 3;
constexpr uint8_t ReadMapSelectIndex = 4;
constexpr uint8_t ModeIndex = 5;
constexpr uint8_t ColourDontCareIndex = 7;
constexpr uint8_t BitMaskIndex = 8;

struct Sequencer {
    uint8_t index = 0;
    uint8_t mapMask = 0x0F; // bits 0-3: planes a write changes
};

struct GraphicsController {
    uint8_t index = 0;
    uint8_t setReset = 0;          // bits 0-3: the colour written where set/reset is enabled
    uint8_t enableSetReset = 0;    // bits 0-3: planes that take set/reset instead of the CPU byte
    uint8_t colourCompare = 0;     // bits 0-3: colour looked for by read mode 1
    uint8_t dataRotate = 0;        // bits 0-2 rotate count, bits 3-4 logical operation
    uint8_t readMapSelect = 0;     // bits 0-1: plane returned by read mode 0
    uint8_t mode = 0;              // bits 0-1 write mode, bit 3 read mode
    uint8_t colourDontCare = 0x0F; // bits 0-3: planes compared by read mode 1
    uint8_t bitMask = 0xFF;        // 1: bit from the ALU, 0: bit from the latch
};

enum class LogicalOperation : uint8_t { replace = 0, andWith = 1, orWith = 2, xorWith = 3 };

constexpr int rotateCount(const GraphicsController& g) {
    return g.dataRotate & 0b111;
}
constexpr LogicalOperation logicalOperation(const GraphicsController& g) {
    return static_cast<LogicalOperation>((g.dataRotate >> 3) & 0b11);
}
constexpr int writeMode(const GraphicsController& g) {
    return g.mode & 0b11;
}
constexpr int readMode(const GraphicsController& g) {
    return (g.mode >> 3) & 1;
}
constexpr bool isPlaneEnabled(uint8_t mask, int plane) {
    return (mask >> plane) & 1;
}

// Video modes the programs set: 10h graphics 640 x 350 x 16, 03h text 80 x 25; bit 7 keeps
// the frame buffer.
constexpr uint8_t GraphicsMode = 0x10;
constexpr uint8_t TextMode = 0x03;
constexpr uint8_t KeepMemoryBit = 0x80;

struct Card {
    std::array<std::array<uint8_t, PlaneBytes>, PlaneCount> planes{};
    std::array<uint8_t, PlaneCount> latches{};
    Sequencer sequencer;
    GraphicsController graphics;
    std::array<uint8_t, PaletteRegisterCount> paletteRegisters{};
    uint8_t videoMode = TextMode;
    uint16_t shownPageOffset = 0; // plane offset of the page on view: 0 or 8000h
    uint32_t frameSerial = 0;     // bumped by every frame-buffer write and register load shown
};

extern Card card;

// Power-on state: text mode, registers at their mode-set values, frame buffer clear.
void resetCard();

// Port output, as OUT DX,AL and OUT DX,AX (low byte to the port, high byte to port + 1).
void outByte(uint16_t port, uint8_t value);
void outWord(uint16_t port, uint16_t value);

// A CPU read of the frame buffer at a 16-bit window offset: loads all four latches, then
// answers by the read mode.
inline uint8_t readVideo(uint16_t offset) {
    for (int plane = 0; plane < PlaneCount; ++plane)
        card.latches[plane] = card.planes[plane][offset];
    const GraphicsController& g = card.graphics;
    if (readMode(g) == 0) return card.planes[g.readMapSelect & 3][offset];
    uint8_t match = 0xFF;
    for (int plane = 0; plane < PlaneCount; ++plane) {
        if (!isPlaneEnabled(g.colourDontCare, plane)) continue;
        const uint8_t want = isPlaneEnabled(g.colourCompare, plane) ? 0xFF : 0x00;
        match &= static_cast<uint8_t>(~(card.planes[plane][offset] ^ want));
    }
    return match;
}

inline uint8_t applyOperation(LogicalOperation op, uint8_t data, uint8_t latch) {
    switch (op) {
    case LogicalOperation::replace:
        return data;
    case LogicalOperation::andWith:
        return data & latch;
    case LogicalOperation::orWith:
        return data | latch;
    case LogicalOperation::xorWith:
        return data ^ latch;
    }
    return data;
}

inline uint8_t rotateRight(uint8_t value, int count) {
    return count == 0 ? value : static_cast<uint8_t>((value >> count) | (value << (8 - count)));
}

// A CPU write of value at a 16-bit window offset, through the write mode, set/reset,
// logical operation, bit mask and map mask, in the card's order.
inline void writeVideo(uint16_t offset, uint8_t value) {
    const GraphicsController& g = card.graphics;
    const uint8_t mapMask = card.sequencer.mapMask;
    const int mode = writeMode(g);
    for (int plane = 0; plane < PlaneCount; ++plane) {
        if (!isPlaneEnabled(mapMask, plane)) continue;
        const uint8_t latch = card.latches[plane];
        uint8_t result = latch;
        switch (mode) {
        case 0: {
            const uint8_t rotated = rotateRight(value, rotateCount(g));
            const uint8_t data = isPlaneEnabled(g.enableSetReset, plane)
                                     ? (isPlaneEnabled(g.setReset, plane) ? 0xFF : 0x00)
                                     : rotated;
            const uint8_t alu = applyOperation(logicalOperation(g), data, latch);
            result = static_cast<uint8_t>((alu & g.bitMask) | (latch & ~g.bitMask));
            break;
        }
        case 1:
            result = latch;
            break;
        case 2: {
            const uint8_t data = isPlaneEnabled(value, plane) ? 0xFF : 0x00;
            const uint8_t alu = applyOperation(logicalOperation(g), data, latch);
            result = static_cast<uint8_t>((alu & g.bitMask) | (latch & ~g.bitMask));
            break;
        }
        default:
            break; // write mode 3 is a VGA mode the programs never select
        }
        card.planes[plane][offset] = result;
    }
    ++card.frameSerial;
}

// The BIOS video service's part that lives on the card.
void setVideoMode(uint8_t mode); // 10h/90h graphics, 03h/83h text (bit 7: keep memory)
void selectShownPage(int page);  // 0 or 1
void loadPaletteRegisters(const uint8_t* table); // 17 bytes
bool isGraphicsMode();

// The page offsets in the 64 KB window.
constexpr uint16_t Page0Offset = 0x0000;
constexpr uint16_t Page1Offset = 0x8000;
constexpr int PageRows = 350;
constexpr int RowBytes = 80;

// The colour index of pixel (x, y) of the page at pageOffset, read straight from the planes
// (for backends and tests; no latch or register is touched).
uint8_t peekPixel(uint16_t pageOffset, int x, int y);

// The standard EGA palette a mode set loads (the power-on colours).
extern const std::array<uint8_t, PaletteRegisterCount> DefaultPalette;

} // namespace adapter
