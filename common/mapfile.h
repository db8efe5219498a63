// The map file: four run-length coded plane blocks, then a 128-byte header of sixteen
// 8-byte length-prefixed texts. Decoded straight into display memory, encoded from it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace mapfile {

constexpr int DecodedPlaneBytes = 28000;  // 350 rows of 80 bytes
constexpr int StagingWindowBytes = 32768; // plane 3 of the page not shown
constexpr int MaxStagedBlockBytes = 32767;
constexpr int HeapBufferBytes = 65001;    // NORAM's staging buffer
constexpr int HeaderFieldCount = 16;
constexpr int HeaderFieldBytes = 8;
constexpr int MarkerField = 12;
constexpr int EncodeBufferBytes = ((4 + 42000 + 127) / 128) * 128;

struct MapHeader {
    std::array<uint8_t, 128> bytes{};
};

// The text of field i (0..15) as stored: its length byte (taken as is, at most 7 characters
// are ever read) and characters.
std::string headerField(const MapHeader& header, int field);
void setHeaderField(MapHeader& header, int field, std::string_view text);
// A bound field read as a number, 0 when it is not one.
double headerNumber(const MapHeader& header, int field);

// Decodes the four plane blocks into the page being drawn and reads the header record.
// useRam stages coded data in plane 3 of the page not shown; otherwise in a heap buffer.
void readMapPlanes(dos::File& file, MapHeader& header, bool useRam);

// The converter's side.
void normaliseHeader(MapHeader& header);
// Writes the four planes of page 0 as blocks; returns the largest block length written.
int writeMapPlanes(dos::File& file);
// Writes one plane block; returns its blockLength.
int encodePlane(dos::File& file, const uint8_t* planeBytes);

}  // namespace mapfile
