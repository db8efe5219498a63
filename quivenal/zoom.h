// The zoom tool: step through the map files that cover a chosen point.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "quivenal/viewport.h"

namespace quivenal {

constexpr int MaxMapEntries = 200;

struct MapEntry {
    int number = 0;
    mapfile::MapBounds bounds;
};

struct MapList {
    std::array<MapEntry, MaxMapEntries + 2> mapList{}; // 1..200, then the spare record
    int mapCount = 0;
    bool mapListBuilt = false;
};
extern MapList mapListState;
void resetMapList();

void zoomMaps();

// The parts of the tool, for its tests.

// The map number a file name carries: its characters from the 4th up to the first ".", read
// as an integer; 0 unless that is a number from 1 to 9,999.
int mapNumberInName(std::string_view name);
// Lists the first 200 files "MAP*.EGA" that carry a map number and whose header can be read
// under the name "map" + number + ".EGA", then sorts them, widest in longitude first.
void buildMapList();
void sortMapList();
// True when the point lies within the map's bounds (inclusive); a longitude is taken within
// the turn that starts at the map's west bound.
bool mapContainsPoint(const MapEntry& entry, double latitude, double longitude);
// The next entry from current that holds the point: forward for the left button (bit 0),
// else backward, wrapping round; after one round without one, current itself.
int nextMapIndex(int current, uint16_t buttons, double latitude, double longitude);

} // namespace quivenal
