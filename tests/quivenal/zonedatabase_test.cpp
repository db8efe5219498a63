#include "quivenal/zonedatabase.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <vector>

#include "pc/diagnostics.h"
#include "quivenal/zones.h"
#include "support/dates.h"
#include "support/support.h"

using namespace quivenal;

namespace {

constexpr DayNumber OneSecond = 1.0 / 86400;

using testsupport::dayNumberAt;

// One reading of the C library's zdump: from the universal time t on, the zone is `offset`
// hours ahead and named `abbreviation`.
struct Reading {
    DayNumber t;
    double offsetHours;
    std::string abbreviation;
    int year;
};

std::optional<Reading> parseZdumpLine(const std::string& line) {
    // "America/New_York  Sun Mar  8 06:59:59 2026 UT = Sun Mar  8 01:59:59 2026 EST isdst=0
    // gmtoff=-18000"
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::istringstream words(line);
    std::string zone, weekday, month, time, ut, equals, localWeekday, localMonth, localTime;
    int day = 0, year = 0, localDay = 0, localYear = 0;
    std::string abbreviation, isDst, gmtOffset;
    if (!(words >> zone >> weekday >> month >> day >> time >> year >> ut >> equals >>
          localWeekday >> localMonth >> localDay >> localTime >> localYear >> abbreviation >>
          isDst >> gmtOffset) ||
        ut != "UT" || !gmtOffset.starts_with("gmtoff="))
        return std::nullopt;
    int monthNumber = 0;
    for (int i = 0; i < 12; ++i)
        if (month == months[i]) monthNumber = i + 1;
    int hour = 0, minute = 0, second = 0;
    if (monthNumber == 0 || std::sscanf(time.c_str(), "%d:%d:%d", &hour, &minute, &second) != 3)
        return std::nullopt;
    // Day numbers begin in 1945; of the changes before, only their order is needed here.
    constexpr int FirstDayNumberYear = 1946;
    constexpr DayNumber LongAgo = -1e9;
    return Reading{year < FirstDayNumberYear
                       ? LongAgo
                       : dayNumberAt(year, monthNumber, day, hour, minute, second),
                   std::stod(gmtOffset.substr(7)) / 3600, abbreviation, year};
}

// Every change of the zone from 1900 to the end of 2099, as zdump lists them: for each, the
// reading one second before and the one at the change.
std::vector<Reading> zdumpReadings(const std::string& zone) {
    std::vector<Reading> readings;
    const std::string command = "zdump -v -c 1900,2100 " + zone + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return readings;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        if (const auto reading = parseZdumpLine(buffer)) readings.push_back(*reading);
    pclose(pipe);
    return readings;
}

TEST(ZoneDatabase, AgreesWithZdumpAtEveryChangeUpTo2099) {
    // Every continent; half- and quarter-hour zones, southern daylight time, zones that
    // dropped daylight time, a 30-minute and a 2-hour shift, and a zone whose changes are
    // listed one by one into the 2080s.
    const char* const names[] = {
        "America/New_York",    "America/St_Johns", "America/Sao_Paulo", "America/Santiago",
        "America/Mexico_City", "Europe/London",    "Europe/Berlin",     "Europe/Moscow",
        "Europe/Istanbul",     "Africa/Cairo",     "Africa/Casablanca", "Africa/Johannesburg",
        "Asia/Kolkata",        "Asia/Kathmandu",   "Asia/Tehran",       "Australia/Sydney",
        "Australia/Lord_Howe", "Pacific/Auckland", "Pacific/Chatham",   "Antarctica/Troll",
    };
    for (const char* name : names) {
        resetZones();
        ASSERT_TRUE(followDatabaseZone("X", name, dayNumberAt(2026, 1, 1, 0))) << name;
        const ZoneRule& zone = zones.zoneTable[findZone("X")];
        const std::vector<Reading> readings = zdumpReadings(name);
        // Every one of these zones changed at least once since 1900: none listed means zdump
        // is missing or its output was not understood.
        ASSERT_FALSE(readings.empty()) << "no zdump readings for " << name;
        ASSERT_EQ(readings.size() % 2, 0u) << name;

        const auto expectAt = [&](DayNumber t, const Reading& expected, const char* what) {
            EXPECT_EQ(zoneOffset(zone, t), expected.offsetHours / 24)
                << name << " " << what << " " << formatDayNumber(t);
            EXPECT_EQ(zoneName(zone, t), expected.abbreviation.substr(0, 7))
                << name << " " << what << " " << formatDayNumber(t);
        };
        for (std::size_t i = 0; i < readings.size(); i += 2) {
            const Reading& before = readings[i];
            const Reading& change = readings[i + 1];
            if (change.year < 2026) continue;
            ASSERT_NEAR(change.t - before.t, OneSecond, OneSecond / 100) << name;
            expectAt(before.t, before, "before the change");
            expectAt(change.t + OneSecond, change, "after the change");
        }
        // Between the changes, and for the zones without any: two moments of every year.
        for (int year = 2026; year <= 2099; ++year)
            for (const int month : {1, 7}) {
                const DayNumber t = dayNumberAt(year, month, 15, 12);
                const Reading* inForce = nullptr;
                for (std::size_t i = 1; i < readings.size(); i += 2)
                    if (readings[i].t <= t) inForce = &readings[i];
                ASSERT_NE(inForce, nullptr) << name;
                expectAt(t, *inForce, "mid-month");
            }
    }
}

TEST(ZoneDatabase, DaylightTimeGoesOnAfter2037) {
    // The files list changes up to 2037; later years follow each zone's rule.
    struct Case {
        const char* name;
        DayNumber t;
        double offsetHours;
        const char* abbreviation;
    };
    const Case cases[] = {
        {"Europe/London", dayNumberAt(2039, 7, 1, 12), 1, "BST"},
        {"Australia/Sydney", dayNumberAt(2038, 7, 1, 12), 10, "AEST"},
        {"Australia/Sydney", dayNumberAt(2038, 12, 1, 12), 11, "AEDT"},
        {"America/New_York", dayNumberAt(2040, 7, 4, 12), -4, "EDT"},
        {"America/New_York", dayNumberAt(2099, 12, 31, 12), -5, "EST"},
    };
    for (const auto& c : cases) {
        const DatabaseZone zone = findDatabaseZone(c.name);
        ASSERT_NE(zone, nullptr) << c.name;
        const DatabaseReading reading = readDatabaseZone(zone, c.t);
        EXPECT_EQ(reading.offsetHours, c.offsetHours) << c.name << " " << formatDayNumber(c.t);
        EXPECT_EQ(reading.name, c.abbreviation) << c.name << " " << formatDayNumber(c.t);
        EXPECT_EQ(databaseOffsetHours(zone, c.t), c.offsetHours) << c.name;
        EXPECT_LE(reading.periodStart, c.t);
        EXPECT_GT(reading.periodEnd, c.t);
        EXPECT_LT(reading.periodEnd - reading.periodStart, 366) << c.name;
    }
}

// A reading is kept from one change to the next: asked in any order, across changes and back,
// each moment still reads as zdump lists it.
TEST(ZoneDatabase, ReadingsInAnyOrderAgreeWithZdump) {
    std::mt19937 random(23);
    for (const char* name : {"Europe/Paris", "America/New_York", "Australia/Lord_Howe"}) {
        const DatabaseZone zone = findDatabaseZone(name);
        ASSERT_NE(zone, nullptr) << name;
        const std::vector<Reading> readings = zdumpReadings(name);
        ASSERT_FALSE(readings.empty()) << "no zdump readings for " << name;
        std::vector<Reading> changes; // the reading from each change on
        for (std::size_t i = 1; i < readings.size(); i += 2)
            if (readings[i].year >= 1950) changes.push_back(readings[i]);
        std::vector<DayNumber> moments;
        for (const Reading& change : changes) {
            moments.push_back(change.t);
            moments.push_back(change.t - OneSecond);
        }
        std::uniform_real_distribution<DayNumber> anyMoment(changes.front().t, changes.back().t);
        for (int i = 0; i < 2000; ++i)
            moments.push_back(std::nearbyint(anyMoment(random) * 86400) / 86400);
        std::shuffle(moments.begin(), moments.end(), random);
        for (const DayNumber t : moments) {
            // The last change at or before t, to the second.
            const auto after = std::upper_bound(
                changes.begin(), changes.end(), t + OneSecond / 2,
                [](DayNumber moment, const Reading& change) { return moment < change.t; });
            if (after == changes.begin()) continue;
            const Reading& inForce = *(after - 1);
            const DatabaseReading reading = readDatabaseZone(zone, t);
            ASSERT_EQ(reading.offsetHours, inForce.offsetHours)
                << name << " " << formatDayNumber(t);
            ASSERT_EQ(reading.name, inForce.abbreviation.substr(0, 7))
                << name << " " << formatDayNumber(t);
            ASSERT_EQ(databaseOffsetHours(zone, t), inForce.offsetHours)
                << name << " " << formatDayNumber(t);
        }
    }
}

// Centuries after the last change the library lists, a zone's rule still moves its clocks.
TEST(ZoneDatabase, ReadingsCenturiesAheadStillFollowTheRule) {
    const DatabaseZone paris = findDatabaseZone("Europe/Paris");
    ASSERT_NE(paris, nullptr);
    struct Case {
        DayNumber t;
        double offsetHours;
    };
    const Case cases[] = {
        {dayNumberAt(3000, 7, 1, 12), 2}, {dayNumberAt(2999, 1, 15, 12), 1},
        {dayNumberAt(3000, 7, 2, 12), 2}, {dayNumberAt(3000, 1, 15, 12), 1},
        {dayNumberAt(2500, 7, 1, 12), 2}, {dayNumberAt(2026, 1, 15, 12), 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(databaseOffsetHours(paris, c.t), c.offsetHours) << formatDayNumber(c.t);
        EXPECT_EQ(readDatabaseZone(paris, c.t).offsetHours, c.offsetHours) << formatDayNumber(c.t);
    }
}

// A database folder of the test's own, made the one read through TZDIR meanwhile.
class OwnZoneFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        resetDiagnostics();
        const char* tzdir = std::getenv("TZDIR");
        savedTzdir = tzdir ? std::optional<std::string>(tzdir) : std::nullopt;
        setenv("TZDIR", folder.path().c_str(), 1);
    }
    void TearDown() override {
        if (savedTzdir)
            setenv("TZDIR", savedTzdir->c_str(), 1);
        else
            unsetenv("TZDIR");
        resetDiagnostics();
    }
    static std::string systemFile(const std::string& name) {
        std::ifstream in("/usr/share/zoneinfo/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    testsupport::TempDir folder;
    std::optional<std::string> savedTzdir;
};

TEST_F(OwnZoneFolder, ADamagedOrOddFileIsAnUnknownZone) {
    const std::string newYork = systemFile("America/New_York");
    ASSERT_GT(newYork.size(), 200u);
    folder.write("Test/Good", newYork);
    folder.write("Test/Cut", newYork.substr(0, 200));
    folder.write("Test/Garbage", "this is not a zone file\n");
    folder.write("Test/Empty", "");
    ASSERT_EQ(mkfifo(folder.file("Test/Pipe").c_str(), 0600), 0);

    EXPECT_NE(findDatabaseZone("Test/Good"), nullptr);
    struct Case {
        const char* name;
        bool isWarned; // a file that is there but is no zone file is said
    };
    const Case cases[] = {
        {"Test/Cut", true},   {"Test/Garbage", true}, {"Test/Empty", true},
        {"Test/Pipe", false}, {"Test", false},        {"Test/Missing", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(findDatabaseZone(c.name), nullptr) << c.name;
        const std::string line =
            folder.file(c.name) + ": not a readable time-zone file; the zone is unknown";
        const auto& said = warningsSaid();
        EXPECT_EQ(std::find(said.begin(), said.end(), line) != said.end(), c.isWarned) << c.name;
    }
    // the keyword leaves the table as it was
    resetZones();
    EXPECT_FALSE(defineTimeZone("TZ BAD Test/Cut"));
    EXPECT_EQ(zones.zoneCount, 0);
}

TEST_F(OwnZoneFolder, NamesAreNeverPaths) {
    const std::string newYork = systemFile("America/New_York");
    folder.write("Test/Good", newYork);
    folder.write("Outside", newYork);
    ASSERT_NE(findDatabaseZone("Test/Good"), nullptr);
    for (const char* name :
         {"../Outside", "/etc/localtime", "Test/../Test/Good", "Test/./Good", "Test//Good",
          "Test/Good/", "./Test/Good", "file:Test/Good", "Test/Good ", "~/Test/Good"})
        EXPECT_EQ(findDatabaseZone(name), nullptr) << name;
}

} // namespace
