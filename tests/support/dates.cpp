/*
 * Builds date records and day numbers from plain int fields, dayNumberAt going through dateParts;
 * the fields are narrowed to uint16_t unchecked, so month 13 reaches dayNumberOf as 13 and -1
 * would arrive as 65535.
 */
#include "support/dates.h"

#include <cstdint>

using namespace quivenal;

namespace testsupport {

DateParts dateParts(int year, int month, int day, int hour, int minute, int second) {
    DateParts parts;
    parts.year = static_cast<uint16_t>(year);
    parts.month = static_cast<uint16_t>(month);
    parts.day = static_cast<uint16_t>(day);
    parts.hour = static_cast<uint16_t>(hour);
    parts.minute = static_cast<uint16_t>(minute);
    parts.second = static_cast<uint16_t>(second);
    return parts;
}

DayNumber dayNumberAt(int year, int month, int day, int hour, int minute, int second) {
    return dayNumberOf(dateParts(year, month, day, hour, minute, second));
}

} // namespace testsupport
