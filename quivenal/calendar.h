// Day numbers (day 1.0 is 1 January 1945 00:00, the fraction the time of day), the
// broken-down date, the fixed "yy/mm/dd hh:mm:ss" text, the PC clock and typed years.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace quivenal {

using DayNumber = double;

struct DateParts {
    uint16_t second = 0;
    uint16_t minute = 0;
    uint16_t hour = 0;
    uint16_t day = 0;
    uint16_t month = 0; // 1..12
    uint16_t year = 0;  // all four digits
    // Position 1 (second) to 6 (year), as the T command fills the record. A position outside
    // 1..6 is taken as the nearest valid one.
    uint16_t& at(int position);
};

// Month tables, entries 1..12 (entry 0 unused), of a year that is not a leap year.
constexpr std::array<uint16_t, 13> DaysBeforeMonth = {0,   0,   31,  59,  90,  120, 151,
                                                      181, 212, 243, 273, 304, 334};
constexpr std::array<uint16_t, 13> MonthLength = {0,  31, 28, 31, 30, 31, 30,
                                                  31, 31, 30, 31, 30, 31};

// A month outside 1..12 is clamped into it before any table is read.
DayNumber dayNumberOf(const DateParts& parts);
DateParts datePartsOf(DayNumber value);
std::string formatDayNumber(DayNumber value);     // 17 characters
std::string formatHourAndMinute(DayNumber value); // "hh:mm", as formatDayNumber shows them
DayNumber clockNow();
uint16_t completeTypedYear(uint16_t typedYear);

} // namespace quivenal
