/*
 * Checks the computed position of the point under the sun against values for 1988, and the
 * latitude corrections that known equinox dates add to it. Moments start as date fields, become
 * day numbers (whole days plus a fraction, so noon ends in .5) and go to sunPosition. The
 * corrections sit in the global equinoxPoints table, which the fixture empties before each test; a
 * test therefore adds its points before it asks for a corrected position.
 */
#include "quivenal/ephemeris.h"
#include "support/dates.h"

#include <gtest/gtest.h>

using namespace quivenal;

namespace {

constexpr double ToleranceDeg = 0.01;

using testsupport::dateParts;

class EphemerisTest : public ::testing::Test {
  protected:
    void SetUp() override { resetEquinoxPoints(); }
};

TEST_F(EphemerisTest, SubSolarPointsOf1988) {
    struct Case {
        const char* name;
        DateParts when;
        double latitude, latitudeTolerance, longitude;
    };
    // Where only the longitude is characteristic, the latitude is checked against the
    // sun's declination that day to a looser tolerance.
    const Case cases[] = {
        {"21 June", dateParts(1988, 6, 21, 12), 23.43, ToleranceDeg, 0.31},
        {"21 December", dateParts(1988, 12, 21, 12), -23.43, ToleranceDeg, -0.62},
        {"3 November", dateParts(1988, 11, 3, 12), -15.1, 0.3, -4.13},
        {"11 February", dateParts(1988, 2, 11, 12), -14.0, 0.3, 3.46},
    };
    for (const auto& c : cases) {
        const SunPoint sun = sunPosition(dayNumberOf(c.when));
        EXPECT_NEAR(sun.latitude, c.latitude, c.latitudeTolerance) << c.name;
        EXPECT_NEAR(sun.longitude, c.longitude, ToleranceDeg) << c.name;
    }
    EXPECT_EQ(dayNumberOf(dateParts(1988, 6, 21, 12)), 15878.5);
}

TEST_F(EphemerisTest, LongitudeTurnsWestwardAndStaysInRange) {
    const DayNumber noon = dayNumberOf(dateParts(1988, 6, 21, 12));
    const double atNoon = sunPosition(noon).longitude;
    // six hours later the sun stands about 90 degrees further west
    EXPECT_NEAR(sunPosition(noon + 0.25).longitude, atNoon - 90, 0.05);
    // The walk covers 740 days in steps of 0.37 day. Each step turns the longitude by about 133
    // degrees, so it crosses the jump between -180 and 180 at many times of day and year.
    for (int step = 0; step < 2000; ++step) {
        const double longitude = sunPosition(15000 + step * 0.37).longitude;
        ASSERT_GE(longitude, -180);
        ASSERT_LE(longitude, 180);
    }
}

TEST_F(EphemerisTest, EquinoxPointCancelsLatitudeAndFadesOverThirtyDays) {
    const DayNumber point = dayNumberOf(dateParts(1988, 3, 20, 12));
    // Gives the latitude without corrections even when points are already in the table: it saves
    // the whole table, empties it, asks, and puts it back.
    const auto plain = [](DayNumber t) {
        const EquinoxPoints kept = equinoxPoints;
        resetEquinoxPoints();
        const double latitude = sunPosition(t).latitude;
        equinoxPoints = kept;
        return latitude;
    };
    const double uncorrected = plain(point);
    EXPECT_NEAR(uncorrected, -0.104, 0.001);

    addEquinoxPoint(dateParts(1988, 3, 20, 12));
    EXPECT_EQ(equinoxPoints.equinoxCount, 1);
    EXPECT_DOUBLE_EQ(equinoxPoints.equinoxWeight[1], -uncorrected / 30);
    EXPECT_EQ(sunPosition(point).latitude, 0.0);

    struct Case {
        double daysAway, share;
    };
    // The correction fades in a straight line on both sides: 15 days away, (30 - 15) / 30 = 0.5 of
    // it is left. At 45 days the same formula would give -0.5, so that case shows that the fading
    // stops at zero.
    const Case cases[] = {{15, 0.5}, {-15, 0.5}, {29, 1.0 / 30}, {30, 0}, {-30, 0}, {45, 0}};
    for (const auto& c : cases) {
        const DayNumber t = point + c.daysAway;
        EXPECT_NEAR(sunPosition(t).latitude - plain(t), -uncorrected * c.share, 1e-12)
            << c.daysAway << " days away";
    }
}

TEST_F(EphemerisTest, OverlappingPointsAddUp) {
    addEquinoxPoint(dateParts(1988, 3, 20, 12));
    const double first = equinoxPoints.equinoxShift[1];
    addEquinoxPoint(dateParts(1988, 3, 25, 12));
    const double second = equinoxPoints.equinoxShift[2];
    const DayNumber t = dayNumberOf(dateParts(1988, 3, 30, 12));
    resetEquinoxPoints();
    const double uncorrected = sunPosition(t).latitude;
    addEquinoxPoint(dateParts(1988, 3, 20, 12));
    addEquinoxPoint(dateParts(1988, 3, 25, 12));
    // 30 March is 10 days from the first point and 5 from the second, hence the shares 20/30 and
    // 25/30.
    EXPECT_NEAR(sunPosition(t).latitude, uncorrected + first * 20 / 30 + second * 25 / 30, 1e-12);
}

TEST_F(EphemerisTest, TwentyFirstPointReplacesTheTwentieth) {
    for (int i = 0; i < MaxEquinoxPoints; ++i) addEquinoxPoint(dateParts(1950 + i, 3, 20, 12));
    // Slots count from 1, so slot 19 holds the point of 1968, which the replacement must leave
    // alone.
    const DayNumber nineteenth = equinoxPoints.equinoxDay[19];
    addEquinoxPoint(dateParts(1999, 3, 21, 6));
    EXPECT_EQ(equinoxPoints.equinoxCount, MaxEquinoxPoints);
    EXPECT_EQ(equinoxPoints.equinoxDay[20], dayNumberOf(dateParts(1999, 3, 21, 6)));
    EXPECT_EQ(equinoxPoints.equinoxDay[19], nineteenth);
    EXPECT_EQ(sunPosition(equinoxPoints.equinoxDay[20]).latitude, 0.0);
}

} // namespace
