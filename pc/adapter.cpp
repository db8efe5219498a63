#include "pc/adapter.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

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
    refreshDataPath();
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

namespace {

// A move whose writes take their data from the latches and the registers alone: write mode
// 1 (and 3), or write mode 0 with Set/Reset on every plane. The value read plays no part.
bool isMoveDataFromRegisters() {
    return card.dataPath.isLatchCopy || card.dataPath.isDataFromRegisters;
}

// Word-wide forms of the data path's masks for one plane's bytes at eight offsets.
constexpr uint64_t EveryByte = 0x0101010101010101u;

constexpr uint64_t everyByte(uint8_t byte) {
    return byte * EveryByte;
}

constexpr uint64_t allOrNothing(uint32_t mask) {
    return mask != 0 ? ~uint64_t{0} : 0;
}

// What a write from Set/Reset in one colour does to one plane's bytes: each latch bit kept or
// not, then flipped or not; the same in every byte of the word.
struct PlaneColourWrite {
    uint64_t keep = 0, flip = 0;
};

PlaneColourWrite planeColourWrite(uint8_t colour, int plane) {
    const DataPath& path = card.dataPath;
    const uint64_t data = isPlaneEnabled(colour, plane) ? ~uint64_t{0} : 0;
    return {allOrNothing(path.takeLatch) ^ (data & allOrNothing(path.takeBoth)),
            data & allOrNothing(path.takeData)};
}

constexpr uint64_t writtenBytes(uint64_t bytes, PlaneColourWrite w, uint64_t bitMasks) {
    const uint64_t alu = (bytes & w.keep) ^ w.flip;
    return bytes ^ ((alu ^ bytes) & bitMasks);
}

// The same for the colour Set/Reset gives the planes.
PlaneColourWrite setResetWrite(int plane) {
    const GraphicsController& g = card.graphics;
    return planeColourWrite(static_cast<uint8_t>(g.setReset & g.enableSetReset), plane);
}

// Makes each byte of a plane from the byte read at the same place, in place or into a
// destination apart from the source. The operations are bitwise, so eight bytes at a time
// give the same bytes as one at a time.
template <typename Combine>
void transformPlane(const uint8_t* from, uint8_t* to, int count, Combine combine) {
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t latches;
        std::memcpy(&latches, from + i, sizeof latches);
        const uint64_t bytes = combine(latches);
        std::memcpy(to + i, &bytes, sizeof bytes);
    }
    for (; i < count; ++i) to[i] = static_cast<uint8_t>(combine(uint64_t{from[i]}));
}

// A plane's bytes written from Set/Reset through one bit mask, each made from the latch
// its own read loaded.
void writePlaneBytes(const uint8_t* from, uint8_t* to, int count, PlaneColourWrite w,
                     uint8_t bitMaskByte) {
    const uint64_t bitMask = everyByte(bitMaskByte);
    if (bitMaskByte == 0xFF) {
        // Whole bytes, as fills and the middles of spans write them: each plane's byte is
        // then a constant, the latch flipped, or the latch through an AND or OR.
        const uint64_t keep = w.keep, flip = w.flip;
        if (keep == 0) {
            std::fill_n(to, count, static_cast<uint8_t>(flip));
        } else if (keep == ~uint64_t{0}) {
            transformPlane(from, to, count, [flip](uint64_t latches) { return latches ^ flip; });
        } else {
            transformPlane(from, to, count,
                           [keep, flip](uint64_t latches) { return (latches & keep) ^ flip; });
        }
        return;
    }
    transformPlane(from, to, count,
                   [w, bitMask](uint64_t latches) { return writtenBytes(latches, w, bitMask); });
}

// One plane of such a move: the plane's byte made from the latch it read through the
// operation and the bit mask.
void movePlane(int plane, const uint8_t* from, uint8_t* to, int count) {
    if (card.dataPath.isLatchCopy) {
        if (from != to) std::copy(from, from + count, to);
        return;
    }
    writePlaneBytes(from, to, count, setResetWrite(plane), card.graphics.bitMask);
}

} // namespace

void moveVideoString(uint16_t source, uint16_t destination, int count) {
    if (count <= 0) return;
    const bool isInWindow = source + count <= PlaneBytes && destination + count <= PlaneBytes;
    const bool isApart =
        source == destination || source + count <= destination || destination + count <= source;
    if (!isInWindow || !isApart || !isMoveDataFromRegisters()) {
        // Overlapping, wrapping or data-dependent: byte by byte, as the CPU does it.
        for (int i = 0; i < count; ++i)
            writeVideo(static_cast<uint16_t>(destination + i),
                       readVideo(static_cast<uint16_t>(source + i)));
        return;
    }
    // The latches end up holding the last source byte as it was read, before its own write.
    const uint32_t lastRead = planesAt(static_cast<uint16_t>(source + count - 1));
    for (int plane = 0; plane < PlaneCount; ++plane)
        if (isPlaneEnabled(card.sequencer.mapMask, plane))
            movePlane(plane, &card.planes[plane][source], &card.planes[plane][destination], count);
    setLatches(lastRead);
    card.frameSerial += static_cast<uint32_t>(count);
}

void storeVideoString(uint16_t destination, uint8_t value, int count) {
    if (count <= 0) return;
    // Without reads the latches stay as they are, so every byte of a plane gets the same value.
    const uint32_t planesWritten = writtenPlanes(value, latchesSideBySide());
    for (int plane = 0; plane < PlaneCount; ++plane) {
        if (!isPlaneEnabled(card.sequencer.mapMask, plane)) continue;
        const uint8_t byte = planeByte(planesWritten, plane);
        const int first = std::min(count, PlaneBytes - destination);
        std::fill_n(&card.planes[plane][destination], first, byte);
        for (int i = first; i < count; ++i)
            card.planes[plane][(destination + i) % PlaneBytes] = byte;
    }
    card.frameSerial += static_cast<uint32_t>(count);
}

namespace {

// The fixed part of a masked rewrite for each plane, and how the value read is made.
struct MaskedRewrite {
    std::array<PlaneColourWrite, PlaneCount> write{};
    std::array<uint64_t, PlaneCount> compare{}, compared{};
    bool isReadMode1 = false;
    int readPlane = 0;
    uint8_t mapMask = 0;
};

// Width bytes at `at` (1 or 8 at a time): their reads come before their writes, and no byte
// is read after it has been written. Each byte's value read is its own Bit Mask.
template <int Width> void rewriteMaskedGroup(const MaskedRewrite& r, int at) {
    std::array<uint64_t, PlaneCount> latches{};
    for (int plane = 0; plane < PlaneCount; ++plane)
        std::memcpy(&latches[plane], &card.planes[plane][at], Width);
    uint64_t mask = latches[r.readPlane];
    if (r.isReadMode1) {
        uint64_t differs = 0;
        for (int plane = 0; plane < PlaneCount; ++plane)
            differs |= (latches[plane] ^ r.compare[plane]) & r.compared[plane];
        mask = ~differs;
    }
    for (int plane = 0; plane < PlaneCount; ++plane) {
        if (!isPlaneEnabled(r.mapMask, plane)) continue;
        const uint64_t bytes = writtenBytes(latches[plane], r.write[plane], mask);
        std::memcpy(&card.planes[plane][at], &bytes, Width);
    }
}

} // namespace

void maskedRewriteVideoString(uint16_t offset, int count) {
    if (count <= 0) return;
    if (offset + count > PlaneBytes || !card.dataPath.isDataFromRegisters) {
        for (int i = 0; i < count; ++i) {
            const auto at = static_cast<uint16_t>(offset + i);
            const uint8_t value = readVideo(at);
            outWord(GraphicsIndexPort, static_cast<uint16_t>(BitMaskIndex | value << 8));
            writeVideo(at, value);
        }
        return;
    }
    // Set/Reset gives every plane's data, so the value read only decides the mask.
    const GraphicsController& g = card.graphics;
    MaskedRewrite r;
    for (int plane = 0; plane < PlaneCount; ++plane) {
        r.write[plane] = setResetWrite(plane);
        r.compare[plane] = everyByte(planeByte(card.dataPath.compareColour, plane));
        r.compared[plane] = everyByte(planeByte(card.dataPath.comparedPlanes, plane));
    }
    r.isReadMode1 = readMode(g) == 1;
    r.readPlane = g.readMapSelect & 3;
    r.mapMask = card.sequencer.mapMask;
    const auto last = static_cast<uint16_t>(offset + count - 1);
    const uint32_t lastRead = planesAt(last);
    const uint8_t lastMask = readResult(lastRead);
    int at = offset;
    for (; at + 8 <= offset + count; at += 8) rewriteMaskedGroup<8>(r, at);
    for (; at < offset + count; ++at) rewriteMaskedGroup<1>(r, at);
    setLatches(lastRead);
    card.graphics.index = BitMaskIndex;
    card.graphics.bitMask = lastMask;
    card.frameSerial += static_cast<uint32_t>(count);
}

namespace {

void loadBitMask(uint8_t mask) {
    outWord(GraphicsIndexPort, static_cast<uint16_t>(BitMaskIndex | mask << 8));
}

uint8_t writtenByte(uint8_t byte, PlaneColourWrite w, uint8_t bitMask) {
    return static_cast<uint8_t>(writtenBytes(byte, w, bitMask));
}

// The register state a run of rewrites ends in, the latches already holding what its last
// read found.
void endRewrites(uint8_t lastBitMask, int count) {
    card.graphics.index = BitMaskIndex;
    card.graphics.bitMask = lastBitMask;
    card.frameSerial += static_cast<uint32_t>(count);
}

} // namespace

void rewriteVideoSpan(uint16_t offset, int count, uint8_t firstMask, uint8_t lastMask,
                      uint8_t middleMask) {
    if (count <= 0) return;
    const auto last = static_cast<uint16_t>(offset + count - 1);
    if (count < 2 || offset + count > PlaneBytes || !card.dataPath.isDataFromRegisters) {
        loadBitMask(firstMask);
        rewriteVideo(offset);
        loadBitMask(lastMask);
        rewriteVideo(last);
        loadBitMask(middleMask);
        const auto middle = static_cast<uint16_t>(offset + 1);
        moveVideoString(middle, middle, count - 2);
        return;
    }
    // Set/Reset gives every plane's data, so each plane can be worked on its own. The last
    // read is of the last byte between the ends, or of the last end when none lies between;
    // either is read before it is written.
    const auto lastRead = count > 2 ? static_cast<uint16_t>(last - 1) : last;
    for (int plane = 0; plane < PlaneCount; ++plane) {
        card.latches[plane] = card.planes[plane][lastRead];
        if (!isPlaneEnabled(card.sequencer.mapMask, plane)) continue;
        const PlaneColourWrite w = setResetWrite(plane);
        uint8_t* bytes = &card.planes[plane][offset];
        bytes[0] = writtenByte(bytes[0], w, firstMask);
        bytes[count - 1] = writtenByte(bytes[count - 1], w, lastMask);
        writePlaneBytes(bytes + 1, bytes + 1, count - 2, w, middleMask);
    }
    endRewrites(middleMask, count);
}

void rewritePixels(const PixelWrite* pixels, int count) {
    if (count <= 0) return;
    if (!card.dataPath.isDataFromRegisters) {
        for (int i = 0; i < count; ++i) {
            loadBitMask(pixels[i].mask);
            rewriteVideo(pixels[i].offset);
        }
        return;
    }
    // Set/Reset gives every plane's data, so each plane can be worked on its own, its pixels
    // in their order (two may share a byte). The latches take the last pixel's byte as it
    // was before its own write.
    const PixelWrite& last = pixels[count - 1];
    for (int plane = 0; plane < PlaneCount; ++plane) {
        auto& bytes = card.planes[plane];
        if (!isPlaneEnabled(card.sequencer.mapMask, plane)) {
            card.latches[plane] = bytes[last.offset];
            continue;
        }
        const PlaneColourWrite w = setResetWrite(plane);
        for (int i = 0; i < count - 1; ++i)
            bytes[pixels[i].offset] = writtenByte(bytes[pixels[i].offset], w, pixels[i].mask);
        card.latches[plane] = bytes[last.offset];
        bytes[last.offset] = writtenByte(card.latches[plane], w, last.mask);
    }
    endRewrites(last.mask, count);
}

void rewriteVideoColumn(uint16_t offset, int count, uint8_t mask) {
    if (count <= 0) return;
    const int lastOffset = offset + (count - 1) * RowBytes;
    if (lastOffset >= PlaneBytes || !card.dataPath.isDataFromRegisters) {
        for (int i = 0; i < count; ++i) {
            loadBitMask(mask);
            rewriteVideo(static_cast<uint16_t>(offset + i * RowBytes));
        }
        return;
    }
    // Each pixel has a byte of its own; the latches take the last one as it was read.
    for (int plane = 0; plane < PlaneCount; ++plane) {
        uint8_t* bytes = card.planes[plane].data();
        card.latches[plane] = bytes[lastOffset];
        if (!isPlaneEnabled(card.sequencer.mapMask, plane)) continue;
        const PlaneColourWrite w = setResetWrite(plane);
        for (int at = offset; at <= lastOffset; at += RowBytes)
            bytes[at] = writtenByte(bytes[at], w, mask);
    }
    endRewrites(mask, count);
}

namespace {

// The sequence itself, one register load and one rewrite at a time.
void drawCellRowsInTurn(const CellRow* rows, int rowCount, bool isLeftShown, bool isRightShown,
                        int backgroundColour) {
    const auto load = [](uint8_t index, int value) {
        outWord(GraphicsIndexPort, static_cast<uint16_t>(index | (value & 0xFF) << 8));
    };
    const uint8_t colour = card.graphics.setReset;
    const auto rewritePair = [&](const CellRow& row, uint16_t masks) {
        load(BitMaskIndex, masks >> 8);
        if (isLeftShown) rewriteVideo(row.offset);
        load(BitMaskIndex, masks);
        if (isRightShown) rewriteVideo(static_cast<uint16_t>(row.offset + 1));
    };
    for (int r = 0; r < rowCount; ++r) {
        rewritePair(rows[r], rows[r].foreground);
        if (backgroundColour == NoBackground) continue;
        load(SetResetIndex, backgroundColour);
        rewritePair(rows[r], rows[r].background);
        load(SetResetIndex, colour);
    }
}

// A row's two bytes in one 16-bit value in memory order, so that masks made the same way line
// up with the bytes on any host.
uint16_t pairOf(uint8_t left, uint8_t right) {
    const std::array<uint8_t, 2> bytes = {left, right};
    uint16_t pair;
    std::memcpy(&pair, bytes.data(), sizeof pair);
    return pair;
}

uint16_t pairOf(uint16_t masks) {
    return pairOf(static_cast<uint8_t>(masks >> 8), static_cast<uint8_t>(masks & 0xFF));
}

// Plane p's pair of bytes at offset in bits 16p to 16p + 15 of a 64-bit word: a row of a cell
// on all four planes side by side. The right byte is at offset + 1, inside the window.
[[gnu::always_inline]] inline uint64_t pairsAt(uint16_t offset) {
    uint64_t pairs = 0;
    for (int plane = 0; plane < PlaneCount; ++plane) {
        uint16_t pair;
        std::memcpy(&pair, &card.planes[plane][offset], sizeof pair);
        pairs |= uint64_t{pair} << 16 * plane;
    }
    return pairs;
}

[[gnu::always_inline]] inline void storePairs(uint16_t offset, uint64_t pairs) {
    for (int plane = 0; plane < PlaneCount; ++plane) {
        const auto pair = static_cast<uint16_t>(pairs >> 16 * plane);
        std::memcpy(&card.planes[plane][offset], &pair, sizeof pair);
    }
}

constexpr uint64_t EveryPair = 0x0001000100010001u;

// A write from Set/Reset in one colour, as what it does to each latch bit: kept or not, then
// flipped or not. The operation with all-ones or all-zeros data reduces to that.
struct ColourWrite {
    uint64_t keep = 0, flip = 0;
};

ColourWrite colourWrite(uint8_t colour) {
    const DataPath& path = card.dataPath;
    ColourWrite w;
    for (int plane = 0; plane < PlaneCount; ++plane) {
        const uint64_t data = isPlaneEnabled(colour, plane) ? 0xFFFFu : 0;
        const uint64_t takeLatch = path.takeLatch != 0 ? 0xFFFFu : 0;
        const uint64_t takeBoth = path.takeBoth != 0 ? 0xFFFFu : 0;
        const uint64_t takeData = path.takeData != 0 ? 0xFFFFu : 0;
        w.keep |= (takeLatch ^ (data & takeBoth)) << 16 * plane;
        w.flip |= (data & takeData) << 16 * plane;
    }
    return w;
}

// The pairs after a write through the bit masks (the same for every plane), on the planes and
// sides taken only.
[[gnu::always_inline]] inline uint64_t written(uint64_t pairs, const ColourWrite& w,
                                               uint16_t bitMasks, uint64_t taken) {
    const uint64_t alu = (pairs & w.keep) ^ w.flip;
    return pairs ^ ((alu ^ pairs) & (bitMasks * EveryPair) & taken);
}

} // namespace

void drawCellRows(const CellRow* rows, int rowCount, bool isLeftShown, bool isRightShown,
                  int backgroundColour) {
    if (rowCount <= 0) return;
    if (!card.dataPath.isDataFromRegisters) {
        drawCellRowsInTurn(rows, rowCount, isLeftShown, isRightShown, backgroundColour);
        return;
    }
    // A right byte past the end of the window wraps to its start: one access at a time.
    for (int r = 0; r < rowCount; ++r)
        if (rows[r].offset == PlaneBytes - 1) {
            drawCellRowsInTurn(rows, rowCount, isLeftShown, isRightShown, backgroundColour);
            return;
        }
    GraphicsController& g = card.graphics;
    const bool isOpaque = backgroundColour != NoBackground;
    const uint64_t shown = pairOf(isLeftShown ? 0xFF : 0, isRightShown ? 0xFF : 0) * EveryPair;
    uint64_t taken = 0;
    for (int plane = 0; plane < PlaneCount; ++plane)
        if (isPlaneEnabled(card.sequencer.mapMask, plane)) taken |= uint64_t{0xFFFF} << 16 * plane;
    taken &= shown;
    const ColourWrite foreground = colourWrite(g.setReset);
    const ColourWrite background = colourWrite(static_cast<uint8_t>(backgroundColour & 0x0F));
    uint64_t lastRead = 0; // the pairs as the last read found them
    for (int r = 0; r < rowCount; ++r) {
        const CellRow& row = rows[r];
        const uint64_t before = pairsAt(row.offset);
        const uint64_t afterForeground = written(before, foreground, pairOf(row.foreground), taken);
        if (isOpaque) {
            storePairs(row.offset,
                       written(afterForeground, background, pairOf(row.background), taken));
            lastRead = afterForeground;
        } else {
            storePairs(row.offset, afterForeground);
            lastRead = before;
        }
    }
    // The last byte read is the last row's right byte, or its left one when the right is not
    // shown.
    if (isLeftShown || isRightShown) {
        for (int plane = 0; plane < PlaneCount; ++plane) {
            const auto pair = static_cast<uint16_t>(lastRead >> 16 * plane);
            std::array<uint8_t, 2> bytes{};
            std::memcpy(bytes.data(), &pair, sizeof pair);
            card.latches[plane] = bytes[isRightShown ? 1 : 0];
        }
    }
    const CellRow& last = rows[rowCount - 1];
    g.bitMask = static_cast<uint8_t>((isOpaque ? last.background : last.foreground) & 0xFF);
    g.index = isOpaque ? SetResetIndex : BitMaskIndex;
    const int sides = (isLeftShown ? 1 : 0) + (isRightShown ? 1 : 0);
    card.frameSerial += static_cast<uint32_t>(rowCount * sides * (isOpaque ? 2 : 1));
}

namespace {

// At most this many cells are worked at once; a longer line is drawn in pieces (a line across
// the screen is one). A row of them and the right byte of the last fit in whole words.
constexpr int LineCells = 80;
constexpr int LineWords = (LineCells + 1 + 7) / 8;
using LineBytes = std::array<uint8_t, 8 * LineWords>;

// The words a row of cellCount cells covers, with the last cell's right byte.
constexpr int lineWords(int cellCount) {
    return (cellCount + 1 + 7) / 8;
}

// What the line's writes do to each plane, and the planes they reach.
struct LineWrites {
    std::array<PlaneColourWrite, PlaneCount> foreground{}, background{};
    uint8_t mapMask = 0;
    bool isOpaque = false;
};

LineWrites lineWrites(int backgroundColour) {
    LineWrites w;
    // A plane's write depends only on the plane's bit of the colour.
    const std::array<PlaneColourWrite, 2> byBit = {planeColourWrite(0, 0), planeColourWrite(1, 0)};
    for (int plane = 0; plane < PlaneCount; ++plane) {
        w.foreground[plane] = byBit[isPlaneEnabled(card.graphics.setReset, plane)];
        w.background[plane] = byBit[isPlaneEnabled(static_cast<uint8_t>(backgroundColour), plane)];
    }
    w.mapMask = card.sequencer.mapMask;
    w.isOpaque = backgroundColour != NoBackground;
    return w;
}

// The masks of a row of a line, eight bytes a word, in memory order: byte j of the row takes
// cell j - 1's right-side writes and then cell j's left-side ones, foreground before background
// in each. When no two of those four masks share a bit, as in text, every bit is written at
// most once, and as the writes are bitwise they can all be made at once: through one
// foreground and one background mask. The bytes after the last cell's right byte take empty
// masks.
struct LineRowMasks {
    std::array<uint64_t, LineWords> foreground, background;
};

// The last read of a line: the last cell's right byte of the last row, after its foreground
// write (through lastForeground) when a background follows. The latches take it.
void loadLineLatches(uint16_t lastByte, uint8_t lastForeground, const LineWrites& w) {
    for (int plane = 0; plane < PlaneCount; ++plane) {
        const uint8_t before = card.planes[plane][lastByte];
        card.latches[plane] =
            w.isOpaque && isPlaneEnabled(w.mapMask, plane)
                ? static_cast<uint8_t>(writtenBytes(before, w.foreground[plane], lastForeground))
                : before;
    }
}

// One plane's row: its bytes from `bytes` on, eight at a time.
[[gnu::always_inline]] inline void writeLineRowPlane(uint8_t* bytes, int words,
                                                     const LineRowMasks& m,
                                                     PlaneColourWrite foreground,
                                                     PlaneColourWrite background, bool isOpaque) {
    for (int word = 0; word < words; ++word) {
        uint64_t value;
        std::memcpy(&value, bytes + 8 * word, sizeof value);
        const uint64_t byForeground = writtenBytes(value, foreground, m.foreground[word]);
        value = isOpaque
                    ? value ^ byForeground ^ writtenBytes(value, background, m.background[word])
                    : byForeground;
        std::memcpy(bytes + 8 * word, &value, sizeof value);
    }
}

// One row of a line of cellCount cells inside the window, its first cell's left byte at first,
// eight bytes of each plane at a time. Whole words are read and written in place where they
// stay inside the window (the bytes past the row are written back as read); near its end,
// through a copy.
void drawLineRow(uint16_t first, int cellCount, const LineRowMasks& m, const LineWrites& w) {
    const int count = cellCount + 1;
    const int words = lineWords(cellCount);
    if (first + 8 * words <= PlaneBytes) {
        for (int plane = 0; plane < PlaneCount; ++plane)
            if (isPlaneEnabled(w.mapMask, plane))
                writeLineRowPlane(&card.planes[plane][first], words, m, w.foreground[plane],
                                  w.background[plane], w.isOpaque);
        return;
    }
    for (int plane = 0; plane < PlaneCount; ++plane) {
        if (!isPlaneEnabled(w.mapMask, plane)) continue;
        LineBytes copy{};
        std::copy_n(&card.planes[plane][first], count, copy.data());
        writeLineRowPlane(copy.data(), words, m, w.foreground[plane], w.background[plane],
                          w.isOpaque);
        std::copy_n(copy.data(), count, &card.planes[plane][first]);
    }
}

// The registers and the frame serial as the line's last write leaves them: its Bit Mask is
// the one of the last cell's right byte, of the last row.
void endLine(uint8_t lastForeground, uint8_t lastBackground, int rowCount, int cellCount,
             bool isOpaque) {
    card.graphics.bitMask = isOpaque ? lastBackground : lastForeground;
    card.graphics.index = isOpaque ? SetResetIndex : BitMaskIndex;
    card.frameSerial += static_cast<uint32_t>(rowCount * cellCount * 2 * (isOpaque ? 2 : 1));
}

bool isLineInWindow(uint16_t first, int cellCount) {
    return first + cellCount < PlaneBytes;
}

// At most this many rows of cells are worked at once.
constexpr int LineRows = 16;

// A row of a line of cells, its masks byte by byte.
struct LineRowBytes {
    LineBytes foreground, background;
};

// The masks of every row; false when two writes to a byte share a bit.
bool lineMasks(const CellRow* rows, int rowCount, int cellCount, bool isOpaque,
               std::array<LineRowBytes, LineRows>& masks) {
    uint8_t shared = 0;
    const int wordBytes = 8 * lineWords(cellCount);
    for (int r = 0; r < rowCount; ++r) {
        LineRowBytes& m = masks[r];
        std::fill_n(m.foreground.data(), wordBytes, 0);
        std::fill_n(m.background.data(), wordBytes, 0);
        for (int k = 0; k < cellCount; ++k) {
            const CellRow& row = rows[k * rowCount + r];
            const uint16_t foreground = row.foreground;
            const uint16_t background = isOpaque ? row.background : 0;
            const auto leftForeground = static_cast<uint8_t>(foreground >> 8);
            const auto leftBackground = static_cast<uint8_t>(background >> 8);
            const auto rightForeground = static_cast<uint8_t>(foreground & 0xFF);
            const auto rightBackground = static_cast<uint8_t>(background & 0xFF);
            shared |= (leftForeground & leftBackground) | (rightForeground & rightBackground) |
                      ((leftForeground | leftBackground) & (m.foreground[k] | m.background[k]));
            m.foreground[k] |= leftForeground;
            m.background[k] |= leftBackground;
            m.foreground[k + 1] = rightForeground;
            m.background[k + 1] = rightBackground;
        }
    }
    return shared == 0;
}

uint64_t wordOf(const LineBytes& bytes, int word) {
    uint64_t value;
    std::memcpy(&value, bytes.data() + 8 * word, sizeof value);
    return value;
}

// A glyph row lies across the screen first byte first, highest bit first, and a row of glyphs
// one glyph after another: as one number, the first byte the highest. Written back to the
// frame buffer, such a number's bytes go in memory order.
static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big,
              "a word's bytes are either in memory order or the reverse");

uint64_t memoryOrder(uint64_t screenBits) {
    if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(screenBits);
    return screenBits;
}

// Row r of the eight glyphs from `first` on (fewer at the end of the line), in screen order.
uint64_t glyphWord(const uint8_t* const* glyphs, int first, int cellCount, int r) {
    const int last = std::min(first + 8, cellCount);
    uint64_t word = 0;
    for (int k = first; k < last; ++k) word |= uint64_t{glyphs[k][r]} << (56 - 8 * (k - first));
    return word;
}

// The screen-order bits [from, to) of a word, clipped to it.
uint64_t bitsBetween(int from, int to) {
    from = std::max(from, 0);
    to = std::min(to, 64);
    if (to <= from) return 0;
    const uint64_t fromOn = ~uint64_t{0} >> from;
    return to == 64 ? fromOn : fromOn & ~(~uint64_t{0} >> to);
}

// The cells of a glyph line, as drawCellLine takes them.
std::vector<CellRow> glyphLineCells(const uint16_t* rowOffsets, int rowCount,
                                    const uint8_t* const* glyphs, int cellCount, int shift) {
    const auto cellMask = static_cast<uint16_t>(0xFF00 >> shift);
    std::vector<CellRow> cells(static_cast<std::size_t>(rowCount * cellCount));
    for (int k = 0; k < cellCount; ++k)
        for (int r = 0; r < rowCount; ++r) {
            const auto bits = static_cast<uint16_t>(glyphs[k][r] << (8 - shift));
            cells[k * rowCount + r] = {static_cast<uint16_t>(rowOffsets[r] + k),
                                       static_cast<uint16_t>(bits & cellMask),
                                       static_cast<uint16_t>(~bits & cellMask)};
        }
    return cells;
}

} // namespace

void drawCellLine(const CellRow* rows, int rowCount, int cellCount, int backgroundColour) {
    if (rowCount <= 0) return;
    const bool isOpaque = backgroundColour != NoBackground;
    for (int k = 0; k < cellCount; k += LineCells) {
        const int count = std::min(LineCells, cellCount - k);
        const CellRow* piece = rows + k * rowCount;
        bool isInWindow = true;
        for (int r = 0; r < rowCount; ++r)
            isInWindow = isInWindow && isLineInWindow(piece[r].offset, count);
        std::array<LineRowBytes, LineRows> masks; // filled as far as the rows need
        if (card.dataPath.isDataFromRegisters && isInWindow && rowCount <= LineRows &&
            lineMasks(piece, rowCount, count, isOpaque, masks)) {
            const LineWrites w = lineWrites(backgroundColour);
            const LineRowBytes& last = masks[rowCount - 1];
            for (int r = 0; r < rowCount; ++r) {
                if (r == rowCount - 1)
                    loadLineLatches(static_cast<uint16_t>(piece[r].offset + count),
                                    last.foreground[count], w);
                LineRowMasks m;
                for (int word = 0; word < lineWords(count); ++word) {
                    m.foreground[word] = wordOf(masks[r].foreground, word);
                    m.background[word] = wordOf(masks[r].background, word);
                }
                drawLineRow(piece[r].offset, count, m, w);
            }
            endLine(last.foreground[count], last.background[count], rowCount, count, isOpaque);
        } else {
            for (int cell = 0; cell < count; ++cell)
                drawCellRows(piece + cell * rowCount, rowCount, true, true, backgroundColour);
        }
    }
}

void drawGlyphLine(const uint16_t* rowOffsets, int rowCount, const uint8_t* const* glyphs,
                   int cellCount, int shift, int backgroundColour) {
    if (rowCount <= 0 || cellCount <= 0) return;
    shift &= 7;
    bool isInWindow = cellCount <= LineCells;
    for (int r = 0; r < rowCount; ++r)
        isInWindow = isInWindow && isLineInWindow(rowOffsets[r], cellCount);
    if (!card.dataPath.isDataFromRegisters || !isInWindow) {
        const std::vector<CellRow> cells =
            glyphLineCells(rowOffsets, rowCount, glyphs, cellCount, shift);
        drawCellLine(cells.data(), rowCount, cellCount, backgroundColour);
        return;
    }
    const LineWrites w = lineWrites(backgroundColour);
    const int words = lineWords(cellCount);
    // The cells' pixels are the screen bits [shift, shift + 8 * cellCount) of each row.
    std::array<uint64_t, LineWords> cover{};
    for (int word = 0; word < words; ++word)
        cover[word] = bitsBetween(shift - 64 * word, shift + 8 * cellCount - 64 * word);
    // The bits of the last glyph that the shift moves into the right byte of its cell.
    const auto lastForeground =
        static_cast<uint8_t>(glyphs[cellCount - 1][rowCount - 1] << (8 - shift));
    const auto lastBackground = static_cast<uint8_t>(0xFF << (8 - shift) & ~lastForeground);
    LineRowMasks m;
    for (int r = 0; r < rowCount; ++r) {
        if (r == rowCount - 1)
            loadLineLatches(static_cast<uint16_t>(rowOffsets[r] + cellCount), lastForeground, w);
        uint64_t carried = 0; // the bits the shift moves out of the word before
        for (int word = 0; word < words; ++word) {
            const uint64_t glyphBits = glyphWord(glyphs, 8 * word, cellCount, r);
            const uint64_t foreground = glyphBits >> shift | carried;
            carried = shift > 0 ? glyphBits << (64 - shift) : 0;
            m.foreground[word] = memoryOrder(foreground);
            m.background[word] = memoryOrder(cover[word] & ~foreground);
        }
        drawLineRow(rowOffsets[r], cellCount, m, w);
    }
    endLine(lastForeground, lastBackground, rowCount, cellCount, w.isOpaque);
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
