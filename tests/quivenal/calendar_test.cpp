/*
 * Checks the conversion between calendar fields and day numbers in both directions, and the texts,
 * typed years and clock reading built on it. Day 1.0 is midnight of 1 January 1945 and the
 * fraction is the time of day, so 16037.5 is a noon. Broken-down dates are mostly compared as text
 * through describe(), which covers all six fields at once and makes failures readable. The clock
 * test alone changes shared platform state, and resets it before and after.
 */
#include "quivenal/calendar.h"

#include "host/start.h"
#include "pc/clock.h"
#include "pc/pc.h"
#include "support/dates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quivenal;

namespace {

using testsupport::dateParts;

// Fields are not padded, so this text differs from formatDayNumber's: 1988-1-1 0:0:0 against
// 88/01/01 00:00:00.
std::string describe(const DateParts& p) {
    return std::to_string(p.year) + "-" + std::to_string(p.month) + "-" + std::to_string(p.day) +
           " " + std::to_string(p.hour) + ":" + std::to_string(p.minute) + ":" +
           std::to_string(p.second);
}

TEST(CalendarTest, DayNumbersOfKnownDates) {
    struct Case {
        DateParts parts;
        DayNumber expected;
    };
    // The values can be counted by hand: 1 January 1988 follows 43 years of 365 days and 10 leap
    // days, so it is 1 + 15695 + 10 = 15706. Halves and whole numbers are exact in a double, which
    // lets the test compare with plain equality.
    const Case cases[] = {
        {dateParts(1945, 1, 1), 1.0},
        {dateParts(1948, 3, 1), 1156.0}, // after the leap day of 1948
        {dateParts(1988, 1, 1), 15706.0},
        {dateParts(1988, 11, 27, 12), 16037.5},
        {dateParts(2100, 2, 28), 56672.0}, // 2100 counts as a leap year
        {dateParts(2100, 3, 1), 56674.0},
        {dateParts(1988, 1, 32), 15737.0},    // 32 January is 1 February
        {dateParts(1988, 1, 1, 24), 15707.0}, // hour 24 is the next day
    };
    for (const auto& c : cases) EXPECT_EQ(dayNumberOf(c.parts), c.expected) << describe(c.parts);
}

TEST(CalendarTest, MonthOutsideTheYearIsClamped) {
    // The T command passes typed months unchecked; they must not read outside the tables.
    EXPECT_EQ(dayNumberOf(dateParts(1988, 0, 5)), dayNumberOf(dateParts(1988, 1, 5)));
    EXPECT_EQ(dayNumberOf(dateParts(1988, 13, 5)), dayNumberOf(dateParts(1988, 12, 5)));
    // Taken as a signed 16-bit number this month would be -1 and land on January, so the case also
    // pins the unsigned reading.
    EXPECT_EQ(dayNumberOf(dateParts(1988, 65535, 5)), dayNumberOf(dateParts(1988, 12, 5)));
}

TEST(CalendarTest, BreaksDownTimesOfDay) {
    struct Case {
        DayNumber value;
        DateParts expected;
    };
    // Most times of day have no exact binary fraction. Noon plus 1.0 / 24 may fall slightly short
    // of 13:00, and plain truncation would then show 12:59:59.
    const Case cases[] = {
        {16037.5, dateParts(1988, 11, 27, 12)},
        // just below midnight: seconds are held at 59, the day does not roll over
        {15706.0 + (23 * 3600 + 59 * 60 + 59.7) / 86400, dateParts(1988, 1, 1, 23, 59, 59)},
        // whole minutes held a hair below themselves still read as the whole minute
        {dayNumberOf(dateParts(1945, 1, 1, 0, 2, 0)), dateParts(1945, 1, 1, 0, 2, 0)},
        {dayNumberOf(dateParts(2026, 6, 21, 14, 0, 0)), dateParts(2026, 6, 21, 14, 0, 0)},
        {dayNumberOf(dateParts(1988, 6, 21, 12, 0, 0)) + 1.0 / 24,
         dateParts(1988, 6, 21, 13, 0, 0)},
        {dayNumberOf(dateParts(1945, 1, 1, 0, 2, 1)), dateParts(1945, 1, 1, 0, 2, 1)},
        {dayNumberOf(dateParts(1988, 2, 29, 6, 30, 15)), dateParts(1988, 2, 29, 6, 30, 15)},
        {dayNumberOf(dateParts(1989, 3, 1)), dateParts(1989, 3, 1)},
    };
    for (const auto& c : cases) {
        const DateParts got = datePartsOf(c.value);
        EXPECT_EQ(describe(got), describe(c.expected)) << "value=" << c.value;
    }
}

TEST(CalendarTest, EveryDayFrom1945To2099RoundTrips) {
    // Counted up by one for each date, independently of the code under test, so a skipped or
    // doubled day shows at once. The last date, 31 December 2099, is day 56613.
    DayNumber expectedDay = 1;
    for (int year = 1945; year <= 2099; ++year) {
        for (int month = 1; month <= 12; ++month) {
            // The plain rule of four holds for this whole range, as 2000 was a leap year and 2100
            // lies outside it. MonthLength is indexed from 1.
            const int length = month == 2 ? (year % 4 == 0 ? 29 : 28)
                                          : MonthLength[static_cast<std::size_t>(month)];
            for (int day = 1; day <= length; ++day) {
                const DateParts parts = dateParts(year, month, day, 13, 7, 41);
                const DayNumber value = dayNumberOf(parts);
                ASSERT_EQ(std::trunc(value), expectedDay) << describe(parts);
                ASSERT_EQ(describe(datePartsOf(value)), describe(parts));
                ++expectedDay;
            }
        }
    }
}

TEST(CalendarTest, FormatsAsTwoDigitFields) {
    EXPECT_EQ(formatDayNumber(16037.5), "88/11/27 12:00:00");
    EXPECT_EQ(formatDayNumber(dayNumberOf(dateParts(2005, 3, 4, 5, 6, 7))), "05/03/04 05:06:07");
}

TEST(CalendarTest, MeaninglessValuesBreakDownWithoutFault) {
    // C++ leaves converting NaN, infinity or 1e300 to an integer undefined, so such values have to
    // be caught before the cast. Only the length is checked, 8 + 1 + 8 characters; the digits may
    // be anything.
    const double values[] = {-5.25, 1e300, -1e300, std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity()};
    for (const double value : values) EXPECT_EQ(formatDayNumber(value).size(), 17u) << value;
}

// The hour and minute alone read as the full text shows them, rounding and edges included.
TEST(CalendarTest, HourAndMinuteAreTheFullTextsOwn) {
    const double values[] = {16037.5,
                             16037.0,
                             16037.999999,
                             16037.9999999999,
                             16037.0 + 59.5 / 86400,
                             16037.0 + 60.5 / 86400,
                             16037.0 + 3599.4 / 86400,
                             -5.25,
                             -0.0001,
                             1e300,
                             -1e300,
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity()};
    // In "88/11/27 12:00:00" the five characters from index 9 are "12:00".
    for (const double value : values)
        EXPECT_EQ(formatHourAndMinute(value), formatDayNumber(value).substr(9, 5)) << value;
    // A fixed text, because the comparisons with formatDayNumber would still pass if both
    // functions were wrong in the same way.
    EXPECT_EQ(formatHourAndMinute(16037.0 + 23.0 / 24 + 59.0 / 1440), "23:59");
    for (int minute = 0; minute < 1440; ++minute) {
        const DayNumber t = 20000.0 + minute / 1440.0;
        ASSERT_EQ(formatHourAndMinute(t), formatDayNumber(t).substr(9, 5)) << minute;
    }
}

TEST(CalendarTest, CompletesTypedYears) {
    struct Case {
        uint16_t typed, expected;
    };
    // Below 1900 the last two digits decide: 45 to 99 become 19xx and 0 to 44 become 20xx, so 144
    // gives 44 and then 2044. From 1900 on the year stays as typed.
    const Case cases[] = {{88, 1988},   {5, 2005},    {44, 2044},   {45, 1945},  {0, 2000},
                          {1899, 1999}, {1900, 1900}, {2044, 2044}, {144, 2044}, {65535, 65535}};
    for (const auto& c : cases) EXPECT_EQ(completeTypedYear(c.typed), c.expected) << c.typed;
}

TEST(CalendarTest, FieldsAreAddressedByPosition) {
    DateParts parts;
    // Positions run from the smallest unit to the largest: 1 is the second, 6 the year.
    for (int position = 1; position <= 6; ++position)
        parts.at(position) = static_cast<uint16_t>(position * 10);
    EXPECT_EQ(describe(parts), "60-50-40 30:20:10");
    // out-of-range positions land on the nearest field rather than outside the record
    parts.at(0) = 1;
    parts.at(7) = 2;
    EXPECT_EQ(parts.second, 1);
    EXPECT_EQ(parts.year, 2);
}

TEST(CalendarTest, ClockReadsThePcClockToTheSecond) {
    platform::resetPlatform();
    platform::setClock({1988, 6, 21, 12, 0, 0});
    EXPECT_EQ(clockNow(), 15878.5);
    platform::setClock({1999, 12, 31, 23, 59, 59});
    EXPECT_EQ(formatDayNumber(clockNow()), "99/12/31 23:59:59");
    // Failed EXPECT checks do not leave the test, so this reset is reached after them too.
    platform::resetPlatform();
}

} // namespace
