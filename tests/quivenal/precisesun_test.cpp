/*
 * Checks the sun's computed position, its rise and set times and its apparent elevation. The first
 * two tests compare them with a table on disk, which each test reads anew through readReference;
 * the others use fixed numbers. Both table tests assert the number of rows before their loop,
 * since a missing or shortened table would otherwise pass with little or nothing compared.
 */
#include "quivenal/precisesun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "quivenal/state.h"
#include "quivenal/sunplace.h"

using namespace quivenal;

namespace {

constexpr double SubSolarToleranceDeg = 0.01;
constexpr double RiseSetToleranceDays = 1.0 / 1440; // one minute

struct SubSolarRow {
    DayNumber universalTime;
    double latitude, longitude;
};
struct RiseSetRow {
    std::string place;
    double latitude, longitude;
    DayNumber dayStart;
    // Empty when the event does not happen on that day.
    std::optional<DayNumber> rise, set;
};
struct Reference {
    std::vector<SubSolarRow> subSolar;
    std::vector<RiseSetRow> riseSet;
};

// A lone "-" stands for no event. Other text goes to std::stod, which throws if it does not begin
// with a number.
std::optional<DayNumber> eventField(const std::string& text) {
    if (text == "-") return std::nullopt;
    return std::stod(text);
}

// The table that tools/sun-reference.py makes from an independent astronomy library.
Reference readReference() {
    std::ifstream file(std::string(QUIVENAL_TEST_DATA_DIR) + "/sun_reference.txt");
    // An ASSERT cannot stand here, because it returns without a value. After a failure the lists
    // stay empty and the size checks in the tests stop them.
    EXPECT_TRUE(file) << "the reference table is missing";
    Reference reference;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "subsolar") {
            SubSolarRow row{};
            fields >> row.universalTime >> row.latitude >> row.longitude;
            reference.subSolar.push_back(row);
        } else if (kind == "riseset") {
            RiseSetRow row;
            std::string rise, set;
            // Rise and set are read as text first, since "-" would put the stream in a failed
            // state if read as a number.
            fields >> row.place >> row.latitude >> row.longitude >> row.dayStart >> rise >> set;
            row.rise = eventField(rise);
            row.set = eventField(set);
            reference.riseSet.push_back(row);
        }
    }
    return reference;
}

// Takes the short way round the circle: 179.995 and -179.995 differ by 359.99, which the remainder
// turns into -0.01.
double longitudeDifference(double a, double b) {
    return std::remainder(a - b, 360.0);
}

TEST(PreciseSunTest, SubSolarPointAgreesWithTheReference) {
    const Reference reference = readReference();
    ASSERT_EQ(reference.subSolar.size(), 40u);
    for (const SubSolarRow& row : reference.subSolar) {
        const SunPoint sun = preciseSunPosition(row.universalTime);
        EXPECT_NEAR(sun.latitude, row.latitude, SubSolarToleranceDeg) << row.universalTime;
        EXPECT_NEAR(longitudeDifference(sun.longitude, row.longitude), 0, SubSolarToleranceDeg)
            << row.universalTime;
    }
}

TEST(PreciseSunTest, RiseAndSetAgreeWithTheReference) {
    const Reference reference = readReference();
    ASSERT_EQ(reference.riseSet.size(), 130u);
    int withoutRise = 0;
    int withOneEvent = 0;
    for (const RiseSetRow& row : reference.riseSet) {
        const SunEvents events =
            sunEventsOfDay(row.dayStart, row.latitude * degToRad, row.longitude * degToRad);
        // The ASSERT leaves only this lambda, so the other event and the later rows are still
        // checked. It also guards the dereference of found below, which is reached only when both
        // sides hold a value.
        const auto check = [&](const std::optional<DayNumber>& found,
                               const std::optional<DayNumber>& expected, const char* what) {
            ASSERT_EQ(found.has_value(), expected.has_value())
                << row.place << " " << row.dayStart << " " << what;
            if (expected) {
                EXPECT_NEAR(*found, *expected, RiseSetToleranceDays)
                    << row.place << " " << row.dayStart << " " << what;
            }
        };
        check(events.rise, row.rise, "rise");
        check(events.set, row.set, "set");
        // Both counts are taken from the table, not from the results, so they prove what the table
        // covers.
        if (!row.rise) ++withoutRise;
        if (row.rise.has_value() != row.set.has_value()) ++withOneEvent;
    }
    // The table holds days of polar day and night, and days with only one of the two.
    EXPECT_GE(withoutRise, 4);
    EXPECT_EQ(withOneEvent, 2);
}

TEST(PreciseSunTest, InstantsFarFromTodayGiveAPointOrNothing) {
    const double infinity = std::numeric_limits<double>::infinity();
    const DayNumber instants[] = {-1e6, -20000.5, 0, 60000.25, 150000, 1e8, 1e300};
    for (const DayNumber t : instants) {
        const SunPoint sun = preciseSunPosition(t);
        // A NaN fails these comparisons too, so they also show that the result is a number.
        EXPECT_LE(std::abs(sun.latitude), 90) << t;
        EXPECT_LE(std::abs(sun.longitude), 180) << t;
        // The result is not looked at: the call only has to return, even for 1e300.
        sunEventsOfDay(t, 0.9, 0.3);
    }
    for (const DayNumber t : {std::nan(""), infinity, -infinity}) {
        const SunEvents events = sunEventsOfDay(t, 0.9, 0.3);
        EXPECT_FALSE(events.rise || events.set) << t;
    }
}

TEST(PreciseSunTest, ElevationSeenAtThePlaceWithParallaxAndRefraction) {
    struct Case {
        double geocentricDeg, apparentDeg;
    };
    // Refraction lifts the sun by 29' at the horizon and by about 1' at 45 degrees; the
    // parallax lowers it by 8.8" at the horizon and not at all overhead.
    const Case cases[] = {{90, 90},          {45, 45.0152},   {10, 10.0877}, {0, 0.4809},
                          {-0.833, -0.2168}, {-10, -10.0024}, {-90, -90}};
    // The tolerance is well below the parallax, so a wrong sign would show. At -10 degrees only
    // the parallax is left: 8.8" x cos 10 is 0.0024 degrees.
    for (const Case& c : cases)
        EXPECT_NEAR(apparentElevation(c.geocentricDeg), c.apparentDeg, 0.0002) << c.geocentricDeg;
}

} // namespace
