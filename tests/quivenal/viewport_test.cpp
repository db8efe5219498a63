/*
 * Tests the conversion between degrees and pixels of a 640 by 350 screen, the wrapping of
 * longitudes and angles, and the error for an empty map. setViewport stores the bounds and scales
 * in the shared viewport, which the conversions and wrapLongitude then use, so each test sets its
 * map before calling them.
 */
#include "quivenal/viewport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ega/ega.h"
#include "pc/exitchain.h"

using namespace quivenal;

namespace {

class ViewportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ega::resetEga();
        ega::setDefaults();
        resetViewport();
    }
};

TEST_F(ViewportTest, WholeWorldClampsToTheScreen) {
    setViewport({90, -90, -180, 180});
    EXPECT_DOUBLE_EQ(viewport.scaleX, 640.0 / 360);
    EXPECT_DOUBLE_EQ(viewport.scaleY, 350.0 / 180);
    EXPECT_EQ(viewport.lonLow, -180);
    EXPECT_EQ(viewport.lonHigh, 180);
    struct Case {
        double degrees;
        int16_t pixel;
    };
    // 180 degrees would be column 640, one past the screen, and is clamped to 639. NaN goes to
    // column 0.
    const Case columns[] = {{180, 639},  {-180, 0},  {0, 320}, {-190, 0},
                            {1e30, 639}, {-1e30, 0}, {NAN, 0}, {179.6, 639}};
    for (const Case& c : columns) EXPECT_EQ(longitudeToX(c.degrees), c.pixel) << c.degrees;
    const Case rows[] = {{90, 0}, {-90, 349}, {0, 175}, {95, 0}, {-1e30, 349}};
    for (const Case& c : rows) EXPECT_EQ(latitudeToY(c.degrees), c.pixel) << c.degrees;
}

TEST_F(ViewportTest, RoundsHalvesToEven) {
    // 8 pixels per degree both ways: x.5 pixels fall on exact halves.
    setViewport({43.75, 0, 0, 80});
    // The column 0.5 goes to 0, while 1.5 and 2.5 both go to 2. Eighths are exact in binary, so
    // these are true halves. Rows are counted down from the north edge.
    EXPECT_EQ(longitudeToX(0.5 / 8), 0);
    EXPECT_EQ(longitudeToX(1.5 / 8), 2);
    EXPECT_EQ(longitudeToX(2.5 / 8), 2);
    EXPECT_EQ(latitudeToY(43.75 - 3.5 / 8), 4);
    EXPECT_EQ(latitudeToY(43.75 - 4.5 / 8), 4);
}

// Every quarter pixel across the screen and past its edges, and the doubles either side of
// each, round as nearbyint rounds and clamp to the screen.
TEST_F(ViewportTest, PixelsRoundAsNearbyIntAcrossTheScreen) {
    setViewport({43.75, 0, 0, 80}); // 8 pixels per degree both ways
    const auto expected = [](double pixels, double last) {
        const double r = std::nearbyint(pixels);
        return static_cast<int16_t>(r > 0 ? std::min(r, last) : 0);
    };
    // The range runs from 2 pixels before the first column to 5 past the last. A toward of 0 means
    // the value itself; the infinities pick its neighbours.
    for (int quarter = -8; quarter <= 4 * 645; ++quarter)
        for (const double toward : {-HUGE_VAL, 0.0, HUGE_VAL}) {
            const double x = quarter / 4.0;
            const double pixels = toward == 0 ? x : std::nextafter(x, toward);
            ASSERT_EQ(longitudeToX(pixels / 8), expected(pixels, 639)) << pixels;
            const double latitude = 43.75 - pixels / 8;
            // The subtraction above may round, so the expected row is worked out again from the
            // latitude actually passed.
            ASSERT_EQ(latitudeToY(latitude), expected((43.75 - latitude) * 8, 349)) << pixels;
        }
}

TEST_F(ViewportTest, MapAcrossTheDateLine) {
    setViewport({60, -10, 120, 250});
    EXPECT_EQ(viewport.lonLow, 120);
    // The wrap range is a full turn from the west edge, 120 + 360, and not the map's own east
    // edge.
    EXPECT_EQ(viewport.lonHigh, 480);
    double lon = -170;
    wrapLongitude(lon);
    EXPECT_EQ(lon, 190);
    EXPECT_EQ(longitudeToX(lon), 345); // 70 x 640/130 = 344.6
    EXPECT_DOUBLE_EQ(xToLongitude(640), 250);
    EXPECT_EQ(longitudeToX(110), 0); // west of the map: the border column
}

TEST_F(ViewportTest, Wraps) {
    setViewport({90, -90, -180, 180});
    struct Case {
        double in, out;
    };
    // Both ends of the range stay as they are, so 540 becomes 180 and -540 becomes -180.
    const Case longitudes[] = {{180, 180},   {-180, -180}, {540, 180},
                               {-540, -180}, {181, -179},  {725, 5}};
    for (const Case& c : longitudes) {
        double lon = c.in;
        wrapLongitude(lon);
        EXPECT_EQ(lon, c.out) << c.in;
    }
    const Case angles[] = {{190, -170}, {-180, -180}, {180, 180}, {-190, 170}, {900, 180}};
    for (const Case& c : angles) {
        double a = c.in;
        wrapAngle180(a);
        EXPECT_EQ(a, c.out) << c.in;
    }
}

// Bounds from a damaged header can be astronomically far away; the wraps still end.
TEST_F(ViewportTest, FarValuesWrapWithoutEndlessLoops) {
    setViewport({90, -90, -180, 180});
    // Subtracting 360 from 1e300 changes nothing in a double, so repeated steps would never reach
    // the range.
    double lon = 1e300;
    wrapLongitude(lon);
    EXPECT_TRUE(lon >= -180 && lon <= 180) << lon;
    double a = -3.6e12 - 10;
    wrapAngle180(a);
    // The value is ten thousand million turns and -10 degrees. Doubles of that size lie about
    // 0.0005 apart, hence the loose tolerance.
    EXPECT_NEAR(a, -10, 1e-3);
    setViewport({90, -90, -1e300, 1e300});
    lon = 0;
    wrapLongitude(lon);
    EXPECT_TRUE(lon >= viewport.lonLow && lon <= viewport.lonHigh);
}

TEST_F(ViewportTest, RowRoundTripIsWithinHalfARow) {
    setViewport({90, -90, -180, 180});
    const double halfRowDeg = 0.5 / viewport.scaleY; // 0.26 degrees
    // The last row and column (off the map's far edges by rounding) are clamped, so stop
    // half a row short of them.
    for (double lat = -90 + halfRowDeg + 0.01; lat <= 90; lat += 0.37)
        EXPECT_LE(std::fabs(yToLatitude(latitudeToY(lat)) - lat), halfRowDeg + 1e-12) << lat;
    const double halfColumnDeg = 0.5 / viewport.scaleX;
    for (double lon = -180; lon < 180 - halfColumnDeg; lon += 0.41)
        EXPECT_LE(std::fabs(xToLongitude(longitudeToX(lon)) - lon), halfColumnDeg + 1e-12) << lon;
}

TEST_F(ViewportTest, EmptyRangeIsDivisionByZero) {
    // No height, no width, and neither.
    const mapfile::MapBounds empty[] = {{10, 10, 0, 20}, {10, 0, 20, 20}, {0, 0, 0, 0}};
    for (const mapfile::MapBounds& b : empty) {
        try {
            setViewport(b);
            // Reached only when setViewport returns without throwing.
            ADD_FAILURE() << "no error for " << b.north << " " << b.south << " " << b.west << " "
                          << b.east;
        } catch (const dos::RunError& error) {
            EXPECT_EQ(error.dosCode, 200);
        }
    }
}

} // namespace
