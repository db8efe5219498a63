#include "quivenal/zonedatabase.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

#ifdef QUIVENAL_HAVE_DATE_TZ
#include <date/tz.h>
#endif

namespace {

constexpr std::size_t AbbreviationLength = 7;
constexpr double SecondsPerDay = 86400;
constexpr DayNumber UnixEpochDay = 9132; // 1 January 1970 00:00 as a day number
// Beyond about 2700 years either side of the epoch nothing is asked of the database.
constexpr DayNumber FarthestDay = 1e6;

// A universal day number as whole seconds since 1970, to the nearest second.
std::chrono::seconds unixSeconds(DayNumber universalTime) {
    DayNumber t = std::isfinite(universalTime) ? universalTime : 0;
    if (t > FarthestDay) t = FarthestDay;
    if (t < -FarthestDay) t = -FarthestDay;
    return std::chrono::seconds(
        static_cast<long long>(std::nearbyint((t - UnixEpochDay) * SecondsPerDay)));
}

DayNumber dayNumberOfSeconds(std::chrono::seconds since1970) {
    return UnixEpochDay + static_cast<double>(since1970.count()) / SecondsPerDay;
}

#ifdef QUIVENAL_HAVE_DATE_TZ
// A zone name as the TZ environment variable may give it: ":Europe/Paris", or a path into
// the zoneinfo directory.
std::string_view environmentZoneName(std::string_view value) {
    if (value.starts_with(':')) value.remove_prefix(1);
    if (value.starts_with('/')) {
        const std::size_t at = value.find("zoneinfo/");
        if (at != std::string_view::npos) value.remove_prefix(at + 9);
    }
    return value;
}

DatabaseZone locate(std::string_view name) {
    try {
        return date::locate_zone(name);
    } catch (const std::exception&) {
        return nullptr;
    }
}

DatabaseZone systemZone() {
    if (const char* variable = std::getenv("TZ"); variable != nullptr && *variable != '\0') {
        if (DatabaseZone zone = locate(environmentZoneName(variable))) return zone;
        // A TZ that names no zone of the database means universal time, as the C library
        // takes it.
        return locate("Etc/UTC");
    }
    try {
        return date::current_zone();
    } catch (const std::exception&) {
        return locate("Etc/UTC");
    }
}
#endif

} // namespace

DatabaseZone findDatabaseZone(std::string_view name) {
#ifdef QUIVENAL_HAVE_DATE_TZ
    return name.empty() ? systemZone() : locate(name);
#else
    (void)name;
    return nullptr;
#endif
}

std::string databaseZoneName(DatabaseZone zone) {
#ifdef QUIVENAL_HAVE_DATE_TZ
    if (zone != nullptr) return std::string(zone->name());
#else
    (void)zone;
#endif
    return {};
}

DatabaseReading readDatabaseZone(DatabaseZone zone, DayNumber universalTime) {
    DatabaseReading reading;
#ifdef QUIVENAL_HAVE_DATE_TZ
    if (zone == nullptr) return reading;
    const date::sys_info info = zone->get_info(date::sys_seconds(unixSeconds(universalTime)));
    reading.offsetHours = static_cast<double>(info.offset.count()) / 3600;
    reading.savingHours = static_cast<double>(info.save.count()) / 60;
    reading.name = info.abbrev.substr(0, AbbreviationLength);
    reading.periodStart = dayNumberOfSeconds(info.begin.time_since_epoch());
    reading.periodEnd = dayNumberOfSeconds(info.end.time_since_epoch());
#else
    (void)zone;
    (void)universalTime;
#endif
    return reading;
}

double databaseOffsetHours(DatabaseZone zone, DayNumber universalTime) {
#ifdef QUIVENAL_HAVE_DATE_TZ
    if (zone == nullptr) return 0;
    const date::sys_info info = zone->get_info(date::sys_seconds(unixSeconds(universalTime)));
    return static_cast<double>(info.offset.count()) / 3600;
#else
    (void)zone;
    (void)universalTime;
    return 0;
#endif
}

DayNumber universalNow() {
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    return dayNumberOfSeconds(now.time_since_epoch());
}
