// The PC clock as a day number: the one part of the calendar that asks the host.
#include "pc/pc.h"
#include "quivenal/calendar.h"

namespace quivenal {

DayNumber clockNow() {
    // Time of day and date come from one reading, so a midnight between them cannot tear them.
    const dos::DateTime now = dos::readDateTime();
    DateParts parts;
    parts.hour = static_cast<uint16_t>(now.hour);
    parts.minute = static_cast<uint16_t>(now.minute);
    parts.second = static_cast<uint16_t>(now.second);
    parts.year = static_cast<uint16_t>(now.year);
    parts.month = static_cast<uint16_t>(now.month);
    parts.day = static_cast<uint16_t>(now.day);
    return dayNumberOf(parts);
}

} // namespace quivenal
