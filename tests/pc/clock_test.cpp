/*
 * Checks calendar arithmetic, date text parsing and clock stepping against the proleptic Gregorian
 * calendar. Seconds count from 1970-01-01 and are negative before it. The helpers work out leap
 * years and month lengths on their own, so the long day walk compares the platform functions with
 * a second calculation. The last test changes the clock that the process shares, so it resets it
 * before each case and once more at the end.
 */
#include "pc/clock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Centuries are leap years only when 400 divides them: 2000 is one, 1900 is not.
bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12, since month - 1 indexes the table unchecked.
int monthLength(int year, int month) {
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : lengths[month - 1];
}

std::string formatted(const dos::DateTime& m, char separator) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d%c%02d:%02d:%02d", m.year, m.month, m.day,
                  separator, m.hour, m.minute, m.second);
    return text;
}

// Argument-dependent lookup searches dos, not this unnamed namespace, so the tests compare with
// EXPECT_TRUE(a == b) and print the moment themselves.
bool operator==(const dos::DateTime& a, const dos::DateTime& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && a.second == b.second;
}

TEST(PcClockCalendar, KnownMoments) {
    struct Case {
        dos::DateTime moment;
        int64_t seconds;
    };
    // The pair 0 and -1 catches rounding toward zero before 1970, and 2147483648 is one more than
    // a signed 32-bit count can hold.
    const Case cases[] = {
        {{1970, 1, 1, 0, 0, 0}, 0},           {{1969, 12, 31, 23, 59, 59}, -1},
        {{1988, 6, 21, 12, 0, 0}, 582897600}, {{2000, 2, 29, 0, 0, 0}, 951782400},
        {{2000, 3, 1, 0, 0, 0}, 951868800},   {{2038, 1, 19, 3, 14, 8}, 2147483648},
        {{1, 1, 1, 0, 0, 0}, -62135596800},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::secondsFromCivil(c.moment), c.seconds) << formatted(c.moment, 'T');
        EXPECT_TRUE(platform::civilFromSeconds(c.seconds) == c.moment) << c.seconds;
    }
}

// Every day that --clock accepts, from 0001-01-01 to 9999-12-31, each at another time of day:
// the day is one day after the one before and its seconds give the moment back; the text of
// the first day and the last days of each month reads back as the moment.
TEST(PcClockCalendar, EveryDayOfTheRangeRoundTrips) {
    dos::DateTime day{1, 1, 1, 0, 0, 0};
    // One day before the first day, so the step check below also holds on the first pass.
    int64_t previousMidnight = platform::secondsFromCivil(day) - 86400;
    for (long count = 0; day.year <= 9999; ++count) {
        dos::DateTime moment = day;
        // The time comes from the day's number: count 61 gives 13:01:07, as 61 * 7 % 60 is 7.
        moment.hour = static_cast<int>(count % 24);
        moment.minute = static_cast<int>(count % 60);
        moment.second = static_cast<int>(count * 7 % 60);

        if (day.day == 1 || day.day >= 28) {
            dos::DateTime parsed;
            // Odd counts use T and even ones a space, so both separators are parsed. ASSERT ends
            // the walk at the first failure instead of reporting millions of days.
            ASSERT_TRUE(platform::parseDateTime(formatted(moment, count % 2 ? 'T' : ' '), parsed))
                << formatted(moment, 'T');
            ASSERT_TRUE(parsed == moment) << formatted(moment, 'T');
        }
        const int64_t midnight = platform::secondsFromCivil(day);
        ASSERT_EQ(midnight, previousMidnight + 86400) << formatted(day, 'T');
        const int64_t seconds = platform::secondsFromCivil(moment);
        ASSERT_TRUE(platform::civilFromSeconds(seconds) == moment) << formatted(moment, 'T');
        previousMidnight = midnight;

        // The length is looked up before the month moves on, so February is measured in its own
        // year.
        if (++day.day > monthLength(day.year, day.month)) {
            day.day = 1;
            if (++day.month > 12) {
                day.month = 1;
                ++day.year;
            }
        }
    }
}

TEST(PcClockCalendar, TextThatIsNoMomentIsRefused) {
    // Some texts have the full 19 characters and fail only on content: a one-digit month made up
    // with a trailing space, or a plus sign where a digit belongs.
    const char* const texts[] = {
        "1988-06-21T12:00",    "1988-06-21T12:00:000", "1988-06-21X12:00:00",
        "1988-6-21T12:00:00 ", "1988-06-21T24:00:00",  "1988-06-21T12:60:00",
        "1988-06-21T12:00:60", "1988-13-01T12:00:00",  "1988-00-01T12:00:00",
        "1988-02-30T12:00:00", "1900-02-29T12:00:00",  "0000-01-01T00:00:00",
        "1988-06-21T+2:00:00", "1988-06-2 T12:00:00",  "",
    };
    for (const char* text : texts) {
        dos::DateTime moment{7, 7, 7, 7, 7, 7};
        EXPECT_FALSE(platform::parseDateTime(text, moment)) << '"' << text << '"';
        EXPECT_EQ(moment.year, 7) << '"' << text << '"'; // left as it was
    }
    dos::DateTime leapDay;
    EXPECT_TRUE(platform::parseDateTime("2000-02-29 23:59:59", leapDay));
}

} // namespace

// Steps add up to no moment a date cannot show: the clock stops at the ends of years 1 and 9999.
TEST(PcClockSteps, StopAtTheYearsADateShows) {
    struct Case {
        double stepSeconds;
        dos::DateTime end;
    };
    const Case cases[] = {{platform::MaxClockStepSeconds, {9999, 12, 31, 23, 59, 59}},
                          {-platform::MaxClockStepSeconds, {1, 1, 1, 0, 0, 0}}};
    for (const Case& c : cases) {
        platform::resetClock();
        platform::setClock({2026, 6, 21, 12, 0, 0});
        // The forward case passes only if 1000 steps cover the 7973 years from 2026 to the end of
        // 9999, about eight years a step.
        for (int step = 0; step < 1000; ++step) platform::advanceClock(c.stepSeconds);
        const auto seconds = static_cast<int64_t>(platform::clockSeconds());
        EXPECT_TRUE(platform::civilFromSeconds(seconds) == c.end)
            << formatted(platform::civilFromSeconds(seconds), 'T');
    }
    platform::resetClock();
}
