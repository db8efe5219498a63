/*
 * Tests the sun's direction from a place, the rise and set texts and the legend drawn on the
 * screen. The calculations are checked against fixed numbers. The legend tests fill state and
 * settings, call drawLegend and read the text back from the card's planes by comparing character
 * cells with the font. Reading a row also records where it starts, so a check of the left edge
 * must come after the read of that same row.
 */
#include "quivenal/sunplace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "ega/ega.h"
#include "ega/text.h"
#include "pc/adapter.h"
#include "quivenal/state.h"

using namespace quivenal;

namespace {

constexpr double Pi = 3.141592653589793;
constexpr double ToleranceDeg = 0.01;

// The angle runs from 0 up to a full turn, unlike std::atan2, which gives negative angles for
// negative y: y=-1, x=0 is 3 Pi / 2 here and not -Pi / 2. The origin gives Pi / 2 where std::atan2
// gives 0.
TEST(SunPlaceTest, PolarAngleCoversTheFullTurn) {
    struct Case {
        double y, x, expected;
    };
    const Case cases[] = {
        {0, 0, Pi / 2}, {-1, 0, 3 * Pi / 2}, {1, 0, Pi / 2},       {0, -1, Pi}, {-1, 1, 7 * Pi / 4},
        {1, 1, Pi / 4}, {1, -1, 3 * Pi / 4}, {-1, -1, 5 * Pi / 4}, {0, 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(polarAngle(c.y, c.x), c.expected, 1e-15) << "y=" << c.y << " x=" << c.x;
}

TEST(SunPlaceTest, AzimuthAndElevationFromAHomePlace) {
    struct Case {
        double sunLatitude, sunLongitude, homeLatitude, homeLongitude;
        double azimuth, elevation;
    };
    // On the home meridian the elevation is 90 - (40 - 23.44) = 73.44. The morning and afternoon
    // rows mirror each other about the meridian: 360 - 99.82 = 260.18.
    const Case cases[] = {
        {23.44, -75, 40, -75, 180, 73.44},   // sun on the home meridian, to the south
        {23.44, -30, 40, -75, 99.82, 48.82}, // morning: east of south
        {23.44, -120, 40, -75, 260.18, 48.82},
        {40, -75, 40, -75, 0, 90},    // overhead: 1 - E^2 may come out below 0
        {-40, 105, 40, -75, 90, -90}, // the nadir
    };
    for (const auto& c : cases) {
        // The sun's place is passed in degrees but the home place in radians.
        const AzEl sun = sunAzEl(c.sunLatitude, c.sunLongitude, c.homeLatitude * degToRad,
                                 c.homeLongitude * degToRad);
        // Straight up or down no azimuth is more right than another, so the value is not compared
        // there. It must still be a number from 0 to below 360, as checked below.
        if (std::abs(c.elevation) < 90) {
            EXPECT_NEAR(sun.azimuth, c.azimuth, ToleranceDeg) << c.sunLongitude;
        }
        EXPECT_NEAR(sun.elevation, c.elevation, ToleranceDeg) << c.sunLongitude;
        EXPECT_FALSE(std::isnan(sun.azimuth));
        EXPECT_GE(sun.azimuth, 0);
        EXPECT_LT(sun.azimuth, 360);
    }
}

TEST(SunPlaceTest, RiseAndSetAtHomePlaces) {
    struct Case {
        const char* name;
        double dayFraction, sunLatitude, sunLongitude, homeLatitude, homeLongitude;
        const char* rise;
        const char* set;
    };
    // Each expected time lies a multiple of five minutes from the sun's noon at the place. At the
    // equator it is 6 h 5 min, so noon at 12:00 gives 05:55 and 18:05. In the last row the noon is
    // 06:04.7: the rise falls 0.3 minutes before midnight, rounds to 24:00 and is written 00:00,
    // and the set at 12:09.7 becomes 12:10.
    const Case cases[] = {
        {"40N 75W", 0.5, 23.44, -75, 40, -75, "04:30 ", "19:30 "},
        {"equator", 0.5, 0, 0, 0, 0, "05:55 ", "18:05 "},
        {"midnight sun", 0.5, 23.44, 0, 80, 0, "23:55 ", "00:05 "},
        {"polar night", 0.5, -23.44, 0, 80, 0, "11:55 ", "12:05 "},
        // the rise falls before midnight and wraps to the evening
        {"wrap", 0.25, 0, 0, 0, 0, "23:55 ", "12:05 "},
        {"rounds up to 24:00", 0.5 + 4.7 / 1440, 0, -90, 0, 0, "00:00 ", "12:10 "},
    };
    for (const auto& c : cases) {
        const RiseSet times = riseAndSet(c.dayFraction, c.sunLatitude, c.sunLongitude,
                                         c.homeLatitude * degToRad, c.homeLongitude * degToRad);
        EXPECT_EQ(times.riseText, c.rise) << c.name;
        EXPECT_EQ(times.setText, c.set) << c.name;
    }
}

TEST(SunPlaceTest, FarOffInputsEndWithATime) {
    const double values[] = {1e300, -1e300, NAN, INFINITY};
    for (const double v : values) {
        // The far value is the home longitude. No particular time is expected, only that the
        // search ends and gives texts of the usual length, five characters and a space.
        const RiseSet times = riseAndSet(0.5, 0, 0, 0, v);
        EXPECT_EQ(times.riseText.size(), 6u);
        EXPECT_EQ(times.setText.size(), 6u);
    }
}

// The legend, read back from the page: each character cell matched against the glyphs of
// font slot 0, foreground colour 12 on background 4.
class LegendTest : public ::testing::Test {
  protected:
    void SetUp() override {
        adapter::resetCard();
        ega::resetEga();
        ega::resetFonts();
        ega::setDefaults();
        ega::enterGraphics();
        resetSharedState();
        state.timeText = "88/06/21 12:00:00 GMT";
        state.homeName = ega::glyphTextOf("London");
        // The trailing spaces match what riseAndSet returns; the legend shows no space before the
        // slash.
        state.riseText = "03:43 ";
        state.setText = "20:21 ";
        state.sunLatitude = 23.4375;
        state.sunLongitude = -0.3125;
        state.sunAzimuth = 181.5;
        state.sunElevation = -5.126;
    }

    // A row takes 80 bytes of each plane, eight pixels a byte with the leftmost in the high bit: x
    // = 11 is byte 1, mask 0x10. Plane n adds bit n to the colour, so 12 means planes 2 and 3, and
    // 4 means plane 2 alone.
    static int pixel(int x, int y) {
        const int offset = ega::egaState.drawAddress + 80 * y + x / 8;
        int colour = 0;
        for (int plane = 0; plane < adapter::PlaneCount; ++plane)
            if (adapter::card.planes[plane][offset] & (0x80 >> (x % 8))) colour |= 1 << plane;
        return colour;
    }

    // The text of the legend row: the run of legend-coloured cells found on it.
    static std::string readRow(int top) {
        const uint8_t* font = ega::fontTable(0);
        std::string text;
        int first = -1;
        for (int x = 0; x < 640; ++x)
            if (pixel(x, top) == 4 || pixel(x, top) == 12) {
                first = x;
                break;
            }
        // Without a legend on the row leftEdge keeps its earlier value.
        if (first < 0) return text;
        leftEdge = first;
        // Cells are 8 pixels wide and 14 high. The first cell with a pixel of another colour ends
        // the text.
        for (int x = first; x + 8 <= 640; x += 8) {
            std::array<uint8_t, 14> rows{};
            bool legend = true;
            for (int r = 0; r < 14; ++r)
                for (int c = 0; c < 8; ++c) {
                    const int p = pixel(x + c, top + r);
                    if (p == 12)
                        rows[r] |= 0x80 >> c;
                    else if (p != 4)
                        legend = false;
                }
            if (!legend) break;
            // Codes run from 32 to 255 and then, by the remainder, from 0 to 31. A cell that
            // matches no glyph becomes a question mark.
            int code = -1;
            // printable codes first: the blank glyph 0 looks like a space
            for (int g = 32; g < 32 + 256 && code < 0; ++g)
                if (std::equal(rows.begin(), rows.end(), font + (g % 256) * 14)) code = g % 256;
            text += code < 0 ? '?' : static_cast<char>(code);
        }
        return text;
    }
    static inline int leftEdge = -1;
};

TEST_F(LegendTest, FullLegendHasTwoCentredLines) {
    settings.legendMode = FullLegend;
    drawLegend();
    const std::string first = " Sun Lat/Long=  23.44N   0.31W   88/06/21 12:00:00 GMT ";
    EXPECT_EQ(readRow(335), first);
    // The width is a multiple of 8, so the edge falls on a half and goes to the even pixel: 55
    // characters give (639 - 440) / 2 = 99.5, hence 100.
    EXPECT_EQ(leftEdge, static_cast<int>(std::nearbyint((639 - 8.0 * first.size()) / 2)));
    const std::string second = " London Sun Rise/Set=03:43/20:21   Sun Az/El= 181.50  -5.13 ";
    EXPECT_EQ(readRow(321), second);
    EXPECT_EQ(leftEdge, static_cast<int>(std::nearbyint((639 - 8.0 * second.size()) / 2)));
    EXPECT_EQ(pixel(0, 340), 0); // outside the line nothing changed
}

TEST_F(LegendTest, ShorterModesUseTheBottomRowOnly) {
    struct Case {
        uint8_t mode;
        std::string bottom;
    };
    const Case cases[] = {
        {3, " London Sun Rise/Set=03:43/20:21   88/06/21 12:00:00 GMT "},
        {2, "88/06/21 12:00:00 GMT"},
        {0, ""},
    };
    for (const auto& c : cases) {
        // Starts from a reset card, so that the line of the case before is not read back.
        SetUp();
        settings.legendMode = c.mode;
        drawLegend();
        EXPECT_EQ(readRow(335), c.bottom) << int(c.mode);
        EXPECT_EQ(readRow(321), "") << int(c.mode);
    }
    // 21 characters: (639 - 168) / 2 = 235.5 rounds to the even 236
    SetUp();
    settings.legendMode = TimeLegend;
    drawLegend();
    // Called only to set leftEdge.
    readRow(335);
    EXPECT_EQ(leftEdge, 236);
}

TEST_F(LegendTest, SouthAndWestAreMarkedWithoutSigns) {
    settings.legendMode = FullLegend;
    state.sunLatitude = -23.4449;
    // Rounds up to 180.00 and keeps its E; the letter follows the sign of the value.
    state.sunLongitude = 179.999;
    drawLegend();
    EXPECT_EQ(readRow(335), " Sun Lat/Long=  23.44S 180.00E   88/06/21 12:00:00 GMT ");
}

// The numbers read as "%7.2f" writes them: rounded from the value held, halves to even,
// signs kept, wider numbers unpadded.
TEST_F(LegendTest, NumbersAreWrittenAsTheCLibraryWritesThem) {
    settings.legendMode = FullLegend;
    const double values[] = {0.005,
                             2.675,
                             -0.004,
                             359.999,
                             -89.995,
                             0.125,
                             0.375,
                             1234.5,
                             12345.678,
                             -1234.567,
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity()};
    // The expected text comes from snprintf itself, so the test also follows the library's own
    // spelling of NaN and infinity.
    const auto printed = [](double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%7.2f", value);
        return std::string(text);
    };
    // The values go in pairs, one as azimuth and one as elevation, so their number must stay even
    // or the last is skipped.
    for (std::size_t i = 0; i + 1 < std::size(values); i += 2) {
        SetUp();
        state.sunAzimuth = values[i];
        state.sunElevation = values[i + 1];
        drawLegend();
        EXPECT_EQ(readRow(321), " London Sun Rise/Set=03:43/20:21   Sun Az/El=" +
                                    printed(values[i]) + printed(values[i + 1]) + " ")
            << values[i] << " " << values[i + 1];
    }
}

} // namespace
