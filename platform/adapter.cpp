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
bool isMoveDataFromRegisters(const GraphicsController& g) {
    return writeMode(g) == 1 || writeMode(g) == 3 ||
           (writeMode(g) == 0 && (g.enableSetReset & 0x0F) == 0x0F);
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
void movePlane(const GraphicsController& g, int plane, const uint8_t* from, uint8_t* to,
               int count) {
    if (writeMode(g) != 0) {
        if (from != to) std::copy(from, from + count, to);
        return;
    }
    constexpr uint64_t EveryByte = 0x0101010101010101u;
    const uint64_t data = isPlaneEnabled(g.setReset, plane) ? ~uint64_t{0} : 0;
    const uint64_t take = g.bitMask * EveryByte;
    const auto merge = [take](uint64_t alu, uint64_t latches) {
        return (alu & take) | (latches & ~take);
    };
    switch (logicalOperation(g)) {
    case LogicalOperation::replace:
        transformPlane(from, to, count, [=](uint64_t l) { return merge(data, l); });
        break;
    case LogicalOperation::andWith:
        transformPlane(from, to, count, [=](uint64_t l) { return merge(data & l, l); });
        break;
    case LogicalOperation::orWith:
        transformPlane(from, to, count, [=](uint64_t l) { return merge(data | l, l); });
        break;
    case LogicalOperation::xorWith:
        transformPlane(from, to, count, [=](uint64_t l) { return merge(data ^ l, l); });
        break;
    }
}

} // namespace

void moveVideoString(uint16_t source, uint16_t destination, int count) {
    if (count <= 0) return;
    const GraphicsController& g = card.graphics;
    const bool isInWindow = source + count <= PlaneBytes && destination + count <= PlaneBytes;
    const bool isApart =
        source == destination || source + count <= destination || destination + count <= source;
    if (!isInWindow || !isApart || !isMoveDataFromRegisters(g)) {
        // Overlapping, wrapping or data-dependent: byte by byte, as the CPU does it.
        for (int i = 0; i < count; ++i)
            writeVideo(static_cast<uint16_t>(destination + i),
                       readVideo(static_cast<uint16_t>(source + i)));
        return;
    }
    // The latches end up holding the last source byte as it was read, before its own write.
    std::array<uint8_t, PlaneCount> lastRead{};
    for (int plane = 0; plane < PlaneCount; ++plane)
        lastRead[plane] = card.planes[plane][source + count - 1];
    for (int plane = 0; plane < PlaneCount; ++plane)
        if (isPlaneEnabled(card.sequencer.mapMask, plane))
            movePlane(g, plane, &card.planes[plane][source], &card.planes[plane][destination],
                      count);
    card.latches = lastRead;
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

// The fixed part of a masked rewrite, one 64-bit mask or value per plane: data from Set/Reset,
// the colour compared and the planes compared, and the logical operation as
// (data & takeData) ^ (latch & takeLatch) ^ (data & latch & takeBoth).
struct MaskedRewrite {
    std::array<uint64_t, PlaneCount> data{}, compare{}, compared{};
    uint64_t takeData = 0, takeLatch = 0, takeBoth = 0;
    bool isReadMode1 = false;
    int readPlane = 0;
    uint8_t mapMask = 0;
};

// Width bytes at `at` (1 or 8 at a time): their reads come before their writes, and no byte
// is read after it has been written. Returns the last byte's mask.
template <int Width> uint8_t rewriteMaskedGroup(const MaskedRewrite& r, int at) {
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
        const uint64_t d = r.data[plane], l = latches[plane];
        const uint64_t alu = (d & r.takeData) ^ (l & r.takeLatch) ^ (d & l & r.takeBoth);
        const uint64_t bytes = (alu & mask) | (l & ~mask);
        std::memcpy(&card.planes[plane][at], &bytes, Width);
    }
    return static_cast<uint8_t>(mask >> 8 * (Width - 1));
}

} // namespace

void maskedRewriteVideoString(uint16_t offset, int count) {
    if (count <= 0) return;
    const GraphicsController& g = card.graphics;
    if (offset + count > PlaneBytes || writeMode(g) != 0 || (g.enableSetReset & 0x0F) != 0x0F) {
        for (int i = 0; i < count; ++i) {
            const auto at = static_cast<uint16_t>(offset + i);
            const uint8_t value = readVideo(at);
            outWord(GraphicsIndexPort, static_cast<uint16_t>(BitMaskIndex | value << 8));
            writeVideo(at, value);
        }
        return;
    }
    // Set/Reset gives every plane's data, so the value read only decides the mask.
    MaskedRewrite r;
    const auto all = [](bool isSet) { return isSet ? ~uint64_t{0} : 0; };
    for (int plane = 0; plane < PlaneCount; ++plane) {
        r.data[plane] = all(isPlaneEnabled(g.setReset, plane));
        r.compare[plane] = all(isPlaneEnabled(g.colourCompare, plane));
        r.compared[plane] = all(isPlaneEnabled(g.colourDontCare, plane));
    }
    const DataPath& path = card.dataPath;
    r.takeData = all(path.takeData != 0);
    r.takeLatch = all(path.takeLatch != 0);
    r.takeBoth = all(path.takeBoth != 0);
    r.isReadMode1 = readMode(g) == 1;
    r.readPlane = g.readMapSelect & 3;
    r.mapMask = card.sequencer.mapMask;
    const int end = offset + count;
    std::array<uint8_t, PlaneCount> lastRead{};
    for (int plane = 0; plane < PlaneCount; ++plane) lastRead[plane] = card.planes[plane][end - 1];
    uint8_t lastMask = 0;
    int at = offset;
    for (; at + 8 <= end; at += 8) lastMask = rewriteMaskedGroup<8>(r, at);
    for (; at < end; ++at) lastMask = rewriteMaskedGroup<1>(r, at);
    card.latches = lastRead;
    card.graphics.index = BitMaskIndex;
    card.graphics.bitMask = lastMask;
    card.frameSerial += static_cast<uint32_t>(count);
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
