#include "quivenal/measure.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quivenal;

namespace {

TEST(FormatAngle, DegreesMinutesSecondsTruncatedWithHemisphere) {
    struct Case {
        double value;
        const char* letters;
        const char* expected;
    };
    const Case cases[] = {
        {51.5, "NS", "  51 30 00N"},
        {-0.5, "NS", "   0 30 00S"},
        {0, "EW", "   0 00 00E"},
        {190, "EW", " 170 00 00W"},
        {-180, "EW", " 180 00 00W"},
        {12.999999, "NS", "  12 59 59N"},
        {-74.0, "EW", "  74 00 00W"},
        // A position worked out from the bounds of a damaged map may be no number at all.
        {std::nan(""), "NS", "   0 00 00N"},
        {-HUGE_VAL, "EW", "   0 00 00E"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatAngle(c.value, c.letters), c.expected) << c.value;
}

TEST(CentralAngle, DistancesOnTheClocksEarth) {
    struct Case {
        double latP, lonP, latQ, lonQ;
        double km, miles;
    };
    const Case cases[] = {
        {0, 0, 0, 90, 9999.7, 6214.1},
        {51.5, -0.1, 40.7, -74.0, 5568.4, 3460.4},
        {10, 20, 10, 20, 0.0, 0.0},
        // Antipodes: rounding may take the half chord past 1; the angle is then half a turn.
        {0, 0, 0, 180, 19999.4, 12428.1},
        {45, 10, -45, -170, 19999.4, 12428.1},
    };
    for (const auto& c : cases) {
        const double theta = centralAngle(c.latP, c.lonP, c.latQ, c.lonQ);
        EXPECT_NEAR(6366 * theta, c.km, 0.05)
            << c.latP << "," << c.lonP << " - " << c.latQ << "," << c.lonQ;
        EXPECT_NEAR(3956 * theta, c.miles, 0.05) << c.latP << "," << c.lonP;
        EXPECT_FALSE(std::isnan(theta));
    }
}

} // namespace
