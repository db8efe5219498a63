// Placing a place on the map: the label positions without overlaps, the marker and label,
// and the local times redrawn on every pass.
#pragma once

#include <cstdint>
#include <string>

#include "quivenal/places.h"

// Places the place read into placeData.slots[slot] as place number `number`; true when it
// was placed (and drawn).
bool placePlace(int slot, int number, Place& place);

void drawPlace(bool marker, bool name, double latitude, double longitude, const std::string& label,
               int16_t labelX, int16_t labelY, uint8_t font, uint8_t colour);

void drawTimeLabels();
