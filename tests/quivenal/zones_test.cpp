/*
 * Checks how zones are defined from keyword text, found by key and used to turn PC clock time into
 * universal time and home time. A definition fills an entry of zones.zoneTable, counted from 1,
 * and findZone turns a key into that index, or 0 when there is none. Entries are then copied to
 * pcZone and homeZone, from which convertDisplayTime works out the times and the text it leaves in
 * state. The first group of tests uses ZONE entries with one dated daylight period; the second
 * builds on the same fixture with entries that follow the system's time-zone database. Entries
 * hold offsets in hours, while zoneOffset gives a fraction of a day.
 */
#include "quivenal/zones.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "host/start.h"
#include "pc/pc.h"
#include "quivenal/keywords.h"
#include "quivenal/state.h"
#include "support/dates.h"

using namespace quivenal;

namespace {

// The fields are key, standard name and offset, daylight name and offset, then start and end of
// daylight time in universal time. The start, 07:00 on 3 April, is 02:00 by a clock at -5; the
// end, 06:00 on 30 October, is 02:00 by a clock at -4.
constexpr const char* UsEastern = "ZONE EST EST -5 EDT -4 88/4/3/7 88/10/30/6";

using testsupport::dayNumberAt;

// The zone table and the display state are globals shared by the whole program, so both are reset
// before each test; otherwise an entry or an offset left by one test would change the next.
class ZonesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetZones();
        resetSharedState();
    }
    // PCZONE as the keyword does it, and a home zone that shows PC time.
    static void usePcZone(const char* name) {
        // The entry is copied, so a later change to the table does not reach pcZone. The zone must
        // be defined first: a key that is not found gives index 0, and entry 0 would be copied
        // instead.
        zones.pcZone = zones.zoneTable[findZone(name)];
        zones.homeZone = zones.pcZone;
    }
    // Runs one display pass for a PC clock time and returns the text shown. State is not reset
    // here, so a second call starts from what the first one left, as successive passes of the
    // program do.
    static std::string pass(DayNumber pcTime) {
        state.pcTime = pcTime;
        convertDisplayTime();
        return state.timeText;
    }
};

TEST_F(ZonesTest, WithoutZonesAllTimesAreEqualAndNamedGmt) {
    // Day 1 is 1 January 1945 and the fraction is the time of day, so 16037.5 is noon on 27
    // November 1988.
    EXPECT_EQ(pass(16037.5), "88/11/27 12:00:00 GMT");
    EXPECT_EQ(state.universalTime, 16037.5);
    EXPECT_EQ(state.homeTime, 16037.5);
    EXPECT_EQ(state.pcZoneOffset, 0);
}

TEST_F(ZonesTest, DefinesAZoneFromTheKeywordFields) {
    defineZone(UsEastern);
    ASSERT_EQ(zones.zoneCount, 1);
    const ZoneRule& est = zones.zoneTable[1];
    EXPECT_EQ(est.key, "EST");
    EXPECT_EQ(est.standardName, "EST");
    EXPECT_EQ(est.daylightName, "EDT");
    EXPECT_EQ(est.standardOffset, -5);
    EXPECT_EQ(est.daylightOffset, -4);
    EXPECT_EQ(est.daylightStart, dayNumberAt(1988, 4, 3, 7));
    EXPECT_EQ(est.daylightEnd, dayNumberAt(1988, 10, 30, 6));

    // both ends of the period are daylight time
    struct Case {
        DayNumber t;
        double offsetHours;
        const char* name;
    };
    // nextafter gives the closest double outside the period, so these four cases pin down that
    // both limits are inclusive: a comparison with < in place of <= would fail one of the first
    // two.
    const Case cases[] = {
        {est.daylightStart, -4, "EDT"},
        {est.daylightEnd, -4, "EDT"},
        {std::nextafter(est.daylightStart, 0.0), -5, "EST"},
        {std::nextafter(est.daylightEnd, 1e9), -5, "EST"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zoneOffset(est, c.t), c.offsetHours / 24) << c.t;
        EXPECT_EQ(zoneName(est, c.t), c.name) << c.t;
    }
}

// An offset beyond a day either way reads 0, as one that is not a number does; 24 is the last
// that counts.
TEST_F(ZonesTest, OffsetsBeyondADayReadZero) {
    struct Case {
        const char* definition;
        double standardOffset, daylightOffset;
    };
    // With no daylight fields the daylight offset takes the standard one, so 24 gives 24 twice.
    // With both given, each is limited on its own: -5 stays while 99 reads 0.
    const Case cases[] = {
        {"ZONE EST EST 1e308", 0, 0},
        {"ZONE EST EST -24.5", 0, 0},
        {"ZONE EST EST 24", 24, 24},
        {"ZONE EST EST -5 EDT 99 88/4/3/7 88/10/30/6", -5, 0},
    };
    for (const Case& c : cases) {
        // Each definition has the key EST and so replaces the one before, which keeps the entry
        // under test at index 1.
        defineZone(c.definition);
        EXPECT_EQ(zones.zoneTable[1].standardOffset, c.standardOffset) << c.definition;
        EXPECT_EQ(zones.zoneTable[1].daylightOffset, c.daylightOffset) << c.definition;
    }
}

TEST_F(ZonesTest, PcClockTimeBecomesUniversalTime) {
    defineZone(UsEastern);
    usePcZone("PCZONE EST");
    struct Case {
        DayNumber pcTime, universal;
        const char* text;
    };
    // Universal time is PC time minus the offset: noon at -4 is 16:00 in July, and noon at -5 is
    // 17:00 in December.
    const Case cases[] = {
        {dayNumberAt(1988, 7, 1, 12), dayNumberAt(1988, 7, 1, 16), "88/07/01 12:00:00 EDT"},
        {dayNumberAt(1988, 12, 1, 12), dayNumberAt(1988, 12, 1, 17), "88/12/01 12:00:00 EST"},
    };
    for (const auto& c : cases) {
        resetSharedState(); // each as the first pass
        EXPECT_EQ(pass(c.pcTime), c.text);
        EXPECT_NEAR(state.universalTime, c.universal, 1e-9) << c.text;
    }
}

// At offset 0, 05:00 counts as 05:00 universal time, before the change at 07:00, which gives -5.
// That makes it 10:00, after the change, which gives -4, and 09:00 universal time then agrees with
// itself.
TEST_F(ZonesTest, FirstPassNearATransitionIsAlreadyRight) {
    defineZone(UsEastern);
    usePcZone("PCZONEEST");
    // The offset starts at 0; one step alone would land on the wrong side of the change.
    EXPECT_EQ(pass(dayNumberAt(1988, 4, 3, 5)), "88/04/03 05:00:00 EDT");
    // The second pass starts from the state the first one left and must show the same text, or the
    // display would flicker between two readings.
    EXPECT_EQ(pass(dayNumberAt(1988, 4, 3, 5)), "88/04/03 05:00:00 EDT");
}

// Neither offset agrees with itself in the gap: 02:30 at -5 is 07:30 universal time, where -4
// applies, and 02:30 at -4 is 06:30, where -5 applies. Without a settled choice the reading could
// swing from pass to pass, hence the repeated passes.
TEST_F(ZonesTest, SkippedHourGetsOneStableReading) {
    defineZone(UsEastern);
    usePcZone("PCZONE EST");
    // 02:30 does not exist that morning; it reads as 02:30 standard time, shown 03:30 EDT.
    for (int passNumber = 0; passNumber < 4; ++passNumber)
        EXPECT_EQ(pass(dayNumberAt(1988, 4, 3, 2, 30)), "88/04/03 03:30:00 EDT") << passNumber;
    EXPECT_NEAR(state.universalTime, dayNumberAt(1988, 4, 3, 7, 30), 1e-9);
    // and the clock moving on out of the gap settles normally
    EXPECT_EQ(pass(dayNumberAt(1988, 4, 3, 3, 30)), "88/04/03 03:30:00 EDT");
    // Going back over the change must work too: 01:30 at -5 is 06:30 universal time, half an hour
    // before daylight time starts.
    EXPECT_EQ(pass(dayNumberAt(1988, 4, 3, 1, 30)), "88/04/03 01:30:00 EST");
}

// Here both offsets agree with themselves: 01:30 is 05:30 universal time at -4 and 06:30 at -5. A
// rule has to choose, and it must choose the same way on every pass.
TEST_F(ZonesTest, RepeatedHourReadsAsDaylightTime) {
    defineZone(UsEastern);
    usePcZone("PCZONE EST");
    // 01:30 comes twice as daylight time ends at 06:00 universal time; the first is taken.
    for (int passNumber = 0; passNumber < 3; ++passNumber) {
        EXPECT_EQ(pass(dayNumberAt(1988, 10, 30, 1, 30)), "88/10/30 01:30:00 EDT") << passNumber;
        EXPECT_NEAR(state.universalTime, dayNumberAt(1988, 10, 30, 5, 30), 1e-9);
    }
    // 02:30 comes only once that day: at -5 it is 07:30 universal time, past the end of the
    // period.
    EXPECT_EQ(pass(dayNumberAt(1988, 10, 30, 2, 30)), "88/10/30 02:30:00 EST");
}

TEST_F(ZonesTest, HomeZoneDiffersFromPcZone) {
    defineZone(UsEastern);
    defineZone("ZONE CET CET 1 CEST 2 88/3/27/1 88/9/25/1");
    zones.pcZone = zones.zoneTable[findZone("EST")];
    zones.homeZone = zones.zoneTable[findZone("CET")];
    // Noon at -4 is 16:00 universal time, and +2 makes it 18:00. In December both zones are an
    // hour further back, so noon is 17:00 universal time and +1 gives 18:00 again.
    EXPECT_EQ(pass(dayNumberAt(1988, 7, 1, 12)), "88/07/01 18:00:00 CEST");
    EXPECT_EQ(pass(dayNumberAt(1988, 12, 1, 12)), "88/12/01 18:00:00 CET");
}

TEST_F(ZonesTest, KeysAreUpperCaseNamesKeepTheirCase) {
    defineZone("ZONE est est -5");
    const ZoneRule& zone = zones.zoneTable[1];
    EXPECT_EQ(zone.key, "EST");
    EXPECT_EQ(zone.standardName, "est");
    // no daylight name: an empty one, in force only at t = 0 exactly
    EXPECT_EQ(zone.daylightName, "");
    // The date groups are not read when there is no daylight name, so both limits stay 0. With a
    // name but no dates they would come from year 2000, month 0, day 0, as
    // DateTimeGroupsEndAtASpace shows.
    EXPECT_EQ(zone.daylightStart, 0);
    EXPECT_EQ(zone.daylightEnd, 0);
    EXPECT_EQ(zone.daylightOffset, -5);
    EXPECT_EQ(zoneName(zone, 0), "");
    EXPECT_EQ(zoneName(zone, 16037.5), "est");
    EXPECT_EQ(zoneName(zone, -1), "est");
    // lookups compare exactly
    EXPECT_EQ(findZone("EST"), 1);
    EXPECT_EQ(findZone("est"), 0);
}

TEST_F(ZonesTest, FindsZonesByKey) {
    defineZone(UsEastern);
    defineZone("ZONE PST PST -8");
    struct Case {
        const char* text;
        int index;
    };
    // A leading PCZONE and the spaces are dropped before the comparison, so "PCZONE   P S T" looks
    // for PST. What is left must equal the whole key: ESTXXXXX does not find EST, and an empty key
    // finds nothing here.
    const Case cases[] = {
        {"PCZONE EST", 1}, {"PCZONEEST", 1}, {"PCZONE   P S T", 2}, {"PST", 2}, {"PCZONE", 0},
        {"CET", 0},        {"", 0},          {"ESTXXXXX", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(findZone(c.text), c.index) << c.text;
}

TEST_F(ZonesTest, RedefiningReplacesAndTheTableKeepsItsLimit) {
    defineZone("ZONE AAA A 1");
    defineZone("ZONE aaa B 2");
    EXPECT_EQ(zones.zoneCount, 1);
    EXPECT_EQ(zones.zoneTable[1].standardName, "B");

    // AAA already holds entry 1, so Z2 goes to entry 2 and so on: each number in a key is also its
    // index, and Z80 fills the last place.
    for (int i = 2; i <= MaxZones; ++i) defineZone("ZONE Z" + std::to_string(i) + " N 0");
    EXPECT_EQ(zones.zoneCount, MaxZones);
    defineZone("ZONE EXTRA X 3"); // the 81st key overwrites entry 80
    EXPECT_EQ(zones.zoneCount, MaxZones);
    EXPECT_EQ(zones.zoneTable[MaxZones].key, "EXTRA");
    EXPECT_EQ(zones.zoneTable[MaxZones - 1].key, "Z79");
    EXPECT_EQ(findZone("Z80"), 0);
}

TEST_F(ZonesTest, LongKeysAlwaysAddAndTheNewestIsFound) {
    defineZone("ZONE LONGNAME1 A 1");
    defineZone("ZONE LONGNAME1 B 2"); // compared before the cut: never matches "LONGNAM"
    EXPECT_EQ(zones.zoneCount, 2);
    EXPECT_EQ(zones.zoneTable[2].key, "LONGNAM");
    // Both entries now have the key LONGNAM. The text looked up is cut to 7 characters like the
    // stored key, and the later of two equal keys wins, so the newest definition takes effect.
    EXPECT_EQ(findZone("LONGNAME1"), 2);
    EXPECT_EQ(zones.zoneTable[findZone("LONGNAM")].standardName, "B");
}

TEST_F(ZonesTest, DateTimeGroupsEndAtASpace) {
    struct Case {
        const char* text;
        DayNumber start, end;
    };
    // Years up to 45 count from 2000 and 46 to 99 from 1900; longer ones stand as written. A group
    // is also full after six numbers: in 46/1/1/1/1/1/1 the seventh number starts the end group as
    // year 2001, the space closes that group, and 99 is left over. Missing or unreadable parts are
    // 0, so an absent group becomes 2000/0/0.
    const Case cases[] = {
        // the space before 7 ends the start group; 7 is the end group's year
        {"ZONE X S 1 D 2 88/4/3 7/10/30", dayNumberAt(1988, 4, 3, 0), dayNumberAt(2007, 10, 30, 0)},
        {"ZONE X S 1 D 2 88/4/3/7:30:15 45/1/2", dayNumberAt(1988, 4, 3, 7, 30, 15),
         dayNumberAt(2045, 1, 2, 0)},
        {"ZONE X S 1 D 2 46/1/1/1/1/1/1 99", dayNumberAt(1946, 1, 1, 1, 1, 1),
         dayNumberAt(2001, 0, 0, 0)},
        {"ZONE X S 1 D 2 1988/x/3 2100/1/1", dayNumberAt(1988, 0, 3, 0),
         dayNumberAt(2100, 1, 1, 0)},
        {"ZONE X S 1 D 2", dayNumberAt(2000, 0, 0, 0), dayNumberAt(2000, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        resetZones();
        defineZone(c.text);
        EXPECT_EQ(zones.zoneTable[1].daylightStart, c.start) << c.text;
        EXPECT_EQ(zones.zoneTable[1].daylightEnd, c.end) << c.text;
    }
}

TEST_F(ZonesTest, UnreadableNumbersCountAsZero) {
    // A number must be readable to its last character: 1.5e0x gives 0, not 1.5.
    defineZone("ZONE X S five D 1.5e0x 88/4/3");
    EXPECT_EQ(zones.zoneTable[1].standardOffset, 0);
    EXPECT_EQ(zones.zoneTable[1].daylightOffset, 0);
    defineZone("ZONE Y S -5.5 D +4.25");
    EXPECT_EQ(zones.zoneTable[2].standardOffset, -5.5);
    EXPECT_EQ(zones.zoneTable[2].daylightOffset, 4.25);
    defineZone("ZONE"); // nothing but the keyword: an empty key, harmless
    EXPECT_EQ(zones.zoneTable[3].key, "");
}

} // namespace

namespace {

// Zones that follow the system's time-zone database (the TZ keyword).
class DatabaseZonesTest : public ZonesTest {
  protected:
    // TZ belongs to the whole process, so tests that set it would otherwise affect later ones. The
    // value is copied into a string because setenv may invalidate the pointer getenv returned, and
    // an empty optional records that TZ was not set at all, which differs from being set to
    // nothing.
    void SetUp() override {
        ZonesTest::SetUp();
        const char* tz = std::getenv("TZ");
        savedTz = tz ? std::optional<std::string>(tz) : std::nullopt;
    }
    void TearDown() override {
        if (savedTz)
            setenv("TZ", savedTz->c_str(), 1);
        else
            unsetenv("TZ");
    }
    // Defines a database zone and returns a reference to its table entry, not a copy. The key must
    // be given in capitals, as findZone compares exactly, and the reference should not be used
    // after resetZones unless the zone is followed again.
    static const ZoneRule& follow(const char* key, const char* name, DayNumber moment) {
        EXPECT_TRUE(followDatabaseZone(key, name, moment)) << name;
        return zones.zoneTable[findZone(key)];
    }
    std::optional<std::string> savedTz;
};

constexpr DayNumber OneSecond = 1.0 / 86400;

TEST_F(DatabaseZonesTest, SwitchesOnTheExactSecondOfEachTransition) {
    const ZoneRule& nyc = follow("NYC", "America/New_York", dayNumberAt(2026, 6, 1, 0));
    struct Case {
        DayNumber t;
        double offsetHours;
        const char* name;
    };
    // Unlike a ZONE period, daylight time here does not include its end: at 06:00 exactly on 1
    // November it is already EST. The 2031 cases are read from an entry made for a moment in 2026,
    // and the last one steps back in time, so readings must not depend on the order they are asked
    // in.
    const Case cases[] = {
        {dayNumberAt(2026, 3, 8, 6, 59, 59), -5, "EST"},
        {dayNumberAt(2026, 3, 8, 7), -4, "EDT"},
        {dayNumberAt(2026, 11, 1, 5, 59, 59), -4, "EDT"},
        {dayNumberAt(2026, 11, 1, 6), -5, "EST"},
        // every year has its own dates, unlike a ZONE period
        {dayNumberAt(2031, 3, 9, 7), -4, "EDT"},
        {dayNumberAt(2031, 3, 9, 6, 59, 59), -5, "EST"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zoneOffset(nyc, c.t), c.offsetHours / 24) << formatDayNumber(c.t);
        EXPECT_EQ(zoneName(nyc, c.t), c.name) << formatDayNumber(c.t);
    }
}

TEST_F(DatabaseZonesTest, OffsetsWithoutDaylightTimeAndOfPartHours) {
    struct Case {
        const char* name;
        double januaryHours, julyHours;
    };
    const Case cases[] = {
        {"Asia/Tokyo", 9, 9},         {"Asia/Kolkata", 5.5, 5.5}, {"Asia/Kathmandu", 5.75, 5.75},
        {"Australia/Sydney", 11, 10}, {"Europe/London", 0, 1},    {"America/St_Johns", -3.5, -2.5},
    };
    for (const auto& c : cases) {
        resetZones();
        // The entry is made for January and then asked about July as well, so the offset has to
        // come from the time asked about, not from the moment of definition. Sydney shows the
        // southern order, with its larger offset in January.
        const ZoneRule& zone = follow("X", c.name, dayNumberAt(2026, 1, 15, 0));
        EXPECT_EQ(zoneOffset(zone, dayNumberAt(2026, 1, 15, 12)), c.januaryHours / 24) << c.name;
        EXPECT_EQ(zoneOffset(zone, dayNumberAt(2026, 7, 15, 12)), c.julyHours / 24) << c.name;
    }
}

TEST_F(DatabaseZonesTest, FieldsHoldTheDaylightPeriodAroundTheMoment) {
    struct Case {
        const char* name;
        DayNumber moment;
        const char *standardName, *daylightName;
        double standardOffset, daylightOffset;
        DayNumber start, end;
    };
    // Limits are in universal time. Sydney's clocks go forward at 02:00 on 5 October at +10, which
    // is 16:00 on the 4th, and back at 03:00 on 5 April at +11, which is again 16:00 the day
    // before.
    const Case cases[] = {
        // in daylight time, and before it starts: the same period of 2026
        {"America/New_York", dayNumberAt(2026, 7, 1, 0), "EST", "EDT", -5, -4,
         dayNumberAt(2026, 3, 8, 7), dayNumberAt(2026, 11, 1, 6)},
        {"America/New_York", dayNumberAt(2026, 1, 15, 0), "EST", "EDT", -5, -4,
         dayNumberAt(2026, 3, 8, 7), dayNumberAt(2026, 11, 1, 6)},
        // the southern summer runs across the year boundary
        {"Australia/Sydney", dayNumberAt(2026, 1, 1, 0), "AEST", "AEDT", 10, 11,
         dayNumberAt(2025, 10, 4, 16), dayNumberAt(2026, 4, 4, 16)},
        // no daylight time at all: the standard time under both names, no period
        {"Asia/Tokyo", dayNumberAt(2026, 7, 1, 0), "JST", "JST", 9, 9, 0, 0},
    };
    for (const auto& c : cases) {
        resetZones();
        const ZoneRule& zone = follow("KEY", c.name, c.moment);
        EXPECT_EQ(zone.key, "KEY");
        EXPECT_EQ(zone.databaseName, c.name);
        EXPECT_EQ(zone.standardName, c.standardName) << c.name;
        EXPECT_EQ(zone.daylightName, c.daylightName) << c.name;
        EXPECT_EQ(zone.standardOffset, c.standardOffset) << c.name;
        EXPECT_EQ(zone.daylightOffset, c.daylightOffset) << c.name;
        // Half a second of tolerance allows for rounding in the day fraction while still catching
        // a limit that is a whole second out.
        EXPECT_NEAR(zone.daylightStart, c.start, OneSecond / 2) << c.name;
        EXPECT_NEAR(zone.daylightEnd, c.end, OneSecond / 2) << c.name;
    }
}

TEST_F(DatabaseZonesTest, KeywordTextDefinesOrReplacesByKey) {
    defineZone("ZONE NYC EST -5");
    defineZone("ZONE PST PST -8");
    // Keyword and key are accepted in small letters. The key becomes NYC, which matches the ZONE
    // entry above, so entry 1 is replaced and the count stays at 2.
    EXPECT_TRUE(defineTimeZone("tz nyc America/New_York"));
    EXPECT_EQ(zones.zoneCount, 2);
    const ZoneRule& nyc = zones.zoneTable[1];
    EXPECT_EQ(nyc.key, "NYC");
    EXPECT_EQ(nyc.databaseName, "America/New_York");
    EXPECT_EQ(zoneOffset(nyc, dayNumberAt(2026, 7, 1, 12)), -4.0 / 24);

    // an unknown name changes nothing
    const ZoneRule before = nyc;
    EXPECT_FALSE(defineTimeZone("TZ NYC Mars/Olympus_Mons"));
    EXPECT_FALSE(defineTimeZone("TZ NEW Mars/Olympus_Mons"));
    EXPECT_FALSE(defineTimeZone("TZ"));
    // names are looked up among the database's zones, never taken as paths
    EXPECT_FALSE(defineTimeZone("TZ NEW ../../../etc/passwd"));
    EXPECT_FALSE(defineTimeZone("TZ NEW America/../America/New_York"));
    EXPECT_EQ(zones.zoneCount, 2);
    // nyc refers to the table entry while before is a copy taken ahead of the rejected lines, so a
    // difference would show that one of them had altered the entry.
    EXPECT_EQ(nyc.databaseName, before.databaseName);

    // a ZONE keyword of the same key makes it a fixed zone again
    defineZone("ZONE NYC EST -5");
    // A null databaseZone marks an entry with fixed offsets. This definition gives no daylight
    // time, so July now reads -5 where the database gave -4.
    EXPECT_EQ(zones.zoneTable[1].databaseZone, nullptr);
    EXPECT_EQ(zoneOffset(zones.zoneTable[1], dayNumberAt(2026, 7, 1, 12)), -5.0 / 24);

    // a long key is cut to 7 like a ZONE key
    EXPECT_TRUE(defineTimeZone("TZ KATHMANDU Asia/Kathmandu"));
    EXPECT_EQ(zones.zoneTable[findZone("KATHMAN")].databaseName, "Asia/Kathmandu");
}

TEST_F(DatabaseZonesTest, WithoutANameTheEntryFollowsTheTzVariable) {
    struct Case {
        const char* tz;
        double julyHours;
        const char* name;
    };
    // A leading colon is dropped, and a path into the zoneinfo folder is reduced to the zone's
    // name. A value that names no zone gives Etc/UTC and still succeeds, unlike an unknown name
    // written in the keyword itself, which is refused.
    const Case cases[] = {
        {"Asia/Tokyo", 9, "Asia/Tokyo"},
        {":Europe/Paris", 2, "Europe/Paris"},
        {"/usr/share/zoneinfo/America/Denver", -6, "America/Denver"},
        {"No/Such_Zone", 0, "Etc/UTC"},
    };
    for (const auto& c : cases) {
        // TZ has to be set before the definition, because the keyword looks the zone up from it at
        // that point.
        setenv("TZ", c.tz, 1);
        resetZones();
        ASSERT_TRUE(defineTimeZone("TZ LOCAL")) << c.tz;
        const ZoneRule& local = zones.zoneTable[findZone("LOCAL")];
        EXPECT_EQ(local.databaseName, c.name) << c.tz;
        EXPECT_EQ(zoneOffset(local, dayNumberAt(2026, 7, 1, 12)), c.julyHours / 24) << c.tz;
    }
    // the command line's form, the key joined to the keyword
    setenv("TZ", "Asia/Tokyo", 1);
    resetZones();
    ASSERT_TRUE(defineTimeZone("TZLOCAL"));
    EXPECT_EQ(zones.zoneTable[findZone("LOCAL")].databaseName, "Asia/Tokyo");
}

TEST_F(DatabaseZonesTest, PcClockInADatabaseZoneGivesTheSameUniversalTime) {
    // The same universal instant read off PC clocks in two zones gives one universal time.
    const DayNumber universal = dayNumberAt(2026, 3, 8, 7, 30);
    struct Case {
        const char* tz;
        DayNumber pcTime;
    };
    // The instant is half an hour after New York's change: 07:30 universal time is 03:30 at -4,
    // and 13:15 in Kathmandu at +5:45.
    const Case cases[] = {
        {"America/New_York", dayNumberAt(2026, 3, 8, 3, 30)},
        {"Asia/Kathmandu", dayNumberAt(2026, 3, 8, 13, 15)},
        {"UTC", universal},
    };
    for (const auto& c : cases) {
        setenv("TZ", c.tz, 1);
        resetZones();
        resetSharedState();
        ASSERT_TRUE(defineTimeZone("TZ LOCAL"));
        usePcZone("PCZONE LOCAL");
        state.pcTime = c.pcTime;
        convertDisplayTime();
        EXPECT_NEAR(state.universalTime, universal, OneSecond / 10) << c.tz;
        // usePcZone makes the home zone the same as the PC zone, so converting to universal time
        // and back must return the PC time, apart from rounding.
        EXPECT_NEAR(state.homeTime, c.pcTime, OneSecond / 10) << c.tz;
    }
}

TEST_F(DatabaseZonesTest, RepeatedAndSkippedHoursReadWithTheOffsetBeforeTheChange) {
    // A PC clock time that the change repeats is read as its first occurrence, in daylight
    // time; one that it skips as standard time, shown an hour later in daylight time. Either
    // way the previous pass's offset makes no difference.
    struct Case {
        const char* tz;
        DayNumber pcTime, universal;
        const char* text;
    };
    // For the repeated 02:10 in Sydney, +11 gives 15:10 universal time the day before. For the
    // skipped 02:10 the standard +10 gives 16:10, after the change at 16:00, so it is shown at +11
    // as 03:10. The 2045 and 2090 cases check the same choice for years far ahead.
    const Case cases[] = {
        {"America/New_York", dayNumberAt(2026, 11, 1, 1, 10), dayNumberAt(2026, 11, 1, 5, 10),
         "26/11/01 01:10:00 EDT"},
        {"America/New_York", dayNumberAt(2026, 3, 8, 2, 10), dayNumberAt(2026, 3, 8, 7, 10),
         "26/03/08 03:10:00 EDT"},
        {"America/New_York", dayNumberAt(2090, 11, 5, 1, 10), dayNumberAt(2090, 11, 5, 5, 10),
         "90/11/05 01:10:00 EDT"},
        {"Europe/London", dayNumberAt(2026, 10, 25, 1, 10), dayNumberAt(2026, 10, 25, 0, 10),
         "26/10/25 01:10:00 BST"},
        {"Europe/London", dayNumberAt(2026, 3, 29, 1, 10), dayNumberAt(2026, 3, 29, 1, 10),
         "26/03/29 02:10:00 BST"},
        {"Europe/London", dayNumberAt(2045, 10, 29, 1, 10), dayNumberAt(2045, 10, 29, 0, 10),
         "45/10/29 01:10:00 BST"},
        {"Australia/Sydney", dayNumberAt(2026, 4, 5, 2, 10), dayNumberAt(2026, 4, 4, 15, 10),
         "26/04/05 02:10:00 AEDT"},
        {"Australia/Sydney", dayNumberAt(2026, 10, 4, 2, 10), dayNumberAt(2026, 10, 3, 16, 10),
         "26/10/04 03:10:00 AEDT"},
    };
    for (const auto& c : cases) {
        setenv("TZ", c.tz, 1);
        resetZones();
        ASSERT_TRUE(defineTimeZone("TZ LOCAL"));
        usePcZone("PCZONE LOCAL");
        // The starting offsets include ones these zones really use: -5 in New York, 0 and 1 in
        // London, 11 in Sydney. A conversion that merely kept an earlier offset valid on one side
        // of the change would give different answers here.
        for (const double previousOffsetHours : {0.0, -5.0, 1.0, 11.0}) {
            resetSharedState();
            // This must come after resetSharedState, which puts the offset back to its starting
            // value.
            state.pcZoneOffset = previousOffsetHours / 24;
            EXPECT_EQ(pass(c.pcTime), c.text) << c.tz << " after " << previousOffsetHours;
            EXPECT_NEAR(state.universalTime, c.universal, OneSecond / 10) << c.text;
        }
    }
}

TEST_F(DatabaseZonesTest, KeywordReportsAnUnknownNameOnlyAtThePrompt) {
    // Joins all screen rows, numbered from 1, into one text, so the test can look for a message
    // without knowing its row. The line break after each row keeps a match from running over two
    // rows.
    const auto screen = [] {
        std::string text;
        for (int row = 1; row <= console::Rows; ++row) text += console::screenLine(row) + "\n";
        return text;
    };
    platform::resetPlatform();
    applyKeyword("TZ NYC Mars/Olympus_Mons"); // start-up: no message
    EXPECT_EQ(screen().find("Mars"), std::string::npos);
    state.page0Address = 0; // the display pages exist: keywords come from the P prompt
    applyKeyword("TZ NYC Mars/Olympus_Mons");
    EXPECT_NE(screen().find("Unknown time zone: TZ NYC Mars/Olympus_Mons"), std::string::npos);
    EXPECT_EQ(zones.zoneCount, 0);
    applyKeyword("TZ NYC America/New_York");
    // The earlier message may still be on the screen, so the search is for America, which only a
    // message about this second keyword could contain.
    EXPECT_EQ(screen().find("America"), std::string::npos);
    EXPECT_EQ(zones.zoneCount, 1);
    platform::resetPlatform();
}

TEST_F(DatabaseZonesTest, ShowZoneListsADatabaseEntry) {
    platform::resetPlatform();
    ASSERT_TRUE(followDatabaseZone("NYC", "America/New_York", dayNumberAt(2026, 7, 1, 0)));
    applyKeyword("PCZONE NYC");
    applyKeyword("SHOWZONE");
    char expected[128];
    // The columns are the index, key, both names, both offsets in hours and the two limits as day
    // numbers. Six decimals of a day are steps of about 0.09 seconds, so a limit that is one
    // second out would show.
    std::snprintf(expected, sizeof expected, "%4d%8s%8s%8s%10.3f%10.3f%15.6f%15.6f", 1, "NYC",
                  "EST", "EDT", -5.0, -4.0, dayNumberAt(2026, 3, 8, 7),
                  dayNumberAt(2026, 11, 1, 6));
    // Only as many characters as expected holds are compared, so whatever follows on the row does
    // not matter.
    EXPECT_EQ(console::screenLine(2).substr(0, std::strlen(expected)), expected);
    // the PC zone, numbered after the table, is a copy of it
    EXPECT_EQ(console::screenLine(3).substr(0, 12), "   2     NYC");
    // Clears the screen again so that the listing is not left for a later test that reads it.
    platform::resetPlatform();
}

} // namespace
