#include "platform/adapter.h"

#include <algorithm>
#include <cstring>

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

// The register state a run of rewrites ends in, the latches holding what its last read found.
void endRewrites(uint32_t lastRead, uint8_t lastBitMask, int count) {
    setLatches(lastRead);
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
    const uint32_t lastRead = planesAt(count > 2 ? static_cast<uint16_t>(last - 1) : last);
    for (int plane = 0; plane < PlaneCount; ++plane) {
        if (!isPlaneEnabled(card.sequencer.mapMask, plane)) continue;
        const PlaneColourWrite w = setResetWrite(plane);
        uint8_t* bytes = &card.planes[plane][offset];
        bytes[0] = writtenByte(bytes[0], w, firstMask);
        bytes[count - 1] = writtenByte(bytes[count - 1], w, lastMask);
        writePlaneBytes(bytes + 1, bytes + 1, count - 2, w, middleMask);
    }
    endRewrites(lastRead, middleMask, count);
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
    std::array<uint8_t, PlaneCount> lastRead{};
    for (int plane = 0; plane < PlaneCount; ++plane) {
        auto& bytes = card.planes[plane];
        if (!isPlaneEnabled(card.sequencer.mapMask, plane)) {
            lastRead[plane] = bytes[last.offset];
            continue;
        }
        const PlaneColourWrite w = setResetWrite(plane);
        for (int i = 0; i < count - 1; ++i)
            bytes[pixels[i].offset] = writtenByte(bytes[pixels[i].offset], w, pixels[i].mask);
        lastRead[plane] = bytes[last.offset];
        bytes[last.offset] = writtenByte(lastRead[plane], w, last.mask);
    }
    endRewrites(packPlanes(lastRead[0], lastRead[1], lastRead[2], lastRead[3]), last.mask, count);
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

// At most this many cells are worked at once; a longer line is drawn in pieces. A row of them
// and the right byte of the last fit in whole words.
constexpr int LineCells = 32;
constexpr int LineWords = (LineCells + 1 + 7) / 8;
using LineBytes = std::array<uint8_t, 8 * LineWords>;

// One row of the line: byte j takes cell j - 1's right-side writes and then cell j's
// left-side ones, foreground before background in each. When no two of those four masks
// share a bit, as in text, every bit is written at most once, and as the writes are bitwise
// they can all be made at once: through one foreground and one background mask.
struct LineRowMasks {
    LineBytes foreground, background;
};

// At most this many rows are worked at once.
constexpr int LineRows = 16;

uint64_t wordOf(const LineBytes& bytes, int word) {
    uint64_t value;
    std::memcpy(&value, bytes.data() + 8 * word, sizeof value);
    return value;
}

// The row's bytes of one plane, eight at a time. Whole words are read and written in place
// where they stay inside the window (bytes past the row take empty masks and are written
// back as read); near its end, through a copy.
void writeLineRow(uint8_t* row, int offset, int count, const LineRowMasks& m,
                  PlaneColourWrite foreground, PlaneColourWrite background) {
    const int words = (count + 7) / 8;
    LineBytes copy;
    const bool isInPlace = offset + 8 * words <= PlaneBytes;
    uint8_t* bytes = isInPlace ? row : copy.data();
    if (!isInPlace) {
        copy.fill(0);
        std::copy_n(row, count, copy.data());
    }
    for (int word = 0; word < words; ++word) {
        uint64_t value;
        std::memcpy(&value, bytes + 8 * word, sizeof value);
        const uint64_t byForeground = writtenBytes(value, foreground, wordOf(m.foreground, word));
        const uint64_t byBackground = writtenBytes(value, background, wordOf(m.background, word));
        value = byForeground ^ byBackground ^ value;
        std::memcpy(bytes + 8 * word, &value, sizeof value);
    }
    if (!isInPlace) std::copy_n(copy.data(), count, row);
}

// The masks of every row; false when two writes to a byte share a bit.
bool lineMasks(const CellRow* rows, int rowCount, int cellCount, bool isOpaque,
               std::array<LineRowMasks, LineRows>& masks) {
    uint8_t shared = 0;
    // The words a row covers; the bytes past its right end stay empty.
    const int wordBytes = 8 * ((cellCount + 1 + 7) / 8);
    for (int r = 0; r < rowCount; ++r) {
        LineRowMasks& m = masks[r];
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

// A piece of a line whose writes share no bits, with its rows inside the window.
void drawCellLinePiece(const CellRow* rows, int rowCount, int cellCount, int backgroundColour,
                       const std::array<LineRowMasks, LineRows>& masks) {
    const bool isOpaque = backgroundColour != NoBackground;
    std::array<PlaneColourWrite, PlaneCount> foreground{}, background{};
    for (int plane = 0; plane < PlaneCount; ++plane) {
        foreground[plane] = planeColourWrite(card.graphics.setReset, plane);
        background[plane] = planeColourWrite(static_cast<uint8_t>(backgroundColour & 0x0F), plane);
    }
    const auto low = [](uint16_t masks) { return static_cast<uint8_t>(masks & 0xFF); };
    const CellRow* lastCell = rows + (cellCount - 1) * rowCount;
    for (int r = 0; r < rowCount; ++r) {
        const uint16_t first = rows[r].offset;
        const auto end = static_cast<uint16_t>(first + cellCount); // the last cell's right byte
        for (int plane = 0; plane < PlaneCount; ++plane) {
            const bool isTaken = isPlaneEnabled(card.sequencer.mapMask, plane);
            if (r == rowCount - 1) {
                // The last read: the last cell's right byte, after its foreground write when
                // a background follows.
                const uint8_t before = card.planes[plane][end];
                card.latches[plane] =
                    isOpaque && isTaken
                        ? static_cast<uint8_t>(
                              writtenBytes(before, foreground[plane], low(lastCell[r].foreground)))
                        : before;
            }
            if (isTaken)
                writeLineRow(&card.planes[plane][first], first, cellCount + 1, masks[r],
                             foreground[plane], background[plane]);
        }
    }
    const CellRow& last = lastCell[rowCount - 1];
    card.graphics.bitMask = low(isOpaque ? last.background : last.foreground);
    card.graphics.index = isOpaque ? SetResetIndex : BitMaskIndex;
    card.frameSerial += static_cast<uint32_t>(rowCount * cellCount * 2 * (isOpaque ? 2 : 1));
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
            isInWindow = isInWindow && piece[r].offset + count < PlaneBytes;
        std::array<LineRowMasks, LineRows> masks; // cleared as far as the rows need
        if (card.dataPath.isDataFromRegisters && isInWindow && rowCount <= LineRows &&
            lineMasks(piece, rowCount, count, isOpaque, masks)) {
            drawCellLinePiece(piece, rowCount, count, backgroundColour, masks);
        } else {
            for (int cell = 0; cell < count; ++cell)
                drawCellRows(piece + cell * rowCount, rowCount, true, true, backgroundColour);
        }
    }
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
