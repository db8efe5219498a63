#include "quivenal/calendar.h"

#include <algorithm>
#include <cmath>

namespace quivenal {

namespace {

constexpr int EpochYear = 1945;
constexpr double DaysPerYear = 365.25;
constexpr double SecondsPerDay = 86400;

// Truncation toward zero, kept as a real.
double truncate(double x) {
    return std::trunc(x);
}

// Round to nearest, halves to the even neighbour (the default rounding mode).
double roundHalfEven(double x) {
    return std::nearbyint(x);
}

// A real's integer part stored in an unsigned 16-bit field: it wraps as the 16-bit
// store does. Values that are not finite store 0.
uint16_t toWord(double x) {
    if (!std::isfinite(x)) return 0;
    double wrapped = std::fmod(truncate(x), 65536.0);
    if (wrapped < 0) wrapped += 65536.0;
    return static_cast<uint16_t>(wrapped);
}

// The year's distance from 1945 as an unsigned 16-bit number.
uint16_t yearsSinceEpoch(uint16_t year) {
    return static_cast<uint16_t>(year - EpochYear);
}

int clampMonth(uint16_t month) {
    return month < 1 ? 1 : (month > 12 ? 12 : month);
}

} // namespace

uint16_t& DateParts::at(int position) {
    switch (position) {
    case 2:
        return minute;
    case 3:
        return hour;
    case 4:
        return day;
    case 5:
        return month;
    case 6:
        return year;
    default:
        return position <= 1 ? second : year;
    }
}

DayNumber dayNumberOf(const DateParts& parts) {
    const int month = clampMonth(parts.month);
    const double timeOfDay =
        (parts.hour + (parts.minute + parts.second / 60.0) / 60.0) / 24.0;       // [0, 1)
    const double yearDays = truncate(DaysPerYear * yearsSinceEpoch(parts.year)); // Int
    const int leapDay = (parts.year % 4 == 0 && month > 2) ? 1 : 0;
    const double days = parts.day + DaysBeforeMonth[month] + yearDays + leapDay; // whole days
    return timeOfDay + days;
}

namespace {

// The time of day is rounded to the second before it is split, so a whole minute held as a
// value a hair below it still reads as that minute. The day never rolls over: a time just
// below midnight is held at 23:59:59.
uint32_t secondOfDay(DayNumber value) {
    const double fraction = value - truncate(value); // F
    const double rounded = std::isfinite(fraction) ? roundHalfEven(SecondsPerDay * fraction) : 0;
    return static_cast<uint32_t>(std::clamp(rounded, 0.0, SecondsPerDay - 1));
}

// Each field shows the last two digits of its value plus 10000.
void putField(std::string& text, std::size_t at, uint16_t field) {
    const unsigned shown = (field + 10000u) % 100u;
    text[at] = static_cast<char>('0' + shown / 10);
    text[at + 1] = static_cast<char>('0' + shown % 10);
}

} // namespace

DateParts datePartsOf(DayNumber value) {
    DateParts parts;
    const double wholeDays = truncate(value); // D
    const uint32_t second = secondOfDay(value);
    parts.hour = static_cast<uint16_t>(second / 3600);
    parts.minute = static_cast<uint16_t>(second / 60 % 60);
    parts.second = static_cast<uint16_t>(second % 60);

    parts.year = toWord(truncate((wholeDays + 365) / DaysPerYear) + 1944);
    double dayOfYear = truncate(wholeDays - DaysPerYear * yearsSinceEpoch(parts.year)); // 0-based
    if (parts.year % 4 == 1) dayOfYear -= 1;

    // This year's months: February has 29 days in a leap year.
    std::array<uint16_t, 13> monthLength = MonthLength;
    if (parts.year % 4 == 0) monthLength[2] = 29;
    int month = 1;
    for (int step = 0; step < 12; ++step) {
        if (dayOfYear >= monthLength[month]) {
            dayOfYear -= monthLength[month];
            ++month;
        }
    }
    parts.day = toWord(dayOfYear + 1);
    parts.month = static_cast<uint16_t>(month);
    return parts;
}

std::string formatDayNumber(DayNumber value) {
    const DateParts parts = datePartsOf(value);
    std::string text = "yy/mm/dd hh:mm:ss";
    putField(text, 0, parts.year);
    putField(text, 3, parts.month);
    putField(text, 6, parts.day);
    putField(text, 9, parts.hour);
    putField(text, 12, parts.minute);
    putField(text, 15, parts.second);
    return text;
}

std::string formatHourAndMinute(DayNumber value) {
    const uint32_t second = secondOfDay(value);
    std::string text = "hh:mm";
    putField(text, 0, static_cast<uint16_t>(second / 3600));
    putField(text, 3, static_cast<uint16_t>(second / 60 % 60));
    return text;
}

uint16_t completeTypedYear(uint16_t typedYear) {
    if (typedYear >= 1900) return typedYear;
    const uint16_t lastTwo = typedYear % 100;
    return static_cast<uint16_t>(lastTwo <= 44 ? 2000 + lastTwo : 1900 + lastTwo);
}

} // namespace quivenal
