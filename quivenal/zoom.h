// The zoom tool: step through the map files that cover a chosen point.
#pragma once

#include <array>

#include "quivenal/viewport.h"

constexpr int MaxMapEntries = 200;

struct MapEntry {
    int number = 0;
    MapBounds bounds;
};

struct MapList {
    std::array<MapEntry, MaxMapEntries + 2> mapList{};  // 1..200, then the spare record
    int mapCount = 0;
    bool mapListBuilt = false;
};
extern MapList mapListState;
void resetMapList();

void zoomMaps();
