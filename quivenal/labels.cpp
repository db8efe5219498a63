#include "quivenal/labels.h"

#include <array>
#include <string>

#include "ega/draw.h"
#include "ega/ega.h"
#include "ega/text.h"
#include "quivenal/calendar.h"
#include "quivenal/display.h"
#include "quivenal/state.h"
#include "quivenal/viewport.h"
#include "quivenal/zones.h"

namespace quivenal {

namespace {

constexpr int CharWidth = 8; // labels are measured at 8 pixels a character, whatever the font
constexpr int TimeLabelBackground = 4;
constexpr uint8_t AllPlanes = 15;
// Room behind a name for "hh:mm"; its first cell stays free as a gap.
const ega::GlyphText TimeRoom = ega::glyphTextOf("      ");

// Where each placed place's local time is drawn.
std::array<TextSpot, MaxPlaces + 1> timeSpots;

bool showsLocalTime(const Place& place) {
    return place.timeMode >= ZoneTime;
}

// An index outside the table falls back to entry 0 instead of reading past the array.
const ZoneRule& placeZone(const Place& place) {
    const int index = place.zoneIndex >= 0 && place.zoneIndex <= MaxZones ? place.zoneIndex : 0;
    return zones.zoneTable[index];
}

struct Corner {
    int x;
    int y;
};

// The label's top left corner for a marker at (x, y) and a label w wide and h high.
Corner labelCorner(int position, int x, int y, int w, int h) {
    // For a marker at (100, 50) and a label 48 by 8, positions 1 to 4 give (107, 46) right, (45,
    // 46) left, (76, 54) below and (76, 38) above.
    switch (position) {
    case 1:
        return {x + 7, y - h / 2};
    case 2:
        return {x - 7 - 2 * (w / 2), y - h / 2};
    case 3:
        return {x - w / 2, y + 4};
    default:
        return {x - w / 2, y - 12};
    }
}

bool fitsMapArea(Corner c, int w, int h) {
    return c.y > 0 && c.x > 0 && c.y + h < state.mapAreaBottom && c.x + w < ega::egaState.maxX;
}

// Touching counts as meeting; both labels are taken as h high.
bool meetsEarlierLabel(int number, Corner c, int w, int h) {
    // Edges are inclusive: an earlier label at x 40 with 5 characters ends at 80, so one starting
    // at 80 in the same rows meets it and one starting at 81 does not.
    for (int j = 1; j < number; ++j) {
        const Place& earlier = placeData.places[j];
        if (c.y + h >= earlier.labelY && earlier.labelY + h >= c.y &&
            earlier.labelX + CharWidth * earlier.labelLength >= c.x && c.x + w >= earlier.labelX)
            return true;
    }
    return false;
}

} // namespace

bool placePlace(int slot, int number, Place& place) {
    PlaceSlot& where = placeData.slots[slot];
    wrapLongitude(where.longitude);
    const int x = longitudeToX(where.longitude);
    const int y = latitudeToY(where.latitude);

    ega::GlyphText label = where.name;
    if (showsLocalTime(place)) label += TimeRoom;
    const int nameAndRoomWidth = CharWidth * static_cast<int>(label.size());
    // The zone's name as the label reserves it: its standard name.
    if (place.timeMode == ZoneTimeWithName)
        label += ega::glyphTextOf(" " + placeZone(place).standardName);
    place.labelLength = static_cast<uint8_t>(label.size());
    const int w = CharWidth * place.labelLength;
    const int h = place.textHeight;

    const int maxX = ega::egaState.maxX;
    if (!(0 < x && x < maxX && 0 < y && y < state.mapAreaBottom)) return false;
    if (place.labelLength == 0) return false;
    for (int position = place.firstPosition; position <= 4; ++position) {
        const Corner c = labelCorner(position, x, y, w, h);
        if (!fitsMapArea(c, w, h)) continue;
        if (settings.showCities && meetsEarlierLabel(number, c, w, h)) continue;
        place.labelX = static_cast<int16_t>(c.x);
        place.labelY = static_cast<int16_t>(c.y);
        if (showsLocalTime(place)) {
            placeData.anyTimeLabel = true;
            place.timeX = static_cast<int16_t>(c.x + nameAndRoomWidth - 5 * CharWidth);
        }
        drawPlace(settings.markCities, settings.showCities, where.latitude, where.longitude, label,
                  place.labelX, place.labelY, place.font, place.colour);
        return true;
    }
    return false;
}

void drawPlace(bool marker, bool name, double latitude, double longitude,
               const ega::GlyphText& label, int16_t labelX, int16_t labelY, uint8_t font,
               uint8_t colour) {
    const int16_t px = longitudeToX(longitude);
    const int16_t py = latitudeToY(latitude);
    ega::EgaState& drawing = ega::egaState;
    drawing.fontSlot = font;
    drawing.backgroundColour = ega::TransparentBackground;
    ega::setDrawingState(-1, colour);
    // Keep the cross and the label's first cells well inside the screen.
    if (py <= 3 || py >= drawing.maxY - 3 || px <= 4 || px >= drawing.maxX - 4) return;
    if (marker) {
        ega::drawLine(px - 4, py, px + 4, py);
        ega::drawLine(px, py - 3, px, py + 3);
    }
    if (name && labelX > 0) ega::drawGlyphText(labelX, labelY, label);
}

void drawTimeLabels() {
    if (!settings.showCities || !placeData.anyTimeLabel) return;
    ega::EgaState& drawing = ega::egaState;
    const uint8_t savedFont = drawing.fontSlot;
    const uint8_t savedColour = drawing.colour;
    drawing.backgroundColour = TimeLabelBackground;
    drawing.planeMask = AllPlanes;
    // Replace, so that each new time covers the one drawn two passes before on this page.
    ega::setDrawingState(ega::ReplaceFunction, -1);
    for (int i = 1; i <= placeData.placeCount; ++i) {
        const Place& place = placeData.places[i];
        if (!showsLocalTime(place)) continue;
        const ZoneRule& zone = placeZone(place);
        const DayNumber t = place.timeMode >= MinQuarterHours
                                ? state.homeTime + place.timeMode / 96.0
                                : state.universalTime + zoneOffset(zone, state.universalTime);
        std::string text = formatHourAndMinute(t);
        if (place.timeMode == ZoneTimeWithName) text += " " + zoneName(zone, state.universalTime);
        // A zone's name may get shorter: what the longer one covered goes first.
        const int right = place.timeX + CharWidth * static_cast<int>(text.size());
        clearAroundText(timeSpots[static_cast<std::size_t>(i)], place.timeX, right, place.labelY,
                        place.labelY + ega::FontHeights[place.font & 3]);
        drawing.fontSlot = place.font;
        ega::setDrawingState(-1, place.colour);
        ega::drawText(place.timeX, place.labelY, text);
    }
    drawing.fontSlot = savedFont;
    ega::setDrawingState(-1, savedColour);
}

} // namespace quivenal
