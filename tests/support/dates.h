// Dates for the clock's tests: a DateParts record, or its day number, from the fields in the
// order they are written.
#pragma once

#include "quivenal/calendar.h"

namespace testsupport {

quivenal::DateParts dateParts(int year, int month, int day, int hour = 0, int minute = 0,
                              int second = 0);
quivenal::DayNumber dayNumberAt(int year, int month, int day, int hour = 0, int minute = 0,
                                int second = 0);

} // namespace testsupport
