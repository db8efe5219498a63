#include "quivenal/places.h"

#include <cmath>
#include <string>

#include "common/cp437.h"
#include "pc/diagnostics.h"
#include "pc/files.h"
#include "quivenal/fields.h"
#include "quivenal/labels.h"
#include "quivenal/state.h"
#include "quivenal/zones.h"

namespace quivenal {

namespace {

// A position beyond these is a slip of the pen: no map reaches it.
constexpr double MaxLatitudeDeg = 90;
constexpr double MaxLongitudeDeg = 540;

constexpr bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

Places placeData;

void resetPlaces() {
    placeData = Places{};
}

namespace {

// The first line of the file when it is not a place: a zone line (one word) or an offset
// line "H NAME [D]", H the hours the PC clock is behind universal time.
void applyZoneLine(const SplitResult& split, const std::string& where) {
    if (split.fields[2].empty()) {
        zones.homeZone = zones.zoneTable[findZone(split.fields[1])];
        if (!isZoneKnown(split.fields[1]))
            warn(where,
                 "no zone " + zoneKeyOf(split.fields[1]) + " is defined: times are shown in GMT");
        return;
    }
    const double behindHours = fieldRealOrZero(split.fields[1]);
    double number = 0;
    if (!fieldToReal(split.fields[1], number))
        warn(where, "\"" + split.fields[1] + "\" is not a number of hours behind universal " +
                        "time (the first line is a zone name, or hours, a name and hours): 0 " +
                        "is used");
    if (!split.fields[3].empty() && !fieldToReal(split.fields[3], number))
        warn(where, "\"" + split.fields[3] + "\" is not a number of hours: ignored");
    zones.homeZone.standardName = split.fields[2].substr(0, ZoneNameLength);
    zones.homeZone.standardOffset = -behindHours;
    // No daylight time ever applies to a zone given this way.
    zones.homeZone.daylightEnd = -1000;
    // Nor does a time-zone database the home zone followed before.
    zones.homeZone.databaseName.clear();
    zones.homeZone.databaseZone = nullptr;
    zones.pcZone = zones.homeZone;
    double aheadHours = 0;
    if (!split.fields[3].empty() && fieldToReal(split.fields[3], aheadHours))
        zones.homeZone.standardOffset = aheadHours - behindHours;
}

bool beginsPlaceLine(const std::string& field) {
    return !field.empty() && (field[0] == '+' || field[0] == '-' || isDigit(field[0]));
}

// The options field after its "!": the first label position, colour, font and a local time
// in hours ahead of the home time. A number must end the field.
void applyOptions(std::string_view options, Place& place, const std::string& where,
                  const std::string& name) {
    std::string_view unreadHours;
    for (std::size_t at = 0; at < options.size(); ++at) {
        switch (options[at]) {
        case 'R':
            place.firstPosition = 1;
            break;
        case 'L':
            place.firstPosition = 2;
            break;
        case 'B':
            place.firstPosition = 3;
            break;
        case 'A':
            place.firstPosition = 4;
            break;
        case 'W':
            place.colour = 7;
            break;
        case 'Y':
            place.colour = 5;
            break;
        case 'E':
            place.font = 0;
            place.textHeight = 14;
            break;
        case 'D':
            place.font = 2;
            place.textHeight = 8;
            break;
        case '+':
        case '-': {
            double hours = 0;
            if (!fieldToReal(options.substr(at), hours)) {
                unreadHours = options.substr(at);
                break;
            }
            // Quarter hours, kept only where they are a local-time mode (-95 to 127).
            const double quarters = std::nearbyint(hours * 4);
            if (quarters >= MinQuarterHours && quarters <= 127)
                place.timeMode = static_cast<int8_t>(quarters);
            else
                warn(where, "hours " + std::string(options.substr(at)) + " of " + name +
                                " lie outside -23.75 to +31.75: no local time shown");
            return;
        }
        default:
            break;
        }
    }
    if (!unreadHours.empty())
        warn(where, "hours \"" + std::string(unreadHours) + "\" of " + name +
                        " are not a number ending the options: no local time shown");
}

bool endsName(const std::string& field) {
    return field.empty() || field[0] == '!';
}

// Fills the current slot and place from the split place line: latitude, longitude, the
// name up to an empty field or the options field, then the options and the zone.
// A place whose position is not written as numbers lies at 0 there; one without a name is
// never placed.
void notePosition(const SplitResult& split, const std::string& where, const PlaceSlot& slot) {
    double value = 0;
    if (slot.name.empty()) {
        if (!split.fields[1].empty())
            warn(where, "not a place line (latitude longitude name ...): ignored");
        return;
    }
    const char* const axes[] = {"", "latitude", "longitude"};
    const char* const reaches[] = {"", "90 degrees north or south", "540 degrees east or west"};
    const double limitsDeg[] = {0, MaxLatitudeDeg, MaxLongitudeDeg};
    for (int field = 1; field <= 2; ++field)
        if (!fieldToReal(split.fields[field], value))
            warn(where, std::string(axes[field]) + " \"" +
                            glyphTextAsUtf8(split.glyphFields[field]) + "\" of " +
                            glyphTextAsUtf8(slot.name) + " is not a number: 0 is used");
        else if (std::fabs(value) > limitsDeg[field])
            warn(where, std::string(axes[field]) + " " + split.fields[field] + " of " +
                            glyphTextAsUtf8(slot.name) + " is beyond " + reaches[field] +
                            ": read as written");
}

void readPlaceLine(const SplitResult& split, PlaceSlot& slot, Place& place,
                   const std::string& where) {
    place = Place{};
    slot.latitude = fieldRealOrZero(split.fields[1]);
    slot.longitude = fieldRealOrZero(split.fields[2]);
    slot.name.clear();
    int field = 3;
    for (; field <= FieldCount && !endsName(split.fields[field]); ++field) {
        if (field > 3)
            slot.name += ega::glyphUnit(static_cast<uint8_t>(split.fieldSeparator[field]));
        slot.name += split.glyphFields[field];
    }
    if (slot.name.size() > PlaceLineLength) slot.name.resize(PlaceLineLength);
    notePosition(split, where, slot);
    if (field > FieldCount || split.fields[field].empty()) return;
    const std::string name = glyphTextAsUtf8(slot.name);
    applyOptions(std::string_view(split.fields[field]).substr(1), place, where, name);
    if (field == FieldCount || split.fields[field + 1].empty()) return;
    // A zone key is code page 437 text: a letter beyond it is matched as its stand-in.
    warnOfStandIns(where, split.glyphFields[field + 1]);
    std::string_view zoneText = split.fields[field + 1];
    if (zoneText[0] == '*') {
        place.timeMode = ZoneTimeWithName;
        zoneText.remove_prefix(1);
    } else {
        place.timeMode = ZoneTime;
    }
    place.zoneIndex = findZone(zoneText);
    if (!isZoneKnown(zoneText))
        warn(where, "no zone " + std::string(zoneText) + " is defined: " + name +
                        " shows the time in GMT");
}

// HOME's longitude is written from -180 to 180; the map's wrap places it on any map.
constexpr double HomeMaxLongitudeDeg = 180;
// A place of the file this near the HOME place, in latitude and in longitude, is the same.
constexpr double SameSpotDeg = 0.1;

// The HOME place, read from its text as a place line, into the slot and place.
void readHomePlace(PlaceSlot& slot, Place& place) {
    readPlaceLine(splitFields(settings.homePlace), slot, place, settings.homePlaceSource);
}

bool isAtSameSpot(const PlaceSlot& slot, const PlaceSlot& home) {
    const double eastwardDeg =
        std::remainder(slot.longitude - home.longitude, 360.0); // [-180, 180]
    return std::fabs(slot.latitude - home.latitude) <= SameSpotDeg &&
           std::fabs(eastwardDeg) <= SameSpotDeg;
}

void setHomePlace(const PlaceSlot& home) {
    state.homeName = home.name.substr(0, HomeNameLength);
    state.homeLatRad = home.latitude * degToRad;
    state.homeLongRad = home.longitude * degToRad;
}

struct OpenPlaceFile {
    dos::File file;
    ~OpenPlaceFile() {
        if (file.mode != dos::FileMode::closed) dos::abandonFile(file);
    }
};

// The next line of the file, UTF-8 or code page 437, as the text of our glyphs, at most
// PlaceLineLength characters; false at the end of the file.
bool readPlaceFileLine(dos::File& file, ega::GlyphText& line, const std::string& where) {
    std::string bytes;
    if (!dos::readLine(file, bytes, utf8LineBytes(PlaceLineLength))) return false;
    line = lineAsGlyphs(bytes, PlaceLineLength, where);
    return true;
}

bool openPlaceFile(dos::File& file) {
    const std::string mapPlaces = "qui" + std::to_string(settings.mapNumber) + ".dat";
    if (dos::openForReading(file, mapPlaces, dos::FileMode::readText) == 0) return true;
    return dos::openForReading(file, "quivenal.dat", dos::FileMode::readText) == 0;
}

// The first line of the file: a zone line is applied, a place line is left in line for the
// reading of the places (true).
bool readFirstLine(dos::File& file, ega::GlyphText& line, const std::string& where) {
    readPlaceFileLine(file, line, where);
    const SplitResult split = splitFields(line);
    if (!beginsPlaceLine(split.fields[2])) {
        applyZoneLine(split, where);
        return false;
    }
    zones.homeZone = zones.pcZone;
    return true;
}

// HOME, placed before the file's places so that its label has the first choice of room; it
// stands for every place of the file at its spot. Its slot keeps its position only until it
// is placed (which wraps the longitude), so the position is returned.
PlaceSlot placeHomePlace(int& slot) {
    Place& place = placeData.places[1];
    readHomePlace(placeData.slots[slot], place);
    const PlaceSlot home = placeData.slots[slot];
    setHomePlace(home);
    if (placePlace(slot, 1, place)) {
        placeData.placeCount = 1;
        ++slot;
    }
    return home;
}

} // namespace

void placeAndLabelPlaces() {
    placeData.places = {};
    placeData.placeCount = 0;
    placeData.anyTimeLabel = false;
    // Until a place line says otherwise (a file may hold none), the home place is nowhere.
    state.homeName = ega::glyphTextOf("nowhere");
    state.homeLatRad = 0;
    state.homeLongRad = 0;
    OpenPlaceFile placeFile;
    const bool hasFile = openPlaceFile(placeFile.file);
    ega::GlyphText line;
    int lineNumber = 1;
    const auto where = [&] { return placeFile.file.hostPath + ":" + std::to_string(lineNumber); };
    bool haveLine = hasFile && readFirstLine(placeFile.file, line, where());
    if (!hasFile) {
        placeData.slots[1].latitude = 0;
        placeData.slots[1].longitude = 0;
        state.pcZoneOffset = 0;
    }
    int slot = 1;
    const bool hasHome = !settings.homePlace.empty();
    const PlaceSlot home = hasHome ? placeHomePlace(slot) : PlaceSlot{};
    if (!hasFile) return;

    bool isFirstPlace = !hasHome;
    while (placeData.placeCount < MaxPlaces) {
        if (!haveLine) {
            ++lineNumber;
            if (!readPlaceFileLine(placeFile.file, line, where())) break;
        }
        haveLine = false;
        const int number = placeData.placeCount + 1;
        Place& place = placeData.places[number];
        readPlaceLine(splitFields(line), placeData.slots[slot], place, where());
        if (hasHome && isAtSameSpot(placeData.slots[slot], home)) continue;
        if (isFirstPlace) {
            setHomePlace(placeData.slots[slot]);
            isFirstPlace = false;
        }
        if (placePlace(slot, number, place)) {
            placeData.placeCount = number;
            if (slot < PlaceSlotCount) ++slot;
        }
    }
    dos::closeFile(placeFile.file);
    sayWarningsLeftOut();
}

bool checkPlaceFile(std::string_view name) {
    OpenPlaceFile placeFile;
    if (dos::openForReading(placeFile.file, name, dos::FileMode::readText) != 0) return false;
    ega::GlyphText line;
    int lineNumber = 1;
    const auto where = [&] { return placeFile.file.hostPath + ":" + std::to_string(lineNumber); };
    if (!readPlaceFileLine(placeFile.file, line, where())) return true;
    SplitResult split = splitFields(line);
    bool haveLine = beginsPlaceLine(split.fields[2]);
    if (!haveLine) applyZoneLine(split, where());
    PlaceSlot slot;
    Place place;
    for (;;) {
        if (!haveLine) {
            ++lineNumber;
            if (!readPlaceFileLine(placeFile.file, line, where())) break;
            split = splitFields(line);
        }
        haveLine = false;
        readPlaceLine(split, slot, place, where());
    }
    sayWarningsLeftOut();
    return true;
}

std::string homePlaceProblem(std::string_view line) {
    const SplitResult split = splitFields(line);
    double latitude = 0;
    double longitude = 0;
    if (endsName(split.fields[3])) return "not a place (HOME latitude longitude name ...)";
    if (!fieldToReal(split.fields[1], latitude) || std::fabs(latitude) > MaxLatitudeDeg)
        return "latitude \"" + split.fields[1] + "\" is not a number from -90 to 90";
    if (!fieldToReal(split.fields[2], longitude) || std::fabs(longitude) > HomeMaxLongitudeDeg)
        return "longitude \"" + split.fields[2] + "\" is not a number from -180 to 180";
    return {};
}

void checkHomePlace() {
    if (settings.homePlace.empty()) return;
    PlaceSlot slot;
    Place place;
    readHomePlace(slot, place);
}

} // namespace quivenal
