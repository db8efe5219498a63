// Time zones: the zone record, the table the ZONE keyword fills, the PC and home zones, the
// daylight rule and the conversion of each display pass from PC time to universal and home time.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "quivenal/calendar.h"
#include "quivenal/zonedatabase.h"

namespace quivenal {

constexpr int MaxZones = 80;
constexpr std::size_t ZoneNameLength = 7;
// A ZONE offset beyond this many hours either way is a slip: it reads 0, as one that is not a
// number does.
constexpr double MaxZoneOffsetHours = 24;

struct ZoneRule {
    std::string key = "GMT";          // upper case, at most 7
    std::string standardName = "GMT"; // at most 7
    std::string daylightName = "GMT"; // at most 7
    double standardOffset = 0;        // hours
    double daylightOffset = 0;        // hours
    DayNumber daylightStart = 0;      // universal time
    DayNumber daylightEnd = 0;
    // An entry of the TZ keyword follows a zone of the system's time-zone database: offset and
    // name then come from there, and the fields above hold one sample period for listings.
    std::string databaseName;
    DatabaseZone databaseZone = nullptr;
};

struct Zones {
    std::array<ZoneRule, MaxZones + 1> zoneTable{}; // entry 0 the built-in GMT
    int zoneCount = 0;
    ZoneRule pcZone;
    ZoneRule homeZone;
};
extern Zones zones;
void resetZones();

double zoneOffset(const ZoneRule& zone, DayNumber universalTime); // days
std::string zoneName(const ZoneRule& zone, DayNumber universalTime);
int findZone(std::string_view text);
// The key findZone looks for: a leading "PCZONE" dropped, blanks left out, cut to 7 characters.
std::string zoneKeyOf(std::string_view text);
// True when the text names a zone of the table or the built-in GMT; any other falls back to GMT.
bool isZoneKnown(std::string_view text);
void defineZone(std::string_view rawText);

// The TZ keyword, "TZ key [name]": the entry of that key follows the database zone of that name,
// or the system's own zone without one. False, and nothing changed, for an unknown name.
bool defineTimeZone(std::string_view rawText);
// The same with the key, the name and the moment whose daylight period fills the fields given.
bool followDatabaseZone(std::string_view key, std::string_view name, DayNumber moment);

// The offset (days) that turns a local time of the zone into universal time. A local time that
// a change makes impossible (the hour skipped when clocks go forward) or ambiguous (the hour
// repeated when they go back) is read with the offset in force before the change.
double localTimeOffset(const ZoneRule& zone, DayNumber localTime);

// Once per display pass: state.pcTime -> pcZoneOffset, universalTime, homeTime, timeText.
void convertDisplayTime();

} // namespace quivenal
