// The system's time-zone database as the zones see it: finding a zone by its name (or the
// system's own zone), and its offset and abbreviation at a universal time.
#pragma once

#include <string>
#include <string_view>

#include "quivenal/calendar.h"

namespace date {
class time_zone;
}

using DatabaseZone = const date::time_zone*;

// The zone of that name, or with an empty name the system's own zone (the TZ environment
// variable, else the system setting, else UTC). Null when the name is unknown or there is no
// database.
DatabaseZone findDatabaseZone(std::string_view name);
std::string databaseZoneName(DatabaseZone zone); // the database's own name of the zone

// What the database says at a universal time.
struct DatabaseReading {
    double offsetHours = 0;    // local minus universal time
    double savingHours = 0;    // the daylight saving part of it; 0 in standard time
    std::string name;          // abbreviation, cut to 7 characters
    DayNumber periodStart = 0; // universal time at which this reading began
    DayNumber periodEnd = 0;   // and at which the next one begins
};
DatabaseReading readDatabaseZone(DatabaseZone zone, DayNumber universalTime);
double databaseOffsetHours(DatabaseZone zone, DayNumber universalTime);

// The system clock's current universal time.
DayNumber universalNow();
