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

// What the read and write paths derive from the graphics registers, worked out again by
// every load of one of those registers, so that a frame-buffer access does not decode them.
// Plane p's part of each mask is bits 8p to 8p + 7. Load the registers through the ports only.
struct DataPath {
    bool isLatchCopy = false;     // write mode 1 (or 3): the latches are stored unchanged
    bool isPlaneBitWrite = false; // write mode 2: bit p of the value gives all of plane p
    // Write mode 0 with Set/Reset on every plane, the way the library draws: the value written
    // plays no part.
    bool isDataFromRegisters = false;
    uint8_t rotate = 0;        // write mode 0: rotate count of the CPU byte
    uint32_t cpuPlanes = ~0u;  // write mode 0: planes taking the CPU byte
    uint32_t setResetData = 0; // write mode 0: Set/Reset on the other planes
    // The logical operation as (data & takeData) ^ (latch & takeLatch) ^ (data & latch & takeBoth);
    // each is all ones or all zeros.
    uint32_t takeData = ~0u, takeLatch = 0, takeBoth = 0;
    uint32_t compareColour = 0;    // read mode 1: Colour Compare
    uint32_t comparedPlanes = ~0u; // read mode 1: Colour Don't Care
};

struct Card {
    std::array<std::array<uint8_t, PlaneBytes>, PlaneCount> planes{};
    std::array<uint8_t, PlaneCount> latches{};
    Sequencer sequencer;
    GraphicsController graphics;
    std::array<uint8_t, PaletteRegisterCount> paletteRegisters{};
    uint8_t videoMode = TextMode;
    uint16_t shownPageOffset = 0; // plane offset of the page on view: 0 or 8000h
    uint32_t frameSerial = 0;     // bumped by every frame-buffer write and register load shown
    DataPath dataPath;
};

extern Card card;

// The data path works on the four planes' bytes at one offset side by side: plane p's byte
// in bits 8p to 8p + 7 of a 32-bit value.
constexpr std::array<uint32_t, 16> PlaneBitsSpread = [] {
    std::array<uint32_t, 16> spread{};
    for (int bits = 0; bits < 16; ++bits)
        for (int plane = 0; plane < PlaneCount; ++plane)
            if (isPlaneEnabled(static_cast<uint8_t>(bits), plane))
                spread[bits] |= 0xFFu << 8 * plane;
    return spread;
}();

// Bit p of bits (p = 0..3) as all of plane p's byte.
constexpr uint32_t spreadPlaneBits(uint8_t bits) {
    return PlaneBitsSpread[bits & 0x0F];
}

constexpr uint32_t repeatInEveryPlane(uint8_t value) {
    return value * 0x01010101u;
}

// Works out again the parts of the data path that depend on the register at index.
[[gnu::always_inline]] inline void refreshDataPath(uint8_t index) {
    const GraphicsController& g = card.graphics;
    DataPath& path = card.dataPath;
    switch (index) {
    case EnableSetResetIndex:
        path.cpuPlanes = ~spreadPlaneBits(g.enableSetReset);
        path.isDataFromRegisters = writeMode(g) == 0 && g.enableSetReset == 0x0F;
        [[fallthrough]];
    case SetResetIndex:
        path.setResetData = spreadPlaneBits(g.setReset & g.enableSetReset);
        break;
    case DataRotateIndex: {
        path.rotate = static_cast<uint8_t>(rotateCount(g));
        const LogicalOperation op = logicalOperation(g);
        path.takeData = op == LogicalOperation::andWith ? 0 : ~0u;
        path.takeLatch =
            op == LogicalOperation::orWith || op == LogicalOperation::xorWith ? ~0u : 0;
        path.takeBoth = op == LogicalOperation::andWith || op == LogicalOperation::orWith ? ~0u : 0;
        break;
    }
    case ModeIndex:
        path.isLatchCopy = writeMode(g) == 1 || writeMode(g) == 3;
        path.isPlaneBitWrite = writeMode(g) == 2;
        path.isDataFromRegisters = writeMode(g) == 0 && g.enableSetReset == 0x0F;
        break;
    case ColourCompareIndex:
        path.compareColour = spreadPlaneBits(g.colourCompare);
        break;
    case ColourDontCareIndex:
        path.comparedPlanes = spreadPlaneBits(g.colourDontCare);
        break;
    default:
        break;
    }
}

// Works all of the data path out again (after the registers are set at once).
inline void refreshDataPath() {
    for (uint8_t index :
         {EnableSetResetIndex, DataRotateIndex, ModeIndex, ColourCompareIndex, ColourDontCareIndex})
        refreshDataPath(index);
}

// Power-on state: text mode, registers at their mode-set values, frame buffer clear.
void resetCard();

// Register loads: each register keeps only the bits the card has.
[[gnu::always_inline]] inline void writeSequencer(uint8_t index, uint8_t value) {
    if (index == MapMaskIndex) card.sequencer.mapMask = value & 0x0F;
}

[[gnu::always_inline]] inline void writeGraphics(uint8_t index, uint8_t value) {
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
        return;
    case ModeIndex:
        g.mode = value;
        break;
    case ColourDontCareIndex:
        g.colourDontCare = value & 0x0F;
        break;
    case BitMaskIndex:
        g.bitMask = value;
        return;
    default:
        return;
    }
    refreshDataPath(index);
}

// Port output, as OUT DX,AL and OUT DX,AX (low byte to the port, high byte to port + 1).
// Always inlined: with the port known where it is called, only the register load remains.
[[gnu::always_inline]] inline void outByte(uint16_t port, uint8_t value) {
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

[[gnu::always_inline]] inline void outWord(uint16_t port, uint16_t value) {
    outByte(port, static_cast<uint8_t>(value & 0xFF));
    outByte(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

constexpr uint32_t packPlanes(uint8_t p0, uint8_t p1, uint8_t p2, uint8_t p3) {
    return uint32_t{p0} | uint32_t{p1} << 8 | uint32_t{p2} << 16 | uint32_t{p3} << 24;
}

constexpr uint8_t planeByte(uint32_t planes, int plane) {
    return static_cast<uint8_t>(planes >> 8 * plane);
}

// The four planes' bytes at offset side by side, as they are now.
inline uint32_t planesAt(uint16_t offset) {
    return packPlanes(card.planes[0][offset], card.planes[1][offset], card.planes[2][offset],
                      card.planes[3][offset]);
}

inline void setLatches(uint32_t latches) {
    for (int plane = 0; plane < PlaneCount; ++plane)
        card.latches[plane] = planeByte(latches, plane);
}

// Loads latch p with plane p's byte at offset; returns the four latches side by side.
inline uint32_t loadLatches(uint16_t offset) {
    const uint32_t latches = planesAt(offset);
    setLatches(latches);
    return latches;
}

inline uint32_t latchesSideBySide() {
    return packPlanes(card.latches[0], card.latches[1], card.latches[2], card.latches[3]);
}

// What a read answers by the read mode, the four latches just loaded.
inline uint8_t readResult(uint32_t latches) {
    const GraphicsController& g = card.graphics;
    if (readMode(g) == 0) return planeByte(latches, g.readMapSelect & 3);
    // Read mode 1: a bit is set where no plane taken into account differs from its bit of
    // the compare colour.
    const uint32_t differs = (latches ^ card.dataPath.compareColour) & card.dataPath.comparedPlanes;
    return static_cast<uint8_t>(~(differs | differs >> 8 | differs >> 16 | differs >> 24));
}

// A CPU read of the frame buffer at a 16-bit window offset: loads all four latches, then
// answers by the read mode.
inline uint8_t readVideo(uint16_t offset) {
    return readResult(loadLatches(offset));
}

inline uint8_t rotateRight(uint8_t value, int count) {
    return count == 0 ? value : static_cast<uint8_t>((value >> count) | (value << (8 - count)));
}

// The logical operation and the bit mask, the part of the write rules that every write shares:
// each byte of the words belongs to one plane, and each byte of a mask is that plane's. A word
// may hold the four planes' bytes at one offset, or one plane's bytes at several offsets.
template <typename Word>
constexpr Word combineWithLatches(Word data, Word latches, Word takeData, Word takeLatch,
                                  Word takeBoth, Word bitMask) {
    const Word alu = (data & takeData) ^ (latches & takeLatch) ^ (data & latches & takeBoth);
    return (alu & bitMask) | (latches & ~bitMask);
}

// The data a write of value gives the four planes in write modes 0 and 2: the rotated CPU byte
// or Set/Reset, or the value's plane bits.
inline uint32_t writeData(uint8_t value) {
    const DataPath& path = card.dataPath;
    if (path.isDataFromRegisters) return path.setResetData;
    if (path.isPlaneBitWrite) return spreadPlaneBits(value);
    return (repeatInEveryPlane(rotateRight(value, path.rotate)) & path.cpuPlanes) |
           path.setResetData;
}

// What a write of value makes of the four planes' bytes through the given bit mask, before the
// map mask chooses the planes that take it. In write mode 1 (and mode 3, a VGA mode the
// programs never select) the latches are stored as they are.
inline uint32_t writtenPlanes(uint8_t value, uint32_t latches, uint8_t bitMask) {
    const DataPath& path = card.dataPath;
    if (path.isLatchCopy) return latches;
    return combineWithLatches(writeData(value), latches, path.takeData, path.takeLatch,
                              path.takeBoth, repeatInEveryPlane(bitMask));
}

inline uint32_t writtenPlanes(uint8_t value, uint32_t latches) {
    return writtenPlanes(value, latches, card.graphics.bitMask);
}

// Stores the bytes a write made into the planes the map mask chooses.
inline void storeWrittenPlanes(uint16_t offset, uint32_t result) {
    const uint8_t mapMask = card.sequencer.mapMask;
    if (mapMask == 0x0F) {
        card.planes[0][offset] = planeByte(result, 0);
        card.planes[1][offset] = planeByte(result, 1);
        card.planes[2][offset] = planeByte(result, 2);
        card.planes[3][offset] = planeByte(result, 3);
    } else {
        for (int plane = 0; plane < PlaneCount; ++plane)
            if (isPlaneEnabled(mapMask, plane))
                card.planes[plane][offset] = planeByte(result, plane);
    }
    ++card.frameSerial;
}

// A CPU write of value at a 16-bit window offset, through the write mode, set/reset,
// logical operation, bit mask and map mask, in the card's order.
inline void writeVideo(uint16_t offset, uint8_t value) {
    storeWrittenPlanes(offset, writtenPlanes(value, latchesSideBySide()));
}

// A read of the byte at offset and a write of the value read back to it (MOV AL,[BX] then
// MOV [BX],AL), the way pixels are set. The planes the map mask leaves out keep the bytes
// just read, so all four are stored at once.
[[gnu::always_inline]] inline void rewriteVideo(uint16_t offset) {
    const uint32_t latches = loadLatches(offset);
    const uint8_t value = card.dataPath.isDataFromRegisters ? 0 : readResult(latches);
    const uint32_t taken = spreadPlaneBits(card.sequencer.mapMask);
    const uint32_t result = (writtenPlanes(value, latches) & taken) | (latches & ~taken);
    for (int plane = 0; plane < PlaneCount; ++plane)
        card.planes[plane][offset] = planeByte(result, plane);
    ++card.frameSerial;
}

// A character cell drawn through the Bit Mask in Set/Reset colours. Each row is two bytes,
// left and right: both are read and written back with the high and the low byte of the
// row's foreground mask in the colour loaded in Set/Reset; with a background colour
// (0 to 15), Set/Reset is loaded with it, both are read and written back with the bytes of
// the background mask, and Set/Reset gets its colour back. A side not shown is neither read
// nor written, though its Bit Mask loads happen. Registers, latches and planes end as that
// sequence of loads, reads and writes leaves them.
struct CellRow {
    uint16_t offset;     // the left byte
    uint16_t foreground; // left byte's Bit Mask in the high byte, the right byte's in the low
    uint16_t background;
};
constexpr int NoBackground = -1;
void drawCellRows(const CellRow* rows, int rowCount, bool isLeftShown, bool isRightShown,
                  int backgroundColour);

// Cells side by side on one line, each drawn as drawCellRows draws it with both sides shown,
// from left to right: cell k's rows are rows[k * rowCount] on, each row's offset one more
// than in the cell before, so a cell's right byte is the next one's left byte.
void drawCellLine(const CellRow* rows, int rowCount, int cellCount, int backgroundColour);

// A line of text: the line of cells drawCellLine draws whose rows are glyph rows shifted
// `shift` pixels (0 to 7) right across each cell's two bytes, the set bits the foreground and
// the rest of the cell's eight pixels the background. glyphs[k][r] is cell k's row r, and
// rowOffsets[r] the left byte of row r of the first cell.
void drawGlyphLine(const uint16_t* rowOffsets, int rowCount, const uint8_t* const* glyphs,
                   int cellCount, int shift, int backgroundColour);

// CPU string instructions on the frame buffer, as REP MOVSB and REP STOSB make them: count
// byte accesses in ascending order, each exactly as readVideo and writeVideo do it, with the
// registers decoded once for the whole string. Offsets wrap within the 64 KB window.
void moveVideoString(uint16_t source, uint16_t destination, int count); // read, then write
void storeVideoString(uint16_t destination, uint8_t value, int count);  // write only
// The loop that recolours: for each byte, read it, load the Bit Mask with the value read
// (OUT to the graphics index port, as outWord does) and write that value back.
void maskedRewriteVideoString(uint16_t offset, int count);

// A span of a row as the drawing library fills it, over the count (2 or more) bytes from
// offset: the Bit Mask loaded with firstMask and the first byte read and written back, then
// the same with lastMask for the last byte, then middleMask loaded and the bytes between
// rewritten by a string move in place. Everything ends as that sequence leaves it.
void rewriteVideoSpan(uint16_t offset, int count, uint8_t firstMask, uint8_t lastMask,
                      uint8_t middleMask);

// Pixels plotted one after another: for each, the Bit Mask loaded with its mask (OUT to the
// graphics index port) and its byte read and written back, as rewriteVideo does it.
struct PixelWrite {
    uint16_t offset;
    uint8_t mask;
};
void rewritePixels(const PixelWrite* pixels, int count);
// The same for count pixels down a column, through one mask: offset, then each a row
// (RowBytes) further on, wrapping within the 64 KB window.
void rewriteVideoColumn(uint16_t offset, int count, uint8_t mask);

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
constexpr int PageBytes = PageRows * RowBytes; // one plane's bytes of a page

// The colour index of pixel (x, y) of the page at pageOffset, read straight from the planes
// (for backends and tests; no latch or register is touched).
uint8_t peekPixel(uint16_t pageOffset, int x, int y);

// The standard EGA palette a mode set loads (the power-on colours).
extern const std::array<uint8_t, PaletteRegisterCount> DefaultPalette;

} // namespace adapter
