// The system's time-zone database as the zones see it: finding a zone by its name (or the
// system's own zone), and its offset and abbreviation at a universal time. Each zone's rule
// for the years after its last listed change is applied, so every year of the calendar reads
// right.
#pragma once

#include <string>
#include <string_view>

#include "quivenal/calendar.h"

namespace quivenal {

// A zone loaded from the database. Loaded zones stay for the whole run, so a pointer to one
// can be copied freely.
struct LoadedZone;
using DatabaseZone = const LoadedZone*;

// The zone of that name, or with an empty name the system's own zone (the TZ environment
// variable, else the system setting, else UTC). Null when the name is unknown or its file
// cannot be read as a zone; a file that is there but damaged is also said on standard error.
// Names are zone names of the database, never paths: "/etc/x" or "a/../b" are unknown.
DatabaseZone findDatabaseZone(std::string_view name);
std::string databaseZoneName(DatabaseZone zone); // the database's own name of the zone

// What the database says at a universal time.
struct DatabaseReading {
    double offsetHours = 0;    // local minus universal time
    bool isDaylight = false;   // daylight saving time is in force
    std::string name;          // abbreviation, cut to 7 characters
    DayNumber periodStart = 0; // universal time at which this reading began
    DayNumber periodEnd = 0;   // and at which the next one begins
};
DatabaseReading readDatabaseZone(DatabaseZone zone, DayNumber universalTime);
double databaseOffsetHours(DatabaseZone zone, DayNumber universalTime);

// The system clock's current universal time.
DayNumber universalNow();

} // namespace quivenal
