// The time-zone database on the web page: the browser's own (Intl.DateTimeFormat), which
// knows every zone of the database and its rules. The page's own zone is the browser's.
// Offsets come from the local time the browser gives for an instant; the changes around an
// instant are found by stepping a week at a time and halving down to the second, once for
// each period, which is kept.
#include "quivenal/zonedatabase.h"
#include "quivenal/zonename.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>

// The page's JavaScript is kept as written: spacing inside these macros is its text.
// clang-format off
EM_JS(int, browserKnowsZone, (const char* name), {
    try {
        new Intl.DateTimeFormat('en-US', {timeZone : UTF8ToString(name)});
        return 1;
    } catch (error) {
        return 0;
    }
});
EM_JS(char*, browserOwnZone, (), {
    const name = Intl.DateTimeFormat().resolvedOptions().timeZone || 'UTC';
    const size = lengthBytesUTF8(name) + 1;
    const memory = _malloc(size);
    stringToUTF8(name, memory, size);
    return memory;
});
// Local minus universal time in seconds at seconds since 1970.
EM_JS(double, browserZoneOffset, (const char* name, double seconds), {
    const zone = UTF8ToString(name);
    Module.zoneFormats = Module.zoneFormats || {};
    let format = Module.zoneFormats[zone];
    if (!format) {
        format = new Intl.DateTimeFormat('en-US', {
            timeZone : zone,
            hourCycle : 'h23',
            era : 'short',
            year : 'numeric',
            month : 'numeric',
            day : 'numeric',
            hour : 'numeric',
            minute : 'numeric',
            second : 'numeric'
        });
        Module.zoneFormats[zone] = format;
    }
    const parts = {};
    for (const part of format.formatToParts(new Date(seconds * 1000)))
        parts[part.type] = part.value;
    let year = Number(parts.year);
    if (/ ^B /.test(parts.era)) year = 1 - year;
    const local = new Date(0);
    local.setUTCFullYear(year, Number(parts.month) - 1, Number(parts.day));
    local.setUTCHours(Number(parts.hour) % 24, Number(parts.minute), Number(parts.second), 0);
    return Math.round(local.getTime() / 1000 - seconds);
});
// The zone's short name at an instant: the abbreviation the browser knows in English, else
// the offset as the database writes it ("+0530", "-03").
EM_JS(char*, browserZoneAbbreviation, (const char* name, double seconds, int offset), {
    const zone = UTF8ToString(name);
    let found = "";
    for (const locale of['en-US', 'en-GB']) {
        const format = new Intl.DateTimeFormat(locale, {timeZone : zone, timeZoneName : 'short'});
        const part = format.formatToParts(new Date(seconds * 1000))
                         .find(part => part.type === 'timeZoneName');
        if (part && ! / ^(GMT | UTC)./.test(part.value)) {
            found = part.value;
            break;
        }
    }
    if (!found) {
        const minutes = Math.abs(offset) / 60;
        const hours = String(Math.floor(minutes / 60)).padStart(2, '0');
        const rest = minutes % 60;
        found = (offset < 0 ? '-' : '+') + hours + (rest ? String(rest).padStart(2, "0") : "");
    }
    const size = lengthBytesUTF8(found) + 1;
    const memory = _malloc(size);
    stringToUTF8(found, memory, size);
    return memory;
});
// clang-format on

namespace quivenal {

struct LoadedZone {
    std::string name;
    // The reading last found, kept while the instants asked lie within its period, or
    // within the weeks searched where no change was found.
    mutable std::optional<DatabaseReading> kept;
    mutable DayNumber keptFrom = 0, keptTo = 0;
};

namespace {

constexpr std::size_t AbbreviationLength = 7;
constexpr double SecondsPerDay = 86400;
constexpr DayNumber UnixEpochDay = 9132; // 1 January 1970 00:00 as a day number
constexpr DayNumber FarthestDay = 1e6;
constexpr double WeekSeconds = 7 * SecondsPerDay;
// How far either side of an instant the changes are looked for.
constexpr int SearchWeeks = 60;

std::map<std::string, std::optional<LoadedZone>, std::less<>> loadedZones;

double unixSeconds(DayNumber universalTime) {
    DayNumber t = std::isfinite(universalTime) ? universalTime : 0;
    t = std::clamp(t, -FarthestDay, FarthestDay);
    return std::nearbyint((t - UnixEpochDay) * SecondsPerDay);
}

DayNumber dayNumberOfSeconds(double seconds) {
    return UnixEpochDay + seconds / SecondsPerDay;
}

const LoadedZone* loadZone(std::string_view name) {
    if (!isZoneName(name)) return nullptr;
    auto found = loadedZones.find(name);
    if (found == loadedZones.end()) {
        const std::string key(name);
        std::optional<LoadedZone> zone;
        if (browserKnowsZone(key.c_str())) zone = LoadedZone{key, std::nullopt};
        found = loadedZones.emplace(key, std::move(zone)).first;
    }
    return found->second ? &*found->second : nullptr;
}

double offsetAt(const LoadedZone& zone, double seconds) {
    return browserZoneOffset(zone.name.c_str(), seconds);
}

// The instant of the change after `from` and at or before `to`, whose offsets differ.
double changeBetween(const LoadedZone& zone, double from, double to) {
    const double offsetBefore = offsetAt(zone, from);
    while (to - from > 1) {
        const double middle = std::floor((from + to) / 2);
        if (offsetAt(zone, middle) == offsetBefore)
            from = middle;
        else
            to = middle;
    }
    return to;
}

std::string abbreviation(const LoadedZone& zone, double seconds, double offset) {
    char* text = browserZoneAbbreviation(zone.name.c_str(), seconds, static_cast<int>(offset));
    std::string name(text);
    std::free(text);
    return name.substr(0, AbbreviationLength);
}

DatabaseReading findReading(const LoadedZone& zone, double t) {
    DatabaseReading reading;
    const double offset = offsetAt(zone, t);
    reading.offsetHours = offset / 3600;
    reading.name = abbreviation(zone, t, offset);
    reading.periodStart = -FarthestDay;
    reading.periodEnd = FarthestDay;
    for (int week = 1; week <= SearchWeeks; ++week) {
        const double earlier = t - week * WeekSeconds;
        if (offsetAt(zone, earlier) != offset) {
            reading.periodStart =
                dayNumberOfSeconds(changeBetween(zone, earlier, earlier + WeekSeconds));
            break;
        }
    }
    for (int week = 1; week <= SearchWeeks; ++week) {
        const double later = t + week * WeekSeconds;
        if (offsetAt(zone, later) != offset) {
            reading.periodEnd = dayNumberOfSeconds(changeBetween(zone, later - WeekSeconds, later));
            break;
        }
    }
    // Daylight time is the larger offset of the year's winter and summer.
    const double halfYear = 182.5 * SecondsPerDay;
    const double other = offsetAt(zone, t + halfYear);
    reading.isDaylight = offset > other || offset > offsetAt(zone, t - halfYear);
    return reading;
}

const DatabaseReading& readingAt(const LoadedZone& zone, DayNumber universalTime) {
    const double t = unixSeconds(universalTime);
    const DayNumber day = dayNumberOfSeconds(t);
    if (!zone.kept || day < zone.keptFrom || day >= zone.keptTo) {
        zone.kept = findReading(zone, t);
        const DayNumber searched = SearchWeeks * WeekSeconds / SecondsPerDay;
        zone.keptFrom = std::max(zone.kept->periodStart, day - searched);
        zone.keptTo = std::min(zone.kept->periodEnd, day + searched);
    }
    return *zone.kept;
}

} // namespace

DatabaseZone findDatabaseZone(std::string_view name) {
    if (!name.empty()) return loadZone(name);
    char* own = browserOwnZone();
    const std::string ownName(own);
    std::free(own);
    if (const LoadedZone* zone = loadZone(ownName)) return zone;
    return loadZone("UTC");
}

std::string databaseZoneName(DatabaseZone zone) {
    return zone != nullptr ? zone->name : std::string();
}

DatabaseReading readDatabaseZone(DatabaseZone zone, DayNumber universalTime) {
    if (zone == nullptr) return {};
    return readingAt(*zone, universalTime);
}

double databaseOffsetHours(DatabaseZone zone, DayNumber universalTime) {
    if (zone == nullptr) return 0;
    return readingAt(*zone, universalTime).offsetHours;
}

DayNumber universalNow() {
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    return dayNumberOfSeconds(static_cast<double>(now.time_since_epoch().count()));
}

} // namespace quivenal
