#include "quivenal/zonedatabase.h"
#include "quivenal/zonename.h"

#include <cctz/time_zone.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "pc/diagnostics.h"

namespace quivenal {

namespace {

using Seconds = cctz::time_point<cctz::seconds>;

} // namespace

// A reading holds from one change of the zone to the next, and passes ask about nearly the same
// moment again and again: the period read last is kept with the zone.
struct KeptPeriod {
    bool isKnown = false;
    Seconds from, until; // the reading holds for every second of [from, until)
    DatabaseReading reading;
};

struct LoadedZone {
    std::string name;
    cctz::time_zone zone;
    mutable KeptPeriod kept;
};

namespace {

constexpr std::size_t AbbreviationLength = 7;
constexpr double SecondsPerDay = 86400;
constexpr DayNumber UnixEpochDay = 9132; // 1 January 1970 00:00 as a day number
// Beyond about 2700 years either side of the epoch nothing is asked of the database.
constexpr DayNumber FarthestDay = 1e6;

// A universal day number as whole seconds since 1970, to the nearest second.
Seconds unixSeconds(DayNumber universalTime) {
    DayNumber t = std::isfinite(universalTime) ? universalTime : 0;
    if (t > FarthestDay) t = FarthestDay;
    if (t < -FarthestDay) t = -FarthestDay;
    return Seconds(
        cctz::seconds(static_cast<long long>(std::nearbyint((t - UnixEpochDay) * SecondsPerDay))));
}

DayNumber dayNumberOfSeconds(Seconds since1970) {
    return UnixEpochDay + static_cast<double>(since1970.time_since_epoch().count()) / SecondsPerDay;
}

// Zones loaded so far by the file they came from, the failures too, so each file is read once.
std::map<std::string, std::optional<LoadedZone>> loadedZones;

// The folder the database is read from, as the C library finds it.
std::filesystem::path zoneFolder() {
    const char* folder = std::getenv("TZDIR");
    return folder != nullptr && *folder != '\0' ? folder : "/usr/share/zoneinfo";
}

const LoadedZone* loadZone(std::string_view name) {
    if (!isZoneName(name)) return nullptr;
    const std::string file = (zoneFolder() / name).string();
    auto [entry, isNew] = loadedZones.try_emplace(file);
    if (isNew) {
        // Only a regular file is read: a folder is a region, not a zone, and a pipe would
        // block.
        std::error_code error;
        cctz::time_zone zone;
        if (std::filesystem::is_regular_file(file, error)) {
            if (cctz::load_time_zone(std::string(name), &zone))
                entry->second = LoadedZone{std::string(name), zone, {}};
            else
                warn(file, "not a readable time-zone file; the zone is unknown");
        }
    }
    return entry->second ? &*entry->second : nullptr;
}

// A zone name as the TZ environment variable may give it: ":Europe/Paris", or a path into
// the zoneinfo folder.
std::string_view environmentZoneName(std::string_view value) {
    if (value.starts_with(':')) value.remove_prefix(1);
    if (value.starts_with('/')) {
        const std::size_t at = value.find("zoneinfo/");
        if (at != std::string_view::npos) value.remove_prefix(at + 9);
    }
    return value;
}

// The system setting: the zone file that /etc/localtime links to, else the name in
// /etc/timezone.
std::string systemSettingName() {
    std::error_code error;
    const std::string link = std::filesystem::read_symlink("/etc/localtime", error).string();
    if (const std::size_t at = link.rfind("zoneinfo/"); !error && at != std::string::npos)
        return link.substr(at + 9);
    std::ifstream setting("/etc/timezone");
    std::string name;
    std::getline(setting, name);
    return name;
}

const LoadedZone* universalZone() {
    if (const LoadedZone* zone = loadZone("Etc/UTC")) return zone;
    static const LoadedZone builtIn{"UTC", cctz::utc_time_zone(), {}};
    return &builtIn;
}

const LoadedZone* systemZone() {
    if (const char* variable = std::getenv("TZ"); variable != nullptr && *variable != '\0') {
        // A TZ that names no zone of the database means universal time, as the C library
        // takes it.
        const LoadedZone* zone = loadZone(environmentZoneName(variable));
        return zone != nullptr ? zone : universalZone();
    }
    const LoadedZone* zone = loadZone(systemSettingName());
    return zone != nullptr ? zone : universalZone();
}

} // namespace

DatabaseZone findDatabaseZone(std::string_view name) {
    return name.empty() ? systemZone() : loadZone(name);
}

std::string databaseZoneName(DatabaseZone zone) {
    return zone != nullptr ? zone->name : std::string();
}

namespace {

// What the database says at t, and the changes around it: the last one at or before t and the
// first one after it.
KeptPeriod readPeriod(const LoadedZone& zone, Seconds t) {
    KeptPeriod period;
    period.isKnown = true;
    DatabaseReading& reading = period.reading;
    const cctz::time_zone::absolute_lookup found = zone.zone.lookup(t);
    reading.offsetHours = static_cast<double>(found.offset) / 3600;
    reading.isDaylight = found.is_dst;
    reading.name = std::string(found.abbr).substr(0, AbbreviationLength);
    cctz::time_zone::civil_transition change;
    period.from = zone.zone.prev_transition(t + cctz::seconds(1), &change)
                      ? zone.zone.lookup(change.to).trans
                      : Seconds::min();
    period.until =
        zone.zone.next_transition(t, &change) ? zone.zone.lookup(change.to).trans : Seconds::max();
    reading.periodStart =
        period.from != Seconds::min() ? dayNumberOfSeconds(period.from) : -FarthestDay;
    reading.periodEnd =
        period.until != Seconds::max() ? dayNumberOfSeconds(period.until) : FarthestDay;
    // The library lists a zone's changes up to about 400 years after the last year its file
    // lists (2037). Later on, a zone with a rule still changes but no change is listed, so
    // there a reading with no change after it holds for its own second only.
    static const Seconds listedChangesEnd =
        cctz::convert(cctz::civil_second(2400, 1, 1, 0, 0, 0), cctz::utc_time_zone());
    if (period.until == Seconds::max() && t >= listedChangesEnd) {
        period.from = t;
        period.until = t + cctz::seconds(1);
    }
    return period;
}

const DatabaseReading& keptReading(const LoadedZone& zone, DayNumber universalTime) {
    const Seconds t = unixSeconds(universalTime);
    KeptPeriod& kept = zone.kept;
    if (!kept.isKnown || t < kept.from || t >= kept.until) kept = readPeriod(zone, t);
    return kept.reading;
}

} // namespace

DatabaseReading readDatabaseZone(DatabaseZone zone, DayNumber universalTime) {
    if (zone == nullptr) return {};
    return keptReading(*zone, universalTime);
}

double databaseOffsetHours(DatabaseZone zone, DayNumber universalTime) {
    if (zone == nullptr) return 0;
    return keptReading(*zone, universalTime).offsetHours;
}

DayNumber universalNow() {
    const auto now = std::chrono::floor<cctz::seconds>(std::chrono::system_clock::now());
    return dayNumberOfSeconds(now);
}

} // namespace quivenal
