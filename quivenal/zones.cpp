#include "quivenal/zones.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "quivenal/fields.h"
#include "quivenal/state.h"

namespace quivenal {

Zones zones;

void resetZones() {
    zones = Zones{};
}

namespace {

constexpr std::size_t TimeTextLength = 80;
constexpr int DateTimeFields = 6; // year, month, day, hour, minute, second

std::string cut(std::string_view text, std::size_t length) {
    return std::string(text.substr(0, length));
}

std::string upperCase(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// A two-digit year: 45 or less is in the 2000s, the rest in the 1900s.
uint16_t completeZoneYear(uint16_t year) {
    if (year >= 100) return year;
    return static_cast<uint16_t>(year <= 45 ? 2000 + year : 1900 + year);
}

bool continuesGroup(char separator) {
    return separator == '/' || separator == ':';
}

// One date-time group from field `next` on: the first field is the year, and the following
// ones continue the group while "/" or ":" separated them. Leaves `next` at the field after.
DayNumber readDateTimeGroup(const SplitResult& split, int& next) {
    std::array<int32_t, DateTimeFields> numbers{};
    int taken = 0;
    while (taken < DateTimeFields && next <= FieldCount &&
           (taken == 0 || continuesGroup(split.fieldSeparator[next]))) {
        numbers[taken++] = fieldIntegerOrZero(split.fields[next]);
        ++next;
    }
    DateParts parts;
    parts.year = completeZoneYear(static_cast<uint16_t>(numbers[0]));
    parts.month = static_cast<uint16_t>(numbers[1]);
    parts.day = static_cast<uint16_t>(numbers[2]);
    parts.hour = static_cast<uint16_t>(numbers[3]);
    parts.minute = static_cast<uint16_t>(numbers[4]);
    parts.second = static_cast<uint16_t>(numbers[5]);
    return dayNumberOf(parts);
}

// The entry a definition of this key goes to: the last one whose key equals the whole typed
// key (before the cut to 7 characters), else a new one; a full table gives up entry 80.
int entryForKey(const std::string& typedKey) {
    int entry = 0;
    for (int i = 1; i <= zones.zoneCount; ++i)
        if (zones.zoneTable[i].key == typedKey) entry = i;
    if (entry == 0) {
        if (zones.zoneCount < MaxZones) ++zones.zoneCount;
        entry = zones.zoneCount;
    }
    return entry;
}

bool isDaylightTime(const ZoneRule& zone, DayNumber universalTime) {
    return zone.daylightStart <= universalTime && universalTime <= zone.daylightEnd;
}

} // namespace

double zoneOffset(const ZoneRule& zone, DayNumber universalTime) {
    if (zone.databaseZone != nullptr)
        return databaseOffsetHours(zone.databaseZone, universalTime) / 24;
    return (isDaylightTime(zone, universalTime) ? zone.daylightOffset : zone.standardOffset) / 24;
}

std::string zoneName(const ZoneRule& zone, DayNumber universalTime) {
    if (zone.databaseZone != nullptr)
        return readDatabaseZone(zone.databaseZone, universalTime).name;
    return isDaylightTime(zone, universalTime) ? zone.daylightName : zone.standardName;
}

std::string zoneKeyOf(std::string_view text) {
    if (text.size() > 6 && text.substr(0, 6) == "PCZONE") text.remove_prefix(6);
    std::string key;
    for (const char c : text) {
        if (c == ' ') continue;
        if (key.size() == ZoneNameLength) break;
        key += c;
    }
    return key;
}

int findZone(std::string_view text) {
    const std::string key = zoneKeyOf(text);
    for (int i = zones.zoneCount; i >= 1; --i)
        if (zones.zoneTable[i].key == key) return i;
    return 0;
}

bool isZoneKnown(std::string_view text) {
    return findZone(text) != 0 || zoneKeyOf(text) == zones.zoneTable[0].key;
}

namespace {

double offsetHoursOrZero(std::string_view field) {
    const double hours = fieldRealOrZero(field);
    return std::fabs(hours) > MaxZoneOffsetHours ? 0 : hours;
}

} // namespace

void defineZone(std::string_view rawText) {
    const SplitResult split = splitFields(rawText);
    const std::string typedKey = upperCase(split.fields[2]);
    ZoneRule& zone = zones.zoneTable[entryForKey(typedKey)];
    zone = ZoneRule{};
    zone.key = cut(typedKey, ZoneNameLength);
    zone.standardName = cut(split.fields[3], ZoneNameLength);
    zone.standardOffset = offsetHoursOrZero(split.fields[4]);
    zone.daylightName = cut(split.fields[5], ZoneNameLength);
    if (split.fields[5].empty()) {
        zone.daylightStart = 0;
        zone.daylightEnd = 0;
        zone.daylightOffset = zone.standardOffset;
        return;
    }
    zone.daylightOffset = offsetHoursOrZero(split.fields[6]);
    int next = 7;
    zone.daylightStart = readDateTimeGroup(split, next);
    zone.daylightEnd = readDateTimeGroup(split, next);
}

bool followDatabaseZone(std::string_view key, std::string_view name, DayNumber moment) {
    const DatabaseZone found = findDatabaseZone(name);
    if (found == nullptr) return false;

    // A sample for the fields: the daylight period the moment lies in, else the next one
    // within a year, else the one before; and the standard time next to it.
    constexpr DayNumber OneSecond = 1.0 / 86400;
    constexpr DayNumber OneYear = 366;
    const DatabaseReading now = readDatabaseZone(found, moment);
    DatabaseReading standard = now;
    DatabaseReading daylight;
    bool hasDaylight = false;
    if (now.isDaylight) {
        daylight = now;
        standard = readDatabaseZone(found, now.periodStart - OneSecond);
        hasDaylight = true;
    } else {
        const DatabaseReading next = readDatabaseZone(found, now.periodEnd);
        const DatabaseReading before = readDatabaseZone(found, now.periodStart - OneSecond);
        if (next.isDaylight && now.periodEnd - moment < OneYear) {
            daylight = next;
            hasDaylight = true;
        } else if (before.isDaylight && moment - now.periodStart < OneYear) {
            daylight = before;
            hasDaylight = true;
        }
    }

    ZoneRule& zone = zones.zoneTable[entryForKey(upperCase(key))];
    zone = ZoneRule{};
    zone.key = cut(upperCase(key), ZoneNameLength);
    zone.standardName = standard.name;
    zone.standardOffset = standard.offsetHours;
    if (hasDaylight) {
        zone.daylightName = daylight.name;
        zone.daylightOffset = daylight.offsetHours;
        zone.daylightStart = daylight.periodStart;
        zone.daylightEnd = daylight.periodEnd;
    } else {
        zone.daylightName = zone.standardName;
        zone.daylightOffset = zone.standardOffset;
    }
    zone.databaseName = databaseZoneName(found);
    zone.databaseZone = found;
    return true;
}

bool defineTimeZone(std::string_view rawText) {
    // After the two letters of the keyword: the key, then the name, separated by spaces. The
    // name keeps its case and its slashes.
    std::string_view rest = rawText.substr(std::min<std::size_t>(2, rawText.size()));
    const auto nextWord = [&rest]() {
        const std::size_t start = rest.find_first_not_of(' ');
        if (start == std::string_view::npos) return std::string_view{};
        rest.remove_prefix(start);
        const std::size_t end = std::min(rest.find(' '), rest.size());
        const std::string_view word = rest.substr(0, end);
        rest.remove_prefix(end);
        return word;
    };
    const std::string_view key = nextWord();
    const std::string_view name = nextWord();
    if (key.empty()) return false;
    return followDatabaseZone(key, name, universalNow());
}

double localTimeOffset(const ZoneRule& zone, DayNumber localTime) {
    // The offsets in force a day before and a day after: every zone's offset is under 14
    // hours, so around a change they are the offsets either side of it. Probing at the
    // instants each of them gives catches a change between as well.
    constexpr DayNumber OneDay = 1;
    const double before = zoneOffset(zone, localTime - OneDay);
    const double after = zoneOffset(zone, localTime + OneDay);
    const std::array<double, 4> candidates = {before, after, zoneOffset(zone, localTime - before),
                                              zoneOffset(zone, localTime - after)};
    // An offset fits when the zone gives it at the universal time it makes. Of two that fit
    // the larger belongs to the earlier instant, before the change; when none fits, the
    // earliest instant the candidates give is before the change, and its offset is taken.
    bool anyFits = false;
    double fitting = 0;
    double largest = candidates[0];
    for (const double offset : candidates) {
        largest = std::max(largest, offset);
        if (zoneOffset(zone, localTime - offset) != offset) continue;
        fitting = anyFits ? std::max(fitting, offset) : offset;
        anyFits = true;
    }
    return anyFits ? fitting : zoneOffset(zone, localTime - largest);
}

void convertDisplayTime() {
    state.pcZoneOffset = localTimeOffset(zones.pcZone, state.pcTime);
    state.universalTime = state.pcTime - state.pcZoneOffset;
    state.homeTime = state.universalTime + zoneOffset(zones.homeZone, state.universalTime);
    state.timeText =
        cut(formatDayNumber(state.homeTime) + " " + zoneName(zones.homeZone, state.universalTime),
            TimeTextLength);
}

} // namespace quivenal
