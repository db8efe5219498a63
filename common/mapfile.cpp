#include "common/mapfile.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "base/numbers.h"
#include "ega/ega.h"
#include "pc/adapter.h"

namespace mapfile {

namespace {

constexpr uint8_t ClearByte = 0x00;
constexpr uint8_t SetByte = 0xFF;
constexpr int BlockHeadBytes = 4;
constexpr int MaxRunCount = 255;
constexpr int StagingPlane = 3;

bool isRunByte(uint8_t b) {
    return b == ClearByte || b == SetByte;
}

uint16_t readWord(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

void putWord(uint8_t* bytes, uint16_t value) {
    bytes[0] = static_cast<uint8_t>(value & 0xFF);
    bytes[1] = static_cast<uint8_t>(value >> 8);
}

// Records a block takes in the file: the first is always read, so a blockLength below 1
// still takes one.
int recordsOfBlock(uint16_t blockLength) {
    return blockLength <= dos::RecordBytes
               ? 1
               : (blockLength + dos::RecordBytes - 1) / dos::RecordBytes;
}

void programSequencer(uint8_t index, uint8_t value) {
    adapter::outWord(adapter::SequencerIndexPort, static_cast<uint16_t>(index | (value << 8)));
}

void programGraphics(uint8_t index, uint8_t value) {
    adapter::outWord(adapter::GraphicsIndexPort, static_cast<uint16_t>(index | (value << 8)));
}

// Write mode 0, replace, set/reset off, all bits: a CPU write stores its byte as it is.
// Writes go to plane 3 alone and reads come from plane 3.
void programStaging() {
    programGraphics(adapter::ModeIndex, 0x00);
    programGraphics(adapter::DataRotateIndex, 0x00);
    programGraphics(adapter::EnableSetResetIndex, 0x00);
    programGraphics(adapter::BitMaskIndex, 0xFF);
    programSequencer(adapter::MapMaskIndex, 1 << StagingPlane);
    programGraphics(adapter::ReadMapSelectIndex, StagingPlane);
}

// Where one block's coded bytes are kept while it is decoded: a 32,768-byte window of
// display memory (plane 3 of a page) or the heap buffer. Every access is checked against
// the area, so no block length can move a read or a write outside it.
struct Staging {
    bool inDisplay = true;
    uint16_t windowBase = 0;   // page offset of the window
    uint8_t* buffer = nullptr; // the heap buffer
    int size = 0;              // bytes of the area
    int blockStart = 0;        // where the block's first byte lies in the area
    int blockEnd = 0;          // one past the last staged byte of the block

    void put(int offset, uint8_t value) const {
        if (offset < 0 || offset >= size) return;
        if (inDisplay)
            adapter::writeVideo(static_cast<uint16_t>(windowBase + offset), value);
        else
            buffer[offset] = value;
    }
    uint8_t get(int offset) const {
        return inDisplay ? adapter::readVideo(static_cast<uint16_t>(windowBase + offset))
                         : buffer[offset];
    }
};

// Puts the block's first record at its place in the staging area and reads the others right
// after it; bytes that would land outside the area are read from the file and dropped.
[[gnu::flatten]] void stageBlock(dos::File& file, Staging& staging, const uint8_t* firstRecord,
                                 int records, uint16_t blockLength) {
    for (int i = 0; i < dos::RecordBytes; ++i) staging.put(staging.blockStart + i, firstRecord[i]);
    uint8_t record[dos::RecordBytes];
    for (int r = 1; r < records; ++r) {
        dos::readRecords(file, record, 1);
        const int at = staging.blockStart + r * dos::RecordBytes;
        if (at >= staging.size) continue;
        for (int i = 0; i < dos::RecordBytes; ++i) staging.put(at + i, record[i]);
    }
    staging.blockEnd = std::min(staging.blockStart + int{blockLength}, staging.size);
}

// The run-length decoder, over any source of coded bytes and any sink of decoded ones: a byte
// other than 00h and FFh stands for itself, 00h and FFh are followed by their count. Stops at
// limit bytes out or at the end of the coded bytes, whichever comes first; returns the bytes
// out. readCoded(i) gives coded byte i; writeRun(at, value, count) stores a run at out byte at.
template <typename ReadCoded, typename WriteRun>
[[gnu::always_inline]] inline int decodeRunsWith(int codedLength, int limit, ReadCoded readCoded,
                                                 WriteRun writeRun) {
    int out = 0;
    int in = 0;
    while (out < limit && in < codedLength) {
        const uint8_t value = readCoded(in++);
        int count = 1;
        if (isRunByte(value)) {
            if (in >= codedLength) break;
            count = std::min(int{readCoded(in++)}, limit - out);
        }
        writeRun(out, value, count);
        out += count;
    }
    return out;
}

// Decodes the staged block into one plane of the drawing page, stopping at whichever comes
// first: decodedLength bytes (at most one plane), or the end of the staged coded data.
[[gnu::flatten]] void decodeStaged(const Staging& staging, uint16_t drawBase, int decodedLength) {
    const int codedStart = staging.blockStart + BlockHeadBytes;
    decodeRunsWith(
        staging.blockEnd - codedStart, std::min(decodedLength, DecodedPlaneBytes),
        [&](int in) { return staging.get(codedStart + in); },
        // A run is count writes of one value in a row, as a string store makes them.
        [&](int at, uint8_t value, int count) {
            adapter::storeVideoString(static_cast<uint16_t>(drawBase + at), value, count);
        });
}

} // namespace

std::string headerField(const MapHeader& header, int field) {
    const uint8_t* bytes = header.bytes.data() + field * HeaderFieldBytes;
    const int length = std::min<int>(bytes[0], HeaderFieldBytes - 1);
    return std::string(reinterpret_cast<const char*>(bytes + 1), static_cast<std::size_t>(length));
}

int headerFieldLength(const MapHeader& header, int field) {
    return header.bytes[static_cast<std::size_t>(field * HeaderFieldBytes)];
}

void setHeaderField(MapHeader& header, int field, std::string_view text) {
    uint8_t* bytes = header.bytes.data() + field * HeaderFieldBytes;
    const std::size_t length = std::min<std::size_t>(text.size(), HeaderFieldBytes - 1);
    std::memset(bytes, 0, HeaderFieldBytes);
    bytes[0] = static_cast<uint8_t>(length);
    std::memcpy(bytes + 1, text.data(), length);
}

double headerNumber(const MapHeader& header, int field) {
    return textToReal(headerField(header, field)).value_or(0);
}

namespace {

std::string damageFromStart(dos::File& file, bool needsNumberBounds) {
    const long bytes = dos::byteCount(file);
    const auto endsAt = [bytes](const std::string& where) {
        return "ends at byte " + std::to_string(bytes) + ", " + where;
    };
    long record = 0;
    uint8_t first[dos::RecordBytes];
    for (int plane = 0; plane < 4; ++plane) {
        const std::string inside = "inside plane " + std::to_string(plane);
        if ((record + 1) * dos::RecordBytes > bytes) return endsAt(inside);
        dos::seekRecord(file, record);
        dos::readRecords(file, first, 1);
        record += recordsOfBlock(readWord(first + 2));
        if (record * dos::RecordBytes > bytes) return endsAt(inside);
    }
    if ((record + 1) * dos::RecordBytes > bytes) return endsAt("inside its header");
    MapHeader header;
    dos::seekRecord(file, record);
    dos::readRecords(file, header.bytes.data(), 1);
    if (headerNumber(header, 1) != headerNumber(header, 2) &&
        headerNumber(header, 3) != headerNumber(header, 4)) {
        if (!needsNumberBounds) return {};
        // The bounds as the converter writes them out.
        MapHeader normalised = header;
        normaliseHeader(normalised);
        return boundsFault(normalised);
    }
    std::string bounds = "its bounds enclose no area:";
    const char* const names[] = {"", "north", "south", "west", "east"};
    for (int field = 1; field <= 4; ++field) {
        // Bytes of a damaged field that are not printable show as "?".
        std::string text = headerField(header, field);
        for (char& c : text)
            if (c < ' ' || c > '~') c = '?';
        bounds += std::string(" ") + names[field] + " \"" + text + "\"";
    }
    return bounds;
}

} // namespace

std::string mapDamage(dos::File& file) {
    const std::string damage = damageFromStart(file, false);
    dos::seekRecord(file, 0);
    return damage;
}

std::string mapFault(dos::File& file) {
    const std::string fault = damageFromStart(file, true);
    dos::seekRecord(file, 0);
    return fault;
}

std::string boundsFault(const MapHeader& header) {
    constexpr const char* names[] = {"north", "south", "west", "east"};
    for (int i = 0; i < 4; ++i) {
        const std::string text = headerField(header, i + 1);
        if (!textToReal(text))
            return std::string("its ") + names[i] + " bound \"" + text + "\" is not a number";
    }
    return {};
}

MapBounds headerBounds(const MapHeader& header) {
    return {headerNumber(header, 1), headerNumber(header, 2), headerNumber(header, 3),
            headerNumber(header, 4)};
}

void readMapPlanes(dos::File& file, MapHeader& header, bool useRam) {
    const uint16_t drawBase = ega::egaState.drawAddress;
    const uint16_t hiddenBase =
        ega::egaState.shownAddress == ega::Page0Address ? ega::Page1Address : ega::Page0Address;

    // The heap buffer: taken at once for NORAM, and otherwise only for a block that cannot
    // be staged in display memory; given back on every way out.
    std::unique_ptr<uint8_t[]> heap;
    auto heapBuffer = [&] {
        if (!heap) heap = std::make_unique<uint8_t[]>(HeapBufferBytes);
        return heap.get();
    };
    if (!useRam) heapBuffer();

    uint8_t first[dos::RecordBytes];
    for (int plane = 0; plane < 4; ++plane) {
        programStaging();
        dos::readRecords(file, first, 1);
        const uint16_t decodedLength = readWord(first);
        const uint16_t blockLength = readWord(first + 2);
        const int records = recordsOfBlock(blockLength);

        // The window holds a block of up to 32,767 bytes ending at its end, with the
        // decoder's output trailing it. When the window is plane 3 of the page being drawn,
        // the last plane's output could overtake coded bytes not yet read; such a block,
        // and a longer one, goes through the heap buffer instead.
        const int outputBytes = std::min<int>(decodedLength, DecodedPlaneBytes);
        const int windowStart = MaxStagedBlockBytes - blockLength;
        const bool overlapsOutput =
            hiddenBase == drawBase && plane == StagingPlane && outputBytes > windowStart;
        Staging staging;
        if (useRam && blockLength <= MaxStagedBlockBytes && !overlapsOutput) {
            staging.inDisplay = true;
            staging.windowBase = hiddenBase;
            staging.size = StagingWindowBytes;
            staging.blockStart = windowStart;
        } else {
            staging.inDisplay = false;
            staging.buffer = heapBuffer();
            staging.size = HeapBufferBytes;
            staging.blockStart = 0;
        }
        stageBlock(file, staging, first, records, blockLength);

        programSequencer(adapter::MapMaskIndex, static_cast<uint8_t>(1 << plane));
        decodeStaged(staging, drawBase, outputBytes);
    }
    dos::readRecords(file, header.bytes.data(), 1);
}

void normaliseHeader(MapHeader& header) {
    for (int field = 0; field < HeaderFieldCount; ++field) {
        uint8_t* bytes = header.bytes.data() + field * HeaderFieldBytes;
        if (bytes[0] > HeaderFieldBytes - 1) bytes[0] = 0;
        std::string copy(reinterpret_cast<const char*>(bytes + 1), bytes[0]);
        if (std::any_of(copy.begin(), copy.end(), [](char c) {
                const auto u = static_cast<unsigned char>(c);
                return u < 32 || u > 126;
            }))
            copy.clear();
        setHeaderField(header, field, copy);
    }
    if (headerField(header, MarkerField).size() < 2) setHeaderField(header, MarkerField, "!0");
}

std::size_t encodeRuns(const uint8_t* planeBytes, int count, uint8_t* out) {
    std::size_t pos = 0;
    int runCount = 0;
    uint8_t runByte = 0;
    auto flush = [&] {
        while (runCount > 0) {
            out[pos++] = runByte;
            out[pos++] = static_cast<uint8_t>(std::min(runCount, MaxRunCount));
            runCount -= MaxRunCount;
        }
        runCount = 0;
    };
    for (int i = 0; i < count; ++i) {
        const uint8_t b = planeBytes[i];
        if (runCount > 0 && b != runByte) flush();
        if (isRunByte(b)) {
            if (runCount == 0) runByte = b;
            ++runCount;
        } else {
            out[pos++] = b;
        }
    }
    flush();
    return pos;
}

int decodeRuns(const uint8_t* coded, int codedLength, int decodedLength, uint8_t* out) {
    return decodeRunsWith(
        codedLength, std::min(decodedLength, DecodedPlaneBytes), [&](int in) { return coded[in]; },
        [&](int at, uint8_t value, int count) {
            std::memset(out + at, value, std::size_t(count));
        });
}

std::vector<uint8_t> encodeBlock(const uint8_t* planeBytes) {
    std::vector<uint8_t> block(EncodeBufferBytes, 0);
    putWord(block.data(), DecodedPlaneBytes);
    const std::size_t pos =
        BlockHeadBytes + encodeRuns(planeBytes, DecodedPlaneBytes, block.data() + BlockHeadBytes);
    putWord(block.data() + 2, static_cast<uint16_t>(pos));
    block.resize((pos + dos::RecordBytes - 1) / dos::RecordBytes * dos::RecordBytes);
    return block;
}

int encodePlane(dos::File& file, const uint8_t* planeBytes) {
    const std::vector<uint8_t> block = encodeBlock(planeBytes);
    dos::writeRecords(file, block.data(), static_cast<int>(block.size() / dos::RecordBytes));
    return readWord(block.data() + 2);
}

int writeMapPlanes(dos::File& file) {
    std::vector<uint8_t> plane(DecodedPlaneBytes);
    int longest = 0;
    for (int p = 0; p < 4; ++p) {
        programGraphics(adapter::ModeIndex, 0x00);
        programGraphics(adapter::ReadMapSelectIndex, static_cast<uint8_t>(p));
        for (int i = 0; i < DecodedPlaneBytes; ++i)
            plane[static_cast<std::size_t>(i)] =
                adapter::readVideo(static_cast<uint16_t>(ega::Page0Address + i));
        longest = std::max(longest, encodePlane(file, plane.data()));
    }
    return longest;
}

} // namespace mapfile
