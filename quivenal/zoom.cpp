#include "quivenal/zoom.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/numbers.h"
#include "common/mapfile.h"
#include "ega/ega.h"
#include "ega/pointer.h"
#include "pc/diagnostics.h"
#include "pc/exitchain.h"
#include "pc/files.h"
#include "pc/pc.h"
#include "quivenal/display.h"
#include "quivenal/maploader.h"
#include "quivenal/palette.h"
#include "quivenal/places.h"
#include "quivenal/state.h"

namespace quivenal {

MapList mapListState;

void resetMapList() {
    mapListState = MapList{};
}

namespace {

constexpr int MaxMapNumber = 9999;
constexpr std::size_t NumberStart = 3; // after "MAP"
constexpr double FullTurnDeg = 360;
// Beyond this distance from the west bound a longitude is first brought within a turn of it
// in one step: a damaged header can hold bounds that whole turns would take ages to reach.
constexpr double FarDeg = 64 * FullTurnDeg;
constexpr int BeepFrequencyHz = 440;
constexpr int BeepDurationMs = 100;

// Reads a map's bounds from its header, the file's last record. False when the file cannot
// be opened or read under the name rebuilt from its number, or holds no record: it is then
// not listed, and its failure goes no further.
bool readMapBounds(int number, mapfile::MapBounds& bounds) {
    dos::File file;
    if (dos::openForReading(file, "map" + std::to_string(number) + ".EGA",
                            dos::FileMode::readRecords) != 0)
        return false;
    mapfile::MapHeader header;
    try {
        const long records = dos::recordCount(file);
        if (records < 1) {
            dos::closeFile(file);
            return false;
        }
        dos::seekRecord(file, records - 1);
        dos::readRecords(file, header.bytes.data(), 1);
        dos::closeFile(file);
    } catch (const dos::RunError&) {
        dos::abandonFile(file);
        return false;
    }
    bounds = mapfile::headerBounds(header);
    return true;
}

// Steps a longitude by whole turns while the condition holds; stops where a step no longer
// changes it (far out, a turn is below the resolution of a real).
template <typename Condition> void stepTurns(double& lon, double step, Condition holds) {
    while (holds(lon)) {
        const double next = lon + step;
        if (next == lon) return;
        lon = next;
    }
}

void placeCursorOn(double latitude, double& longitude, int16_t& lastX, int16_t& lastY) {
    wrapLongitude(longitude);
    ega::moveCursor(longitudeToX(longitude), latitudeToY(latitude));
    // Where the cursor went is where the pointer reports itself next while it stays put
    // (the cursor keeps off column 0), so a press there keeps the chosen point.
    lastX = ega::pointerState.cursorX;
    lastY = ega::pointerState.cursorY;
}

// What is wrong with the file the loader would read for the map number, "" when it is whole
// or cannot be opened (the loader then shows no map).
std::string damageOfMap(int number, std::string& name) {
    dos::File file;
    if (dos::openForReading(file, mapFileName(number), dos::FileMode::readRecords) != 0) return {};
    name = file.hostPath;
    std::string damage;
    try {
        damage = mapfile::mapDamage(file);
    } catch (const dos::RunError&) {
        damage = "cannot be read";
    }
    dos::abandonFile(file);
    return damage;
}

void unlistMap(int index) {
    auto& list = mapListState.mapList;
    for (int i = index; i < mapListState.mapCount; ++i) list[i] = list[i + 1];
    --mapListState.mapCount;
}

void beep() {
    speaker::toneOn(BeepFrequencyHz);
    console::delay(BeepDurationMs);
    speaker::toneOff();
}

// The next entry that holds the point, as nextMapIndex finds it; a damaged map found on the
// way is taken out of the list with a beep, and the search goes on as if it had never been
// listed. With every map taken out, mapCount is 0.
int nextUndamagedMap(int current, uint16_t buttons, double latitude, double longitude) {
    for (;;) {
        current = nextMapIndex(current, buttons, latitude, longitude);
        std::string name;
        const std::string damage = damageOfMap(mapListState.mapList[current].number, name);
        if (damage.empty()) return current;
        beep();
        warn(name, damage + ": left out of the zoom");
        unlistMap(current);
        if (mapListState.mapCount == 0) return 0;
        // Forward, the entry after the one taken out now has its index; backward, the one
        // before it is found from the same index.
        if (buttons & 1) --current;
    }
}

} // namespace

int mapNumberInName(std::string_view name) {
    if (name.size() < NumberStart) return 0;
    const std::size_t dot = name.find('.');
    const std::string_view digits = dot == std::string_view::npos || dot < NumberStart
                                        ? name.substr(NumberStart)
                                        : name.substr(NumberStart, dot - NumberStart);
    const auto number = textToInteger(digits);
    if (!number || *number <= 0 || *number > MaxMapNumber) return 0;
    return static_cast<int>(*number);
}

// Widest map in longitude first. Equal widths are never exchanged directly, so only this
// exact exchange order gives the order of equal-width maps.
void sortMapList() {
    auto& list = mapListState.mapList;
    MapEntry& spare = list[MaxMapEntries + 1];
    for (int i = 1; i < mapListState.mapCount; ++i)
        for (int j = i + 1; j <= mapListState.mapCount; ++j)
            if (list[i].bounds.east - list[i].bounds.west <
                list[j].bounds.east - list[j].bounds.west) {
                spare = list[i];
                list[i] = list[j];
                list[j] = spare;
            }
}

void buildMapList() {
    mapListState.mapListBuilt = true;
    mapListState.mapCount = 0;
    dos::Search search;
    dos::SearchEntry entry;
    // The maps of the current directory, the user's folder and the data folder together,
    // nearest first; a number found nearer is loaded from there, so the files of that number
    // further on are not listed.
    std::vector<int> numbersNearer;
    for (int result = dos::findFirstWithData(search, "MAP*.EGA", dos::AnyFileAttributes, entry);
         result == 0 && mapListState.mapCount < MaxMapEntries;
         result = dos::findNext(search, entry)) {
        const int number = mapNumberInName(entry.name);
        if (number == 0) continue;
        const bool isNearer =
            std::find(numbersNearer.begin(), numbersNearer.end(), number) != numbersNearer.end();
        if (entry.isInSearchPath && isNearer) continue;
        numbersNearer.push_back(number);
        mapfile::MapBounds bounds;
        if (!readMapBounds(number, bounds)) continue;
        MapEntry& listed = mapListState.mapList[++mapListState.mapCount];
        listed.number = number;
        listed.bounds = bounds;
    }
    sortMapList();
}

bool mapContainsPoint(const MapEntry& entry, double latitude, double longitude) {
    const mapfile::MapBounds& b = entry.bounds;
    if (latitude > b.north || latitude < b.south) return false;
    double lon = longitude;
    if (std::fabs(lon - b.west) > FarDeg) lon = b.west + std::fmod(lon - b.west, FullTurnDeg);
    stepTurns(lon, FullTurnDeg, [&b](double l) { return l < b.west; });
    stepTurns(lon, -FullTurnDeg, [&b](double l) { return b.west + FullTurnDeg <= l; });
    return lon >= b.west && lon <= b.east;
}

int nextMapIndex(int current, uint16_t buttons, double latitude, double longitude) {
    const int count = mapListState.mapCount;
    int tries = count;
    do {
        current += (buttons & 1) ? 1 : -1;
        if (current > count) current = 1;
        if (current < 1) current = count;
        --tries;
    } while (tries > 0 && !mapContainsPoint(mapListState.mapList[current], latitude, longitude));
    return current;
}

void zoomMaps() {
    // A click before the tool started (one that focused the window, say) is no command of it.
    ega::dropPendingPresses();
    const bool savedHideChanges = settings.hideChanges;
    settings.hideChanges = false;
    loadMap();
    PaletteTable savedPalette = palette;
    palette = toolPalette;
    ega::setPalette(palette);
    if (!mapListState.mapListBuilt) buildMapList();

    int current = 1;
    for (int i = 1; i <= mapListState.mapCount; ++i)
        if (mapListState.mapList[i].number == settings.mapNumber) current = i;

    enterToolDisplay(4);

    double latitude = placeData.slots[1].latitude;
    double longitude = placeData.slots[1].longitude;
    int16_t lastX = 0;
    int16_t lastY = 0;
    placeCursorOn(latitude, longitude, lastX, lastY);

    int16_t x = lastX;
    int16_t y = lastY;
    uint16_t buttons = 0;
    do {
        ega::pollPointer(x, y, buttons);
        // With no map listed there is nowhere to go: the current map stays.
        if ((buttons & 3) == 0 || mapListState.mapCount == 0) continue;
        if (x != lastX || y != lastY) {
            latitude = yToLatitude(y);
            longitude = xToLongitude(x);
        }
        current = nextUndamagedMap(current, buttons, latitude, longitude);
        if (mapListState.mapCount == 0) continue;
        settings.mapNumber = static_cast<int16_t>(mapListState.mapList[current].number);
        ega::hideCursor();
        // The loader chooses a map's palette from the clock's, and remembers the clock's
        // before a map with its own colours: it must not see the tool's palette.
        palette = savedPalette;
        loadMap();
        savedPalette = palette;
        palette = toolPalette;
        ega::setPalette(palette);
        placeCursorOn(latitude, longitude, lastX, lastY);
        x = lastX;
        y = lastY;
    } while ((buttons & 4) == 0);

    ega::hideCursor();
    palette = savedPalette;
    state.pictureCurrent = false;
    ega::setPalette(palette);
    settings.hideChanges = savedHideChanges;
}

} // namespace quivenal
