/*
 * Draws the latitude and longitude grid, its labels and the sun marker on an emulated EGA page and
 * reads the pixels back. The fixture brings up the card, the drawing state and the viewport, then
 * paints the page as ocean; tests change the global settings or state, draw, and compare colours
 * or whole planes. Expected pictures come from fixed coordinates or from a second drawing made by
 * hand with the lower-level calls. Drawing functions share the global egaState, so the plane mask
 * and write function one of them leaves behind matter to the next.
 */
#include "quivenal/grid.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ega/draw.h"
#include "ega/ega.h"
#include "ega/text.h"
#include "host/testing/testinput.h"
#include "pc/adapter.h"
#include "quivenal/state.h"
#include "quivenal/viewport.h"

using namespace quivenal;

namespace {

constexpr int Columns = 640;
constexpr int Rows = 350;
constexpr uint8_t Ocean = 1;
constexpr uint8_t Line = 6;

using Page = std::array<std::array<uint8_t, adapter::PlaneBytes>, adapter::PlaneCount>;

class GridTest : public ::testing::Test {
  protected:
    // Some tests call this again in mid-test to get a blank page. The viewport is in place before
    // anything is drawn, its bounds given as top, bottom, left and right in degrees.
    void SetUp() override {
        testinput::reset();
        adapter::resetCard();
        ega::resetEga();
        ega::setDefaults();
        ega::enterGraphics();
        resetSharedState();
        resetViewport();
        setViewport({90, -90, -180, 180});
        fillOcean();
    }

    static void fillOcean() {
        ega::setDrawingState(ega::ReplaceFunction, -1);
        ega::fillPage(ega::Page0Address, Ocean, 15);
    }

    static uint8_t colourAt(int x, int y) { return adapter::peekPixel(0, x, y); }

    // Collects the rows that have the colour from edge to edge; one differing pixel drops a row.
    // Crossing grid lines do no harm, as they have the same colour.
    static std::set<int> fullRows(uint8_t colour) {
        std::set<int> rows;
        for (int y = 0; y < Rows; ++y) {
            bool all = true;
            for (int x = 0; x < Columns && all; ++x) all = colourAt(x, y) == colour;
            if (all) rows.insert(y);
        }
        return rows;
    }
    static std::set<int> fullColumns(uint8_t colour) {
        std::set<int> columns;
        for (int x = 0; x < Columns; ++x) {
            bool all = true;
            for (int y = 0; y < Rows && all; ++y) all = colourAt(x, y) == colour;
            if (all) columns.insert(x);
        }
        return columns;
    }

    static void grid(double spacing, bool numbers) {
        settings.showLines = true;
        settings.lineSpacing = spacing;
        settings.showLineNumbers = numbers;
        drawGrid();
    }

    // A label as the grid should draw it: colour 15, no background, the 8 x 8 font.
    static void expectedLabel(int x, int y, const std::string& text) {
        ega::egaState.fontSlot = 2;
        ega::egaState.colour = 15;
        ega::egaState.backgroundColour = ega::TransparentBackground;
        ega::egaState.planeMask = 15;
        ega::drawText(static_cast<int16_t>(x), static_cast<int16_t>(y), text);
    }
};

TEST_F(GridTest, ThirtyDegreeLinesOnTheWorldMap) {
    grid(30, false);
    // 90 and -90 fall on rows 0 and 349, -180 and 180 within 16 columns of the sides.
    EXPECT_EQ(fullRows(Line), (std::set<int>{58, 117, 175, 233, 292}));
    // Worked for the first line down: -150 is 30 degrees from the left edge, 30 x 640/360 = 53.3,
    // column 53. Likewise 60N gives 30 x 350/180 = 58.3, row 58.
    EXPECT_EQ(fullColumns(Line),
              (std::set<int>{53, 107, 160, 213, 267, 320, 373, 427, 480, 533, 587}));
}

TEST_F(GridTest, TwentyDegreeLinesSkipTheClampedFirstOne) {
    grid(20, false);
    std::set<int> rows;
    // Steps from 80 to -80 give nine latitudes. The size check makes sure that no two of them
    // share a row, which the set would hide.
    for (int lat = 80; lat >= -80; lat -= 20) rows.insert(latitudeToY(lat));
    EXPECT_EQ(rows.size(), 9u);
    EXPECT_EQ(fullRows(Line), rows);
    EXPECT_EQ(fullColumns(Line).size(), 17u); // -160 to 160
}

TEST_F(GridTest, LinesCrossOnlyOceanAndLand) {
    // Row 100 and column 300 striped through all sixteen colours.
    for (int x = 0; x < Columns; ++x) {
        ega::egaState.colour = static_cast<uint8_t>(x / 8 % 16);
        ega::plotPixel(static_cast<int16_t>(x), 100);
    }
    // This stripe also repaints the crossing at column 300, row 100, with colour 9 (100 / 4 % 16).
    // The colours are recorded after both stripes, so rowBefore holds that 9, which neither line
    // may change.
    for (int y = 0; y < Rows; ++y) {
        ega::egaState.colour = static_cast<uint8_t>(y / 4 % 16);
        ega::plotPixel(300, static_cast<int16_t>(y));
    }
    ega::egaState.planeMask = 15;
    ega::setDrawingState(-1, -1);
    std::vector<uint8_t> rowBefore, columnBefore;
    for (int x = 0; x < Columns; ++x) rowBefore.push_back(colourAt(x, 100));
    for (int y = 0; y < Rows; ++y) columnBefore.push_back(colourAt(300, y));

    gridLineAcross(5, 100, 4); // nothing when x1 > x2
    EXPECT_EQ(colourAt(5, 100), rowBefore[5]);
    gridLineAcross(0, 100, 639);
    gridLineDown(300, 0, 349);
    for (int x = 0; x < Columns; ++x) {
        const uint8_t b = rowBefore[x];
        const uint8_t want = (b == 1 || b == 2) ? Line : b;
        ASSERT_EQ(colourAt(x, 100), want) << "column " << x << " was " << int(b);
    }
    for (int y = 0; y < Rows; ++y) {
        // Both lines pass through this pixel, and the loop over the row has already checked it.
        if (y == 100) continue;
        const uint8_t b = columnBefore[y];
        ASSERT_EQ(colourAt(300, y), (b == 1 || b == 2) ? Line : b) << "row " << y;
    }
}

TEST_F(GridTest, LabelsAtTheirPlaces) {
    grid(30, true);
    // A copy of the planes, since the page is wiped next and drawn again with plain lines and
    // handmade labels. Comparing whole pages also catches a label too many or stray pixels
    // elsewhere.
    Page drawn = adapter::card.planes;

    SetUp();
    grid(30, false);
    const char* latLabels[] = {"60N", "30N", "0N", "30S", "60S"};
    const int latRows[] = {58, 117, 175, 233, 292};
    for (int i = 0; i < 5; ++i) {
        const int width = 8 * static_cast<int>(std::string(latLabels[i]).size());
        expectedLabel(1, latRows[i] - 3, latLabels[i]);
        // The right-hand label ends one pixel short of the last column: "60N" is 24 wide, so it
        // starts at 614 and fills columns 614 to 637.
        expectedLabel(639 - 1 - width, latRows[i] - 3, latLabels[i]);
    }
    const char* lonLabels[] = {"150W", "120W", "90W", "60W",  "30W", "0E",
                               "30E",  "60E",  "90E", "120E", "150E"};
    const int lonColumns[] = {53, 107, 160, 213, 267, 320, 373, 427, 480, 533, 587};
    for (int i = 0; i < 11; ++i) {
        const int length = static_cast<int>(std::string(lonLabels[i]).size());
        // Half a label is 4 pixels per character, and the 2 moves it slightly right of centre:
        // "150W" on column 53 starts at 53 - 16 + 2 = 39.
        expectedLabel(lonColumns[i] - 4 * length + 2, 1, lonLabels[i]);
    }
    EXPECT_TRUE(drawn == adapter::card.planes);
}

// Compares the 8 x 8 cells of a label's place with the label drawn there by hand over the
// same line.
class GridLabelTest : public GridTest {
  protected:
    // Reads the label's cells first, then wipes the page and rebuilds just one line and the label,
    // so it can be used once per drawing. The line's place is worked back from the label's: three
    // rows below its top, or 4 pixels per character less 2 from its left. No other line may pass
    // through the cells, or the two would differ.
    static bool labelMatches(int x, int y, const std::string& text, bool acrossLine) {
        std::vector<uint8_t> drawn;
        const int width = 8 * static_cast<int>(text.size());
        for (int row = y; row < y + 8; ++row)
            for (int column = x; column < x + width; ++column)
                drawn.push_back(colourAt(column, row));
        fillOcean();
        if (acrossLine)
            gridLineAcross(0, static_cast<int16_t>(y + 3), 639);
        else
            gridLineDown(static_cast<int16_t>(x + 4 * static_cast<int>(text.size()) - 2), 0, 349);
        expectedLabel(x, y, text);
        std::vector<uint8_t> expected;
        for (int row = y; row < y + 8; ++row)
            for (int column = x; column < x + width; ++column)
                expected.push_back(colourAt(column, row));
        return drawn == expected;
    }
};

TEST_F(GridLabelTest, HalvesRoundToEven) {
    struct Case {
        double lat;
        const char* label;
    };
    const Case cases[] = {{22.5, "22N"}, {37.5, "38N"}, {-22.5, "22S"}, {7.5, "8N"}, {0, "0N"}};
    for (const Case& c : cases) {
        // A fresh page for each case, because labelMatches overwrites the last one. With lines
        // every 7.5 degrees the first one down is at column 27, clear of a label that ends at
        // column 24 at most.
        SetUp();
        grid(7.5, true);
        EXPECT_TRUE(labelMatches(1, latitudeToY(c.lat) - 3, c.label, true)) << c.lat;
    }
}

TEST_F(GridLabelTest, WindowAcrossTheDateLine) {
    setViewport({60, -10, 120, 250});
    grid(30, true);
    // 210 degrees east is 150 west: the column 90 x 640/130 = 443.1.
    EXPECT_EQ(longitudeToX(210), 443);
    EXPECT_TRUE(labelMatches(443 - 16 + 2, 1, "150W", false));
}

TEST_F(GridTest, NothingWithoutLines) {
    const Page before = adapter::card.planes;
    // Even when it draws nothing, drawGrid has to put the mask back to all four planes.
    ega::egaState.planeMask = 8;
    settings.showLines = false;
    drawGrid();
    EXPECT_TRUE(before == adapter::card.planes);
    EXPECT_EQ(ega::egaState.planeMask, 15);
}

// Bounds from a damaged map file: the line loops still end.
TEST_F(GridTest, FarBoundsEnd) {
    // At this scale every latitude tried falls on the middle row, and a step of one degree
    // does not move a longitude of this size: the loops end at their cap with one line drawn
    // across and none down.
    setViewport({1e300, -1e300, -1e300, 1e300});
    grid(1, true);
    std::set<int> lineRows;
    // A single line pixel is enough to count a row here. fullRows would miss a line that has label
    // strokes over it, and also a stray piece of one.
    for (int y = 0; y < Rows; ++y)
        for (int x = 0; x < Columns; ++x)
            if (colourAt(x, y) == Line) lineRows.insert(y);
    EXPECT_EQ(lineRows, std::set<int>{175});
    EXPECT_TRUE(fullColumns(Line).empty());
}

class SunMarkerTest : public GridTest {
  protected:
    void SetUp() override {
        GridTest::SetUp();
        ega::egaState.planeMask = 8; // as the shading leaves it
        state.sunLatitude = 0;
        state.sunLongitude = 0;
    }
    // Tests the bit worth 8, the one plane the mask lets the marker change: ocean 1 becomes 9 when
    // lit, and a second flip makes it 1 again.
    static bool isLit(int x, int y) { return colourAt(x, y) & 8; }
};

TEST_F(SunMarkerTest, CrossInTwoEllipses) {
    drawSunMarker();
    const int cx = 320, cy = 175;
    // The outer ellipse's quadrant; the points off the axes are lit once.
    const int quadrant[][2] = {{0, 6}, {1, 6}, {2, 6}, {3, 6}, {3, 5}, {4, 5}, {5, 5}, {6, 5},
                               {6, 4}, {7, 4}, {7, 3}, {8, 3}, {8, 2}, {9, 2}, {9, 1}, {9, 0}};
    // The set drops the doubles that mirroring makes on the axes: 14 points give 4 each, while {0,
    // 6} and {9, 0} give 2 each, 60 in all.
    std::set<std::pair<int, int>> outer;
    for (const auto& q : quadrant)
        for (int sx : {-1, 1})
            for (int sy : {-1, 1}) outer.insert({q[0] * sx, q[1] * sy});
    EXPECT_EQ(outer.size(), 60u);
    for (const auto& [dx, dy] : outer) {
        if (dx != 0 && dy != 0) {
            EXPECT_TRUE(isLit(cx + dx, cy + dy)) << dx << "," << dy;
        }
    }
    // Points two figures share flip twice: the centre, the line ends on the outer ellipse
    // and the axis points of the inner one.
    const int shared[][2] = {{0, 0}, {9, 0},  {-9, 0}, {0, 6}, {0, -6},
                             {6, 0}, {-6, 0}, {0, 4},  {0, -4}};
    for (const auto& s : shared) EXPECT_FALSE(isLit(cx + s[0], cy + s[1])) << s[0] << "," << s[1];
    // The gaps are the points flipped twice: 4 and 6 on the upright arm, 6 and 9 on the level one.
    for (int d : {1, 2, 3, 5}) EXPECT_TRUE(isLit(cx, cy + d) && isLit(cx, cy - d)) << d;
    for (int d : {1, 4, 7, 8}) EXPECT_TRUE(isLit(cx + d, cy) && isLit(cx - d, cy)) << d;
    EXPECT_FALSE(isLit(cx + 10, cy) || isLit(cx, cy + 7));
    // The marker leaves XOR switched on, so whatever draws next has to choose its own write
    // function.
    EXPECT_EQ(ega::egaState.writeFunction, ega::XorFunction);
}

TEST_F(SunMarkerTest, XorTwiceRestoresThePage) {
    // A half-lit picture, as after shading.
    for (int y = 150; y < 200; ++y) ega::fillSpan(300, static_cast<int16_t>(y), 639);
    // The filled block takes in the whole marker, columns 311 to 329 and rows 169 to 181.
    const Page before = adapter::card.planes;
    drawSunMarker();
    // Without this check a marker that drew nothing would pass the test too.
    EXPECT_FALSE(before == adapter::card.planes);
    drawSunMarker();
    EXPECT_TRUE(before == adapter::card.planes);
}

TEST_F(SunMarkerTest, AtTheSunInTheWindowAndNotInLightOrDark) {
    state.sunLatitude = 23.44;
    state.sunLongitude = 190; // wraps to -170: column 18, row 129
    drawSunMarker();
    // Both points lie on the arms, away from the ellipses. The centre is dark because the two arms
    // cancel each other there.
    EXPECT_TRUE(isLit(18 + 7, 129) && isLit(18, 129 + 5));
    EXPECT_FALSE(isLit(18, 129));

    for (const uint8_t mode : {LightMode, DarkMode}) {
        SetUp();
        settings.screenMode = mode;
        const Page before = adapter::card.planes;
        drawSunMarker();
        EXPECT_TRUE(before == adapter::card.planes) << int(mode);
    }
}

} // namespace
