#include "quivenal/shading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ega/ega.h"
#include "host/testing/testinput.h"
#include "pc/adapter.h"
#include "quivenal/state.h"
#include "quivenal/viewport.h"

using namespace quivenal;

namespace {

constexpr int Columns = 640;
constexpr int Rows = 350;
constexpr double Pi = 3.14159265358979323846;

class ShadingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testinput::reset();
        adapter::resetCard();
        ega::resetEga();
        ega::setDefaults();
        ega::enterGraphics();
        resetSharedState();
        buildAngleTables();
        resetViewport();
        setViewport({90, -90, -180, 180});
        // As the display cycle leaves it: plane 3 alone.
        ega::egaState.planeMask = 8;
    }

    static bool isLit(int x, int y) { return adapter::peekPixel(0, x, y) & 8; }

    static int litInRow(int y) {
        int count = 0;
        for (int x = 0; x < Columns; ++x) count += isLit(x, y);
        return count;
    }

    static void shade(bool fast, double latitude, double longitude) {
        settings.fastShading = fast;
        drawSunlitArea(latitude, longitude);
    }
};

// The lit pixels of a row as the day/night line predicts them: the half-width H where the
// sun stands on the horizon, cos H = -tan(lat) tan(decl), as columns at 640/360 a degree.
double referenceLit(double latitude, double declination) {
    const double c = -std::tan(latitude * Pi / 180) * std::tan(declination * Pi / 180);
    const double h = c <= -1 ? 180 : c >= 1 ? 0 : std::acos(c) * 180 / Pi;
    return std::min(2 * h * Columns / 360 + 1, double{Columns});
}

TEST_F(ShadingTest, TableFunctions) {
    struct SineCase {
        int16_t a, value;
    };
    const SineCase sines[] = {{0, 0},          {16384, 16384}, {-16384, -16384},
                              {-8192, -11585}, {128, 201},     {8192, 11585}};
    for (const SineCase& c : sines) EXPECT_EQ(tableSine(c.a), c.value) << "sine " << c.a;
    // Between the table's points the interpolation stays within two units of the sine.
    for (int a = -16384; a <= 16384; a += 7)
        EXPECT_NEAR(tableSine(static_cast<int16_t>(a)), 16384 * std::sin(a * Pi / 32768), 2) << a;

    struct ArcTanCase {
        int32_t y, x;
        int16_t angle;
    };
    const ArcTanCase arcTans[] = {{1, 1, 8192}, {1, 0, 16384},           {-5, 5, -8192},
                                  {0, 5, 0},    {5, -5, -8192},          {-1, 0, -16384},
                                  {7, 7, 8192}, {1 << 28, 1 << 28, 8192}};
    for (const ArcTanCase& c : arcTans)
        EXPECT_EQ(tableArcTan(c.y, c.x), c.angle) << "arctan " << c.y << "/" << c.x;
    for (int32_t y = -300000; y <= 300000; y += 12345)
        for (int32_t x = -300000; x <= 300000; x += 23456) {
            if (x == 0) continue;
            const double exact = std::atan(double(y) / x) * 32768 / Pi;
            EXPECT_NEAR(tableArcTan(y, x), exact, 3) << y << "/" << x;
        }

    struct SqrtCase {
        int32_t n;
        int16_t root;
    };
    const SqrtCase roots[] = {{0, 0},           {-5, 0},           {1, 1},
                              {4, 2},           {100, 10},         {16384 * 16384, 16384},
                              {1 << 28, 16384}, {150000000, 12247}};
    for (const SqrtCase& c : roots) EXPECT_EQ(integerSqrt(c.n), c.root) << "sqrt " << c.n;
}

// The square root is twenty plain steps from 8192, whatever shortcut it takes; the steps
// alternate between two values next to the squares less one.
TEST_F(ShadingTest, SquareRootIsTwentySteps) {
    const auto twentySteps = [](int32_t n) {
        uint32_t r = 8192;
        for (int i = 0; i < 20; ++i) r = (r + static_cast<uint32_t>(n) / r) / 2;
        return static_cast<int16_t>(r);
    };
    for (int32_t n = 1; n < (1 << 28); n += n < 100000 ? 1 : 997)
        ASSERT_EQ(integerSqrt(n), twentySteps(n)) << n;
    for (int32_t k = 1; k <= 16384; ++k)
        for (int32_t d = k == 1 ? 0 : -2; d <= 2; ++d)
            ASSERT_EQ(integerSqrt(k * k + d), twentySteps(k * k + d)) << k << "^2 + " << d;
}

TEST_F(ShadingTest, EquinoxRowsBothWays) {
    shade(false, 0, 0);
    EXPECT_EQ(litInRow(0), 1); // latitude 90 exactly: H = 0, the sun's column alone
    EXPECT_TRUE(isLit(320, 0));
    for (int y = 1; y < Rows; ++y) ASSERT_EQ(litInRow(y), 321) << "slow row " << y;

    SetUp();
    shade(true, 0, 0);
    EXPECT_EQ(litInRow(0), Columns); // the table sine of 90 is exact: H = 180
    for (int y = 1; y < 340; ++y) ASSERT_EQ(litInRow(y), 321) << "fast row " << y;
}

TEST_F(ShadingTest, SolsticeCapsAndEquatorSpan) {
    for (const bool fast : {false, true}) {
        SetUp();
        shade(fast, 23.44, 0);
        const char* way = fast ? "fast" : "slow";
        for (int y = 0; y <= 45; ++y) ASSERT_EQ(litInRow(y), Columns) << way << " cap row " << y;
        EXPECT_LT(litInRow(46), Columns) << way;
        for (int y = 305; y < Rows; ++y) ASSERT_EQ(litInRow(y), 0) << way << " night row " << y;
        EXPECT_GT(litInRow(304), 0) << way;
        // The equator row, centred on the sun's meridian.
        if (!fast) {
            EXPECT_EQ(litInRow(175), 321);
            EXPECT_TRUE(isLit(160, 175) && isLit(480, 175));
            EXPECT_FALSE(isLit(159, 175) || isLit(481, 175));
        } else {
            EXPECT_NEAR(litInRow(175), 321, 2);
        }
    }
}

// Every row against the prediction, within a pixel at each end: the slow way everywhere, the
// fast way in the middle latitudes, where its latitude drift hardly matters.
TEST_F(ShadingTest, RowsFollowTheDayNightLine) {
    for (const double declination : {-23.44, -10.0, 5.0, 17.5}) {
        for (const bool fast : {false, true}) {
            SetUp();
            shade(fast, declination, -30);
            for (int y = 0; y < Rows; ++y) {
                const double latitude = yToLatitude(static_cast<int16_t>(y));
                if (fast && std::fabs(latitude) > 45) continue;
                const double tolerance = 2; // pixels: one at each end
                ASSERT_NEAR(litInRow(y), referenceLit(latitude, declination), tolerance)
                    << (fast ? "fast" : "slow") << " declination " << declination << " row " << y;
            }
        }
    }
}

// The rows' sines are kept from pass to pass: a pass draws the same after a pass with the
// sun a little away (the same rows, the sines kept) as after one on another map with the sun
// elsewhere (the sines worked out again), also where the other map's rows start at the same
// latitude but step by another; with the twilight band and without.
TEST_F(ShadingTest, APassDrawsTheSameWhicheverPassCameBefore) {
    struct Pass {
        MapBounds bounds;
        double declination, longitude;
    };
    struct Case {
        Pass pass, elsewhere;
    };
    const MapBounds world{90, -90, -180, 180};
    const MapBounds other{80, -80, -170, 170};
    const Case cases[] = {
        {{world, 23.44, 10}, {other, -20, 100}},
        {{world, -7.1, -150}, {other, 10, 0}},
        {{world, 0.2, 100}, {{90, 0, -170, 170}, 0.1, 0}},
        {{{75, 20, 100, 250}, 12, -60}, {world, 12, -60}},
        {{{60, -40, -30, 60}, -20.2, 5}, {{70, -30, -30, 60}, 3, 5}},
    };
    const auto shadeAfter = [](std::initializer_list<Pass> before, const Pass& pass) {
        for (const Pass& b : before) {
            setViewport(b.bounds);
            shade(false, b.declination, b.longitude);
        }
        setViewport(pass.bounds);
        adapter::card.planes[3].fill(0);
        shade(false, pass.declination, pass.longitude);
        return adapter::card.planes[3];
    };
    for (const bool withBand : {false, true})
        for (const Case& c : cases) {
            settings.showTwilight = withBand;
            const Pass& p = c.pass;
            // Five degrees further from the equator: the rows start elsewhere.
            const Pass apart{p.bounds, p.declination + (p.declination > 0 ? 5 : -5), p.longitude};
            const Pass unrelated{{45, -45, -90, 90}, 10, 0};
            const auto afterApart = shadeAfter({apart}, p);
            const auto afterNearby =
                shadeAfter({{p.bounds, p.declination + 0.004, p.longitude + 15}}, p);
            const auto afterElsewhere = shadeAfter({unrelated, c.elsewhere}, p);
            EXPECT_TRUE(afterNearby == afterApart) << p.declination << " band " << withBand;
            EXPECT_TRUE(afterElsewhere == afterApart) << p.declination << " band " << withBand;
            EXPECT_GT(std::count(afterApart.begin(), afterApart.end(), 0xFF), 100);
        }
}

TEST_F(ShadingTest, SpansCrossTheEdgeOfTheWindow) {
    shade(false, 0, 100);
    // 10 to 190 degrees: columns 338..639, then 0..18 for 190 - 360 = -170.
    EXPECT_EQ(litInRow(175), 321);
    EXPECT_TRUE(isLit(639, 175) && isLit(0, 175) && isLit(18, 175) && isLit(338, 175));
    EXPECT_FALSE(isLit(19, 175) || isLit(337, 175));

    SetUp();
    shade(false, 0, -100);
    EXPECT_EQ(litInRow(175), 321);
    EXPECT_TRUE(isLit(0, 175) && isLit(639, 175) && isLit(302, 175));
    EXPECT_FALSE(isLit(303, 175));
}

TEST_F(ShadingTest, RevMarksTheNightSide) {
    settings.shadeShift = 180;
    shade(false, 23.44, 0);
    // The centre moves to 180 degrees and the polar day cap to the south.
    EXPECT_TRUE(isLit(0, 175) && isLit(639, 175));
    EXPECT_FALSE(isLit(320, 175));
    EXPECT_EQ(litInRow(175), 321);
    for (int y = 305; y < Rows; ++y) ASSERT_EQ(litInRow(y), Columns) << y;
    for (int y = 0; y <= 45; ++y) ASSERT_EQ(litInRow(y), 0) << y;
}

TEST_F(ShadingTest, KeysAreReadOnEveryRow) {
    struct Case {
        uint8_t key;
        bool aborts;
    };
    const Case cases[] = {{27, true}, {'X', true}, {'x', true}, {'a', false}, {'Z', false}};
    for (const Case& c : cases) {
        SetUp();
        testinput::queueKey(c.key);
        shade(false, 23.44, 0);
        EXPECT_EQ(state.lastKey, c.key);
        // The polar cap comes before the rows that poll; after an abort nothing else is drawn.
        EXPECT_EQ(litInRow(10), Columns) << int(c.key);
        EXPECT_EQ(litInRow(175), c.aborts ? 0 : 321) << int(c.key);
    }
}

TEST_F(ShadingTest, TouchesOnlyPlaneThreeAndLeavesReplace) {
    for (int p = 0; p < 3; ++p)
        for (int i = 0; i < 28000; ++i)
            adapter::card.planes[p][i] = static_cast<uint8_t>(i * 7 + p);
    const auto before = adapter::card.planes;
    ega::egaState.writeFunction = ega::XorFunction;
    shade(true, -15, 45);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(adapter::card.planes[p], before[p]) << p;
    EXPECT_EQ(ega::egaState.writeFunction, ega::ReplaceFunction);
    EXPECT_EQ(ega::egaState.colour, 15);
}

// The sun's altitude at the centre of a pixel, in degrees.
double altitudeAt(int x, int y, double declination, double sunLongitude) {
    const double lat = yToLatitude(static_cast<int16_t>(y)) * Pi / 180;
    const double lon = xToLongitude(static_cast<int16_t>(x)) * Pi / 180;
    const double d = declination * Pi / 180;
    const double s = std::sin(lat) * std::sin(d) +
                     std::cos(lat) * std::cos(d) * std::cos(lon - sunLongitude * Pi / 180);
    return std::asin(s) * 180 / Pi;
}

TEST_F(ShadingTest, TwilightBandIsACheckerboardSixDegreesDeepAlongMeridians) {
    struct Case {
        const char* name;
        MapBounds bounds;
        bool rev, fast;
        double declination, sunLongitude;
    };
    const MapBounds world{90, -90, -180, 180};
    const MapBounds zoomed{75, 20, 100, 250}; // across the date line
    const Case cases[] = {
        {"norm slow solstice", world, false, false, 23.44, 30},
        {"norm fast solstice", world, false, true, 23.44, 30},
        {"rev slow solstice", world, true, false, 23.44, 30},
        {"rev fast december", world, true, true, -23.44, -100},
        {"norm slow equinox", world, false, false, 0, 170},
        {"norm slow zoomed", zoomed, false, false, 12, -60},
        {"rev fast zoomed", zoomed, true, true, 12, -60},
    };
    // Pixels this close to the band's edges (degrees of altitude) may fall either way: one
    // row or column moves the altitude by up to about half a degree, and the integer
    // shading's latitude drifts by up to 0.75 degrees.
    constexpr double EdgeMarginDeg = 0.6;
    constexpr double FastEdgeMarginDeg = 1.5;
    for (const Case& c : cases) {
        SetUp();
        setViewport(c.bounds);
        settings.showTwilight = true;
        settings.shadeShift = c.rev ? 180 : 0;
        shade(c.fast, c.declination, c.sunLongitude);
        int bandPixels = 0;
        int wrong = 0;
        for (int x = 3; x < Columns; x += 61) {
            for (int y = 0; y < Rows; ++y) {
                const double altitude = altitudeAt(x, y, c.declination, c.sunLongitude);
                const double litEdgeMargin = c.fast ? FastEdgeMarginDeg : EdgeMarginDeg;
                if (std::abs(altitude) < litEdgeMargin || std::abs(altitude + 6) < EdgeMarginDeg)
                    continue;
                const bool isDay = altitude > 0;
                const bool isBand = altitude < 0 && altitude > -6;
                const bool expected = isBand ? (x + y) % 2 == 0 : isDay != c.rev;
                bandPixels += isBand;
                if (isLit(x, y) != expected && ++wrong <= 5)
                    ADD_FAILURE() << c.name << ": pixel " << x << "," << y << " altitude "
                                  << altitude << " lit " << isLit(x, y);
            }
        }
        EXPECT_EQ(wrong, 0) << c.name;
        EXPECT_GT(bandPixels, 20) << c.name;
    }
}

} // namespace
