// The map file: four run-length coded plane blocks, then a 128-byte header of sixteen
// 8-byte length-prefixed texts. Decoded straight into display memory, encoded from it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/files.h"

namespace mapfile {

constexpr int DecodedPlaneBytes = 28000;  // 350 rows of 80 bytes
constexpr int StagingWindowBytes = 32768; // plane 3 of the page not shown
constexpr int MaxStagedBlockBytes = 32767;
constexpr int HeapBufferBytes = 65001; // NORAM's staging buffer
constexpr int HeaderFieldCount = 16;
constexpr int HeaderFieldBytes = 8;
constexpr int MarkerField = 12;
// The longest block a plane can code to: every byte a run of its own (0x00 and 0xFF
// alternating) costs two, so 4 + 2 x 28,000 bytes, rounded up to whole records.
constexpr int MaxBlockBytes = 4 + 2 * DecodedPlaneBytes;
constexpr int EncodeBufferBytes = ((MaxBlockBytes + 127) / 128) * 128;

// The colours of a map's features in the current convention ("!1"); plane 3 is left to the
// sunlit-area shading, so the same features lit are these colours plus 8.
constexpr uint8_t BoundaryColour = 0;
constexpr uint8_t OceanColour = 1;
constexpr uint8_t LandColour = 2;
constexpr uint8_t CoastColour = 3;
constexpr uint8_t GridLineColour = 6;
static_assert(EncodeBufferBytes <= HeapBufferBytes, "every block the encoder writes can be staged");

struct MapHeader {
    std::array<uint8_t, 128> bytes{};
};

// The text of field i (0..15) as stored: its length byte (taken as is, at most 7 characters
// are ever read) and characters.
std::string headerField(const MapHeader& header, int field);
// The length byte of field i as stored (may be above 7 in a damaged file).
int headerFieldLength(const MapHeader& header, int field);
void setHeaderField(MapHeader& header, int field, std::string_view text);
// A bound field read as a number, 0 when it is not one.
double headerNumber(const MapHeader& header, int field);
// Why the bounds of a header are not four numbers, in words; empty when fields 1 to 4 (north,
// south, west, east) all read as numbers. The converter, which writes maps, asks this on top
// of mapDamage, which reads a bound that is no number as 0.
std::string boundsFault(const MapHeader& header);

// A map's extent in degrees, the whole world by default.
struct MapBounds {
    double north = 90;
    double south = -90;
    double west = -180;
    double east = 180;
};
// The bounds that header fields 1 to 4 give (north, south, west, east).
MapBounds headerBounds(const MapHeader& header);
// What is wrong with an open map file, or "" when it is whole: a file that ends inside one of
// its plane blocks or before its header record, or a header whose bounds enclose no area
// (equal north and south, or west and east; a bound that is not a number reads 0). Leaves
// the file at its first record.
std::string mapDamage(dos::File& file);
// The same, and also a bound that is not a number (once the header is normalised, as the
// converter writes it): what the converter and --check call wrong with a map.
std::string mapFault(dos::File& file);

// Decodes the four plane blocks into the page being drawn and reads the header record.
// useRam stages coded data in plane 3 of the page not shown; otherwise in a heap buffer.
// A block longer than the 32,767-byte window, or one whose decoding would overtake its own
// coded bytes (plane 3 when the page drawn is the page not shown), goes through the heap
// buffer too. Decoding stops at decodedLength, at 28,000 bytes (one plane) and at the end
// of the block, whichever comes first; a file shorter than its blocks is run-time error 100.
void readMapPlanes(dos::File& file, MapHeader& header, bool useRam);

// The converter's side.
void normaliseHeader(MapHeader& header);
// Writes the four planes of page 0 as blocks; returns the largest block length written.
int writeMapPlanes(dos::File& file);
// Writes one plane block; returns its blockLength.
int encodePlane(dos::File& file, const uint8_t* planeBytes);
// The block encodePlane writes for one plane of DecodedPlaneBytes: its head (decodedLength,
// blockLength), the code, and zeros to the end of its last record.
std::vector<uint8_t> encodeBlock(const uint8_t* planeBytes);
// The run-length code of count bytes into out (room for 2 x count bytes); returns its length.
std::size_t encodeRuns(const uint8_t* planeBytes, int count, uint8_t* out);
// The other way, in memory and by the loop the loader decodes with: codedLength bytes of code
// (a block without its head) into out, stopping at decodedLength bytes (at most one plane) as
// the loader does; returns the bytes decoded.
int decodeRuns(const uint8_t* coded, int codedLength, int decodedLength, uint8_t* out);

} // namespace mapfile
