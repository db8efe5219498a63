/*
 * Compares moon positions, phases, quarters, rises and sets with rows of a reference table, then
 * checks the kept point, the drawn symbol, the phase names and extreme instants against values
 * written here. referenceRows picks the rows of one kind, and each table test asserts the number
 * of rows before its loop, so a missing table fails instead of passing with nothing compared. The
 * test of the kept point works on the shared moonState and resets it before each case.
 */
#include "quivenal/moon.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "quivenal/moonevents.h"
#include "quivenal/moonposition.h"
#include "quivenal/state.h"

using namespace quivenal;

namespace {

constexpr double PointToleranceDeg = 0.05;
constexpr double FractionTolerancePercent = 1;
constexpr double EventToleranceDays = 2.0 / 1440; // two minutes

// The rows of one kind of the reference table that tools/sun-reference.py makes from an
// independent astronomy library: the fields after the kind, day numbers and degrees as
// numbers, "-" for an event that does not happen.
using Row = std::vector<std::optional<double>>;
// The file check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
// With no file the result is empty, and the callers' row counts then stop the test. `skipped`
// counts fields after the kind word.
std::vector<Row> referenceRows(const std::string& kind, std::size_t skipped = 0) {
    std::ifstream file(std::string(QUIVENAL_TEST_DATA_DIR) + "/sun_reference.txt");
    EXPECT_TRUE(file) << "the reference table is missing";
    std::vector<Row> rows;
    for (std::string line; std::getline(file, line);) {
        std::istringstream words(line);
        std::string word;
        if (!(words >> word) || word != kind) continue;
        Row row;
        // The index counts words read, not values stored, so a skipped word never reaches
        // std::stod, which throws on text such as a place's name.
        for (std::size_t i = 0; words >> word; ++i)
            if (i >= skipped)
                row.push_back(word == "-" ? std::nullopt : std::optional(std::stod(word)));
        rows.push_back(row);
    }
    return rows;
}

// The remainder brings the difference into -180 to 180, so points on either side of the date line
// compare as close: 179.9 and -179.9 differ by 359.8, which becomes -0.2.
double longitudeDifference(double a, double b) {
    return std::remainder(a - b, 360.0);
}

TEST(MoonTest, PointPhaseAndAgeAgreeWithTheReference) {
    const auto rows = referenceRows("sublunar");
    ASSERT_EQ(rows.size(), 40u);
    for (const Row& row : rows) {
        // Fields of a row: the instant, latitude, longitude, percentage lit and age in days. They
        // are dereferenced without a test, so rows of this kind must not hold "-".
        const DayNumber t = *row[0];
        const MoonPoint point = subLunarPoint(moonPositionAt(t));
        EXPECT_NEAR(point.latitude, *row[1], PointToleranceDeg) << t;
        EXPECT_NEAR(longitudeDifference(point.longitude, *row[2]), 0, PointToleranceDeg) << t;
        EXPECT_NEAR(100 * moonPhaseAt(t).illuminatedFraction, *row[3], FractionTolerancePercent)
            << t;
        const auto age = moonAgeDays(t);
        ASSERT_TRUE(age) << t;
        EXPECT_NEAR(*age, *row[4], EventToleranceDays) << t;
    }
}

TEST(MoonTest, QuartersAgreeWithTheReference) {
    const auto rows = referenceRows("quarters");
    ASSERT_EQ(rows.size(), 40u);
    for (const Row& row : rows)
        for (const Quarter quarter : Quarters) {
            const auto found = nextQuarter(*row[0], quarter);
            ASSERT_TRUE(found) << *row[0] << " " << quarterName(quarter);
            // Field 0 is the instant to search from, and the results follow in the order of the
            // Quarter values, the quarter with value 0 in field 1. Reordering the enumeration
            // would compare the wrong columns.
            EXPECT_NEAR(*found, *row[1 + static_cast<int>(quarter)], EventToleranceDays)
                << *row[0] << " " << quarterName(quarter);
        }
}

TEST(MoonTest, RiseAndSetAgreeWithTheReference) {
    const auto rows = referenceRows("moonriseset", 1); // the place's name left out
    ASSERT_GE(rows.size(), 100u);
    // These counts make sure that the table really contains days without an event; otherwise the
    // branch for a missing rise or set could go untested.
    int withoutRise = 0;
    int withoutSet = 0;
    for (const Row& row : rows) {
        const double latitude = *row[0];
        const DayNumber dayStart = *row[2];
        const MoonEvents events =
            moonEventsOfDay(dayStart, latitude * degToRad, *row[1] * degToRad);
        // Whether the event happens is compared first, since both values may only be dereferenced
        // when present. The ASSERT leaves just this lambda, so a wrong rise does not keep the set
        // from being checked.
        const auto check = [&](const std::optional<DayNumber>& found,
                               const std::optional<double>& expected, const char* what) {
            ASSERT_EQ(found.has_value(), expected.has_value())
                << latitude << " " << dayStart << " " << what;
            if (expected) {
                EXPECT_NEAR(*found, *expected, EventToleranceDays)
                    << latitude << " " << dayStart << " " << what;
            }
        };
        check(events.rise, row[3], "rise");
        check(events.set, row[4], "set");
        withoutRise += !row[3].has_value();
        withoutSet += !row[4].has_value();
    }
    // Every place has a day without a moonrise and one without a moonset; near 65 degrees
    // the moon also stays up or down all day.
    EXPECT_GE(withoutRise, 8);
    EXPECT_GE(withoutSet, 8);
}

TEST(MoonTest, PassesMoveTheKeptPointWithTheEarthsTurnForAMinute) {
    resetMoonState();
    const DayNumber t = 29758.25; // 2026-06-21 06:00
    moonPointAt(t);
    struct Case {
        double secondsLater;
        bool isKept;
    };
    // The cases lie on both sides of one minute, and -59 shows that a slightly earlier instant
    // uses the kept point too.
    const Case cases[] = {{20, true}, {59, true}, {-59, true}, {61, false}, {3600, false}};
    for (const Case& c : cases) {
        resetMoonState();
        moonPointAt(t);
        const DayNumber later = t + c.secondsLater / 86400;
        const MoonPoint shown = moonPointAt(later);
        const MoonPoint fresh = subLunarPoint(moonPositionAt(later));
        // The moon itself moves about half a degree an hour against the stars.
        EXPECT_NEAR(shown.latitude, fresh.latitude, 0.01) << c.secondsLater;
        // The earth turns 0.25 degrees a minute, so a kept point that was not turned would miss
        // this tolerance after 59 seconds. The moon's own motion in that time, about 0.5 / 60 =
        // 0.008 degrees, still fits.
        EXPECT_NEAR(longitudeDifference(shown.longitude, fresh.longitude), 0, 0.01)
            << c.secondsLater;
        // placedAt stays at t while the kept point is reused and changes when the position is
        // worked out anew.
        EXPECT_EQ(moonState.placedAt == t, c.isKept) << c.secondsLater;
    }
}

int bitCount(uint16_t mask) {
    return std::popcount(static_cast<unsigned>(mask));
}

// The lit pixels west and east of the symbol's middle column.
std::pair<int, int> litWestAndEast(const MoonSymbol& symbol) {
    int west = 0;
    int east = 0;
    for (const uint16_t row : symbol.lit) {
        // Bit 0 is the westmost pixel of a row: bits 0 to 3 lie west of the middle, bit 4 is the
        // middle column, left out here, and bits 5 to 8 lie east.
        west += bitCount(row & 0x00F);
        east += bitCount(row & 0x1E0);
    }
    return {west, east};
}

TEST(MoonTest, SymbolShowsThePhaseOnTheSunsSide) {
    constexpr double East = M_PI / 2;
    constexpr double West = -M_PI / 2;
    const MoonSymbol full = moonSymbol(1, East);
    // A disc 9 wide and 7 high, round on the screen, with its rim around the inside.
    const std::array<int, MoonSymbolRows> widths = {5, 7, 9, 9, 9, 7, 5};
    int inside = 0;
    for (int row = 0; row < MoonSymbolRows; ++row) {
        EXPECT_EQ(bitCount(full.disc[row]), widths[row]) << row;
        EXPECT_EQ(full.rim[row] & ~full.disc[row], 0) << row;
        EXPECT_EQ(full.lit[row] & full.rim[row], 0) << row;
        inside += bitCount(full.disc[row] & ~full.rim[row]);
    }
    struct Case {
        const char* name;
        double fraction, brightLimbRad;
        int west, east; // lit pixels on each side of the middle column
    };
    const Case cases[] = {
        {"new", 0, East, 0, 0},
        {"waxing crescent, sun to the west", 0.15, West, 5, 0},
        {"waning crescent, sun to the east", 0.15, East, 0, 5},
        {"first quarter, sun to the west", 0.5, West, 13, 0},
        {"gibbous, sun to the east", 0.85, East, 8, 13},
        {"full", 1, West, 13, 13},
    };
    // Each side has 13 pixels inside the rim. Half a moon fills the sun's side alone; at 0.85 that
    // side stays full and 8 pixels light up on the other. With the 5 of the middle column, a full
    // moon makes 13 + 13 + 5 = 31.
    for (const Case& c : cases) {
        const auto [west, east] = litWestAndEast(moonSymbol(c.fraction, c.brightLimbRad));
        EXPECT_EQ(west, c.west) << c.name;
        EXPECT_EQ(east, c.east) << c.name;
    }
    // The full moon lights all the inside, the middle column too.
    EXPECT_EQ(litWestAndEast(full).first + litWestAndEast(full).second + 5, inside);
}

TEST(MoonTest, PhaseNamesAroundTheMonth) {
    struct Case {
        double elongationDeg;
        const char* name;
    };
    // The new, quarter and full phases cover a band of angles and not one exact value: 5 and 355
    // are both still new, and 184 is still full.
    const Case cases[] = {{0, "new moon"},         {5, "new moon"},         {355, "new moon"},
                          {20, "waxing crescent"}, {90, "first quarter"},   {130, "waxing gibbous"},
                          {184, "full moon"},      {200, "waning gibbous"}, {270, "last quarter"},
                          {320, "waning crescent"}};
    for (const Case& c : cases) EXPECT_EQ(phaseName(c.elongationDeg), c.name) << c.elongationDeg;
}

TEST(MoonTest, InstantsFarFromTodayGiveAnAnswerOrNone) {
    const double infinity = std::numeric_limits<double>::infinity();
    const DayNumber instants[] = {-1e6, -20000.5, 0, 150000, 1e8, 1e300, std::nan(""), infinity};
    for (const DayNumber t : instants) {
        const MoonPoint point = subLunarPoint(moonPositionAt(t));
        if (std::isfinite(point.latitude)) {
            EXPECT_LE(std::abs(point.latitude), 90) << t;
            EXPECT_LE(std::abs(point.longitude), 180) << t;
        }
        // The results are dropped on purpose: for these instants it is enough that the searches
        // come to an end, with or without an answer.
        nextQuarter(t, Quarter::fullMoon);
        moonAgeDays(t);
        moonEventsOfDay(t, 0.9, 0.3);
    }
    for (const DayNumber t : {std::nan(""), infinity, -infinity}) {
        EXPECT_FALSE(nextQuarter(t, Quarter::newMoon)) << t;
        const MoonEvents events = moonEventsOfDay(t, 0.9, 0.3);
        EXPECT_FALSE(events.rise || events.set) << t;
    }
}

} // namespace
