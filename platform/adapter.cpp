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

struct PlaneWrite {
    uint64_t data = 0; // Set/Reset's byte for the plane
    uint64_t takeData = 0, takeLatch = 0, takeBoth = 0;
};

PlaneWrite planeWrite(int plane) {
    const DataPath& path = card.dataPath;
    return {everyByte(planeByte(path.setResetData, plane)), allOrNothing(path.takeData),
            allOrNothing(path.takeLatch), allOrNothing(path.takeBoth)};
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

// One plane of such a move: the plane's byte made from the latch it read through the
// operation and the bit mask.
void movePlane(int plane, const uint8_t* from, uint8_t* to, int count) {
    if (card.dataPath.isLatchCopy) {
        if (from != to) std::copy(from, from + count, to);
        return;
    }
    const PlaneWrite w = planeWrite(plane);
    const uint64_t bitMask = everyByte(card.graphics.bitMask);
    transformPlane(from, to, count, [&](uint64_t latches) {
        return combineWithLatches(w.data, latches, w.takeData, w.takeLatch, w.takeBoth, bitMask);
    });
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
    std::array<PlaneWrite, PlaneCount> write{};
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
        const PlaneWrite& w = r.write[plane];
        const uint64_t bytes =
            combineWithLatches(w.data, latches[plane], w.takeData, w.takeLatch, w.takeBoth, mask);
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
        r.write[plane] = planeWrite(plane);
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

void rewriteVideoInTwoColours(uint16_t offset, uint8_t firstMask, uint8_t secondColour,
                              uint8_t secondMask) {
    DataPath& path = card.dataPath;
    GraphicsController& g = card.graphics;
    if (!path.isDataFromRegisters) {
        const uint8_t firstColour = g.setReset;
        outWord(GraphicsIndexPort, static_cast<uint16_t>(BitMaskIndex | firstMask << 8));
        rewriteVideo(offset);
        outWord(GraphicsIndexPort, static_cast<uint16_t>(SetResetIndex | secondColour << 8));
        outWord(GraphicsIndexPort, static_cast<uint16_t>(BitMaskIndex | secondMask << 8));
        rewriteVideo(offset);
        outWord(GraphicsIndexPort, static_cast<uint16_t>(SetResetIndex | firstColour << 8));
        return;
    }
    // Data from Set/Reset alone: both writes follow from the bytes first read.
    const uint32_t taken = spreadPlaneBits(card.sequencer.mapMask);
    const auto write = [&](uint32_t latches, uint8_t colour, uint8_t bitMask) {
        const uint32_t data = spreadPlaneBits(colour);
        const uint32_t result = combineWithLatches(data, latches, path.takeData, path.takeLatch,
                                                   path.takeBoth, repeatInEveryPlane(bitMask));
        return (result & taken) | (latches & ~taken);
    };
    const uint32_t first = write(planesAt(offset), g.setReset, firstMask);
    const uint32_t second = write(first, secondColour & 0x0F, secondMask);
    for (int plane = 0; plane < PlaneCount; ++plane)
        card.planes[plane][offset] = planeByte(second, plane);
    setLatches(first);
    g.index = SetResetIndex;
    g.bitMask = secondMask;
    card.frameSerial += 2;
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
