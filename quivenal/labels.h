// Placing a place on the map: the label positions without overlaps, the marker and label,
// and the local times redrawn on every pass.
#pragma once

#include "ega/text.h"
#include "quivenal/places.h"
#include <cstdint>

namespace quivenal {

// Places the place read into placeData.slots[slot] as place number `number`; true when it
// was placed (and drawn).
bool placePlace(int slot, int number, Place& place);

// The 9 x 7 cross (with `marker`) and the label in transparent text (with `name`); nothing
// for a marker within a few pixels of the screen's edge.
void drawPlace(bool marker, bool name, double latitude, double longitude,
               const ega::GlyphText& label, int16_t labelX, int16_t labelY, uint8_t font,
               uint8_t colour);

// On every pass, with names shown: each placed place's local time "hh:mm" (and its zone's
// name) on an opaque background behind its name.
void drawTimeLabels();

} // namespace quivenal
