// The place data file: the first line that chooses the home zone, the place lines with their
// options and zones, the home place and the four slots.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "ega/text.h"

namespace quivenal {

constexpr std::size_t PlaceLineLength = 80;
constexpr int MaxPlaces = 300;
constexpr int PlaceSlotCount = 4;
constexpr std::size_t HomeNameLength = 20;

struct PlaceSlot {
    ega::GlyphText name; // at most 80 characters, letters beyond code page 437 kept
    double latitude = 0;
    double longitude = 0;
};

constexpr int8_t NoLocalTime = -127;
constexpr int8_t ZoneTime = -99;
constexpr int8_t ZoneTimeWithName = -98;
// From this value up, timeMode counts quarter hours ahead of the home time.
constexpr int8_t MinQuarterHours = -95;

struct Place {
    uint8_t font = 2;
    uint8_t colour = 7;
    int8_t timeMode = NoLocalTime;
    int zoneIndex = 0;
    int firstPosition = 1; // 1 right, 2 left, 3 below, 4 above
    int textHeight = 8;
    int16_t labelX = 0;
    int16_t labelY = 0;
    int16_t timeX = 0;
    uint8_t labelLength = 0;
};

struct Places {
    std::array<PlaceSlot, PlaceSlotCount + 1> slots{}; // 1..4
    std::array<Place, MaxPlaces + 1> places{};         // 1..300
    int placeCount = 0;
    bool anyTimeLabel = false;
};
extern Places placeData;
void resetPlaces();

// Reads qui<n>.dat (else quivenal.dat), sets the home zone and place, and places the places.
// A HOME place comes first and is the home place; the file's places at its spot are left out.
void placeAndLabelPlaces();

// Reads a place file through as the clock would, each problem a warning naming its line, and
// places nothing. False when the file cannot be opened.
bool checkPlaceFile(std::string_view name);

// What is wrong with the text after HOME as the home place: a place line whose latitude and
// longitude are numbers within -90 to 90 and -180 to 180, with a name. "" when nothing is.
std::string homePlaceProblem(std::string_view line);

// Reads the HOME place as the clock would, each problem of its name, options and zone a
// warning naming where the keyword came from; places nothing.
void checkHomePlace();

} // namespace quivenal
