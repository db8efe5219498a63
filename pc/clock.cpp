/*
 * Keeps a calendar clock in seconds and a timer tick count, both in the shared pcClock. The
 * calendar reading comes from the host's local time until setClock or advanceClock gives pcClock
 * its own; after that it is setSeconds, plus the real time since realStartNs when followsRealTime
 * is on. The tick count is either worked out from monotonic time or a held number that
 * advanceTicks moves. Nothing here locks pcClock, so calls must not overlap between threads.
 */
#include "pc/clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace platform {

PcClock pcClock;

namespace {

constexpr int64_t NsPerSecond = 1'000'000'000;
// The timer runs at 1193182 / 65536 ticks a second, about 18.2.
constexpr double TicksPerSecond = 1193182.0 / 65536.0;

// Division in C++ truncates toward zero, which would put moments before 1970 on the wrong day.
// floorDiv(-1, 86400) is -1, not 0, so second -1 becomes 23:59:59 on 1969-12-31.
int64_t floorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Counts years from March, which puts the leap day last and lets one formula give the month
// starts. 1970-01-01 becomes year 1969, era 4, yearOfEra 369, dayOfYear 306 and dayOfEra 135080; 4
// * 146097 + 135080 - 719468 is 0.
int64_t daysFromCivil(int64_t year, int month, int day) {
    year -= month <= 2;
    const int64_t era = floorDiv(year, 400);    // 400-year cycles
    const int64_t yearOfEra = year - era * 400; // [0, 399]
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1; // [0, 365]
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

int daysInMonth(int year, int month) {
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool isLeap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && isLeap ? 29 : lengths[month - 1];
}

} // namespace

int64_t secondsFromCivil(const dos::DateTime& m) {
    return daysFromCivil(m.year, m.month, m.day) * 86400 + m.hour * 3600 + m.minute * 60 + m.second;
}

dos::DateTime civilFromSeconds(int64_t seconds) {
    const int64_t days = floorDiv(seconds, 86400);
    const int64_t secondOfDay = seconds - days * 86400;
    const int64_t z = days + 719468;
    const int64_t era = floorDiv(z, 146097);
    const int64_t dayOfEra = z - era * 146097; // [0, 146096]
    // The last quotient matters only on the final day of the cycle: 146096 - 100 + 4 - 1 = 145999
    // gives year 399, where 146000 would give 400.
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthPart = (5 * dayOfYear + 2) / 153; // [0, 11]
    dos::DateTime m;
    m.day = static_cast<int>(dayOfYear - (153 * monthPart + 2) / 5 + 1);
    m.month = static_cast<int>(monthPart < 10 ? monthPart + 3 : monthPart - 9);
    m.year = static_cast<int>(yearOfEra + era * 400 + (m.month <= 2));
    m.hour = static_cast<int>(secondOfDay / 3600);
    m.minute = static_cast<int>(secondOfDay / 60 % 60);
    m.second = static_cast<int>(secondOfDay % 60);
    return m;
}

bool parseDateTime(std::string_view text, dos::DateTime& moment) {
    if (text.size() != 19) return false;
    const std::string copy(text);
    dos::DateTime m;
    char separator = 0;
    int consumed = 0;
    if (std::sscanf(copy.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%n", &m.year, &m.month, &m.day,
                    &separator, &m.hour, &m.minute, &m.second, &consumed) != 7 ||
        consumed != 19)
        return false;
    // sscanf also accepts signs and leading blanks in a number, so the digit positions are checked
    // one by one. This rules out negative values too, which the range test below relies on.
    for (const int position : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18})
        if (copy[position] < '0' || copy[position] > '9') return false;
    if (separator != 'T' && separator != ' ') return false;
    if (m.year < 1 || m.month < 1 || m.month > 12 || m.day < 1 ||
        m.day > daysInMonth(m.year, m.month) || m.hour > 23 || m.minute > 59 || m.second > 59)
        return false;
    moment = m;
    return true;
}

int64_t monotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void resetClock() {
    pcClock = PcClock{};
    pcClock.tickStartNs = monotonicNs();
}

double clockSeconds() {
    if (pcClock.isSet) {
        double seconds = pcClock.setSeconds;
        if (pcClock.followsRealTime)
            seconds += static_cast<double>(monotonicNs() - pcClock.realStartNs) / NsPerSecond;
        return seconds;
    }
    const auto now = std::chrono::system_clock::now();
    const std::time_t whole = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&whole, &local);
    dos::DateTime m{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                    local.tm_hour,        local.tm_min,     std::min(local.tm_sec, 59)};
    const double fraction =
        std::chrono::duration<double>(now - std::chrono::system_clock::from_time_t(whole)).count();
    return static_cast<double>(secondsFromCivil(m)) + std::clamp(fraction, 0.0, 0.999999);
}

// Leaves followsRealTime and stepSeconds as they were. Taking realStartNs anew keeps real time
// from before this call out of the reading.
void setClock(const dos::DateTime& moment) {
    pcClock.isSet = true;
    pcClock.setSeconds = static_cast<double>(secondsFromCivil(moment));
    pcClock.realStartNs = monotonicNs();
}

void advanceClock(double seconds) {
    if (!pcClock.isSet) {
        // A step on the host's clock: from now on the clock is our own.
        pcClock.setSeconds = clockSeconds();
        // Must follow the reading above: with isSet already true, clockSeconds would return the
        // old setSeconds instead of the host's time.
        pcClock.isSet = true;
        pcClock.followsRealTime = true;
        pcClock.realStartNs = monotonicNs();
    }
    // Steps add up, but never past the years a date can show.
    static const double earliest = static_cast<double>(secondsFromCivil({1, 1, 1, 0, 0, 0}));
    static const double latest = static_cast<double>(secondsFromCivil({9999, 12, 31, 23, 59, 59}));
    pcClock.setSeconds = std::clamp(pcClock.setSeconds + seconds, earliest, latest);
}

double secondsToNextClockSecond() {
    if (pcClock.isSet && !pcClock.followsRealTime) return 1.0;
    const double now = clockSeconds();
    const double rest = std::ceil(now) - now;
    // A reading of 10.25 leaves 0.75; exactly 10 leaves 0, and the next change is then a full
    // second away.
    return rest <= 0 ? 1.0 : rest;
}

uint32_t currentTicks() {
    if (pcClock.isTickFixed) return pcClock.fixedTicks;
    const double elapsed = static_cast<double>(monotonicNs() - pcClock.tickStartNs) / NsPerSecond;
    // The step through int64_t lets a count beyond 32 bits wrap; a direct cast of such a double to
    // uint32_t is undefined.
    return static_cast<uint32_t>(static_cast<int64_t>(elapsed * TicksPerSecond));
}

// The first call freezes the running count, so ticks go on from there without a jump and real time
// no longer moves them.
void advanceTicks(uint32_t count) {
    if (!pcClock.isTickFixed) {
        pcClock.fixedTicks = currentTicks();
        pcClock.isTickFixed = true;
    }
    pcClock.fixedTicks += count;
}

// Rounds up so that a sleep until this moment does not end just short of the change. Tick 1 comes
// about 54.9 ms after tickStartNs.
int64_t nextTickNs() {
    const uint32_t next = currentTicks() + 1;
    return pcClock.tickStartNs +
           static_cast<int64_t>(std::ceil(next / TicksPerSecond * NsPerSecond));
}

} // namespace platform
