#include "ega/draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "ega/ega.h"
#include "ega_fixture.h"

namespace {

using adapter::card;
using egatest::GraphicsTest;
using egatest::litPixels;
using egatest::pixelAt;
using egatest::Point;
using egatest::setPixelDirect;
using namespace ega;

std::set<Point> pointsOf(std::initializer_list<Point> points) {
    return {points};
}

TEST_F(GraphicsTest, LinesSetTheSamePixelsFromEitherEnd) {
    struct Case {
        int x1, y1, x2, y2;
        std::set<Point> expected;
    };
    const Case cases[] = {
        {0, 0, 4, 1, pointsOf({{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}})},
        {0, 0, 1, 4, pointsOf({{0, 0}, {0, 1}, {0, 2}, {1, 3}, {1, 4}})},
        {0, 0, 5, 2, pointsOf({{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}})},
        {10, 4, 14, 0, pointsOf({{10, 4}, {11, 3}, {12, 2}, {13, 1}, {14, 0}})},
        {7, 7, 7, 7, pointsOf({{7, 7}})},
        {-10, 5, 10, 5,
         [] {
             std::set<Point> row;
             for (int x = 0; x <= 10; ++x) row.insert({x, 5});
             return row;
         }()},
        {635, 345, 645, 355,
         pointsOf({{635, 345}, {636, 346}, {637, 347}, {638, 348}, {639, 349}})},
    };
    for (const auto& c : cases) {
        for (bool reversed : {false, true}) {
            adapter::resetCard();
            enterGraphics();
            if (reversed)
                drawLine(c.x2, c.y2, c.x1, c.y1);
            else
                drawLine(c.x1, c.y1, c.x2, c.y2);
            EXPECT_EQ(litPixels(), c.expected)
                << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2 << " reversed " << reversed;
        }
    }
}

// Whatever way a line or a span draws its pixels, the card ends as plotting them one at a
// time leaves it: planes, latches, registers and the count of writes.
TEST_F(GraphicsTest, LinesAndSpansEndTheCardAsTheirPixelsPlottedOneByOne) {
    struct Case {
        int x1, y1, x2, y2; // y1 == y2 and x1 <= x2 + 20: a span
        uint8_t function, colour, planeMask;
    };
    const Case cases[] = {
        {5, 10, 5, 20, XorFunction, 15, 8},          // down a column
        {639, 300, 639, 10, AndFunction, 6, 15},     // up a column
        {300, -40, 300, 400, OrFunction, 9, 5},      // a column cut at both ends
        {-1, 0, -1, 10, XorFunction, 15, 15},        // columns off the screen
        {640, 0, 640, 10, XorFunction, 15, 15},      //
        {7, 7, 7, 7, ReplaceFunction, 12, 15},       // a point
        {3, 5, 40, 90, XorFunction, 10, 15},         // steep, and flat: pixel by pixel
        {-30, 100, 700, 120, ReplaceFunction, 3, 7}, //
        {3, 40, 600, 40, XorFunction, 11, 15},       // spans: bytes at both ends and between
        {9, 41, 17, 41, OrFunction, 5, 8},           // short: pixel by pixel
        {16, 42, 31, 42, ReplaceFunction, 0, 15},    // two whole bytes
        {-5, 43, 7, 43, AndFunction, 2, 12},         //
    };
    static decltype(card) expected;
    for (const Case& c : cases) {
        adapter::resetCard();
        egatest::scribble();
        egaState.planeMask = c.planeMask;
        setDrawingState(c.function, c.colour);
        const auto start = card;
        const bool isSpan = c.y1 == c.y2 && c.x1 <= c.x2 + 20;
        const auto draw = [&c, isSpan] {
            if (isSpan)
                fillSpan(static_cast<int16_t>(c.x1), static_cast<int16_t>(c.y1),
                         static_cast<int16_t>(c.x2));
            else
                drawLine(static_cast<int16_t>(c.x1), static_cast<int16_t>(c.y1),
                         static_cast<int16_t>(c.x2), static_cast<int16_t>(c.y2));
        };
        draw();
        expected = card;
        // The same pixels, found in the lines drawn on a clear page, plotted one at a time.
        card = start;
        std::vector<Point> pixels;
        for (const auto& [x, y] : [&] {
                 adapter::resetCard();
                 setDrawingState(XorFunction, 15);
                 draw();
                 return litPixels();
             }())
            pixels.push_back({x, y});
        card = start;
        // Lines run from the end with the smaller major coordinate, spans left to right.
        const bool isSteep = std::abs(c.y2 - c.y1) > std::abs(c.x2 - c.x1);
        std::sort(pixels.begin(), pixels.end(), [isSteep](const Point& a, const Point& b) {
            return isSteep ? a.second < b.second : a < b;
        });
        for (const auto& [x, y] : pixels)
            plotPixelPreset(static_cast<int16_t>(x), static_cast<int16_t>(y));
        const auto registers = [](const decltype(card)& k) {
            return std::tuple(k.graphics.index, k.graphics.bitMask, k.graphics.setReset,
                              k.graphics.dataRotate, k.sequencer.mapMask, k.latches);
        };
        const auto where = ::testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << ","
                                                << c.y2 << " function " << int(c.function);
        EXPECT_TRUE(card.planes == expected.planes) << where;
        // A span of whole bytes leaves the registers as its byte writes do.
        if (!pixels.empty() && (!isSpan || pixels.size() <= 16)) {
            EXPECT_EQ(registers(card), registers(expected)) << where;
            EXPECT_EQ(card.frameSerial, expected.frameSerial) << where;
        }
    }
}

TEST_F(GraphicsTest, EllipseOutlineIsFourConnectedAndPlotsEachPixelOnce) {
    // With XOR, a pixel plotted twice would vanish.
    setDrawingState(XorFunction, 15);
    drawEllipse(100, 100, 9, 6);
    const std::vector<Point> quadrant = {{0, 6}, {1, 6}, {2, 6}, {3, 6}, {3, 5}, {4, 5},
                                         {5, 5}, {6, 5}, {6, 4}, {7, 4}, {7, 3}, {8, 3},
                                         {8, 2}, {9, 2}, {9, 1}, {9, 0}};
    std::set<Point> expected;
    for (const auto& [dx, dy] : quadrant)
        for (int sx : {-1, 1})
            for (int sy : {-1, 1}) expected.insert({100 + sx * dx, 100 + sy * dy});
    EXPECT_EQ(expected.size(), 60u);
    EXPECT_EQ(litPixels(), expected);
}

TEST_F(GraphicsTest, DegenerateEllipsesAreLinesOrAPoint) {
    struct Case {
        int rx, ry;
        std::size_t count;
        Point corner; // the pixel farthest right and down
    };
    const Case cases[] = {
        {0, 5, 11, {50, 55}},
        {7, 0, 15, {57, 50}},
        {0, 0, 1, {50, 50}},
        {1, 1, 3, {50, 51}}, // ties step down: the unit circle is a vertical bar
    };
    for (const auto& c : cases) {
        adapter::resetCard();
        enterGraphics();
        setDrawingState(XorFunction, 15);
        drawEllipse(50, 50, c.rx, c.ry);
        const auto lit = litPixels();
        EXPECT_EQ(lit.size(), c.count) << c.rx << "," << c.ry;
        EXPECT_TRUE(lit.count(c.corner)) << c.rx << "," << c.ry;
    }
}

TEST_F(GraphicsTest, EllipseOffTheScreenIsClipped) {
    drawEllipse(0, 0, 30000, 20); // large radii: no overflow, only on-screen points
    const auto lit = litPixels();
    for (const auto& [x, y] : lit) EXPECT_LE(y, 20) << x;
    // A circle whose every point lies far off the screen: coordinates past the 16-bit range
    // must not wrap round onto it.
    drawEllipse(-32000, 32000, 32767, 32767);
    EXPECT_EQ(litPixels(), lit);
}

TEST_F(GraphicsTest, FillSpanCoversItsColumnsClampedToTheRow) {
    struct Case {
        int x1, y, x2;
        int first, last; // columns lit; first > last: none
    };
    const Case cases[] = {
        {100, 20, 115, 100, 115}, // 16 pixels: single plots
        {100, 20, 116, 100, 116}, // 17: byte path, masks F0h, FFh, F8h
        {116, 20, 100, 100, 116}, // ends swapped
        {-50, 20, 20, 0, 20},     //
        {700, 20, 800, 639, 639}, // both clamped to the last column
        {0, 349, 639, 0, 639},    //
        {8, 0, 31, 8, 31},        // byte-aligned ends
        {3, -1, 600, 1, 0},       // rows off the screen draw nothing
        {3, 350, 600, 1, 0},      //
    };
    for (const auto& c : cases) {
        adapter::resetCard();
        enterGraphics();
        fillSpan(c.x1, c.y, c.x2);
        std::set<Point> expected;
        for (int x = c.first; x <= c.last; ++x) expected.insert({x, c.y});
        EXPECT_EQ(litPixels(), expected) << c.x1 << "," << c.y << "," << c.x2;
    }
}

TEST_F(GraphicsTest, FillSpanPatternLightsThePatternsColumnsClippedToTheRow) {
    struct Case {
        int x1, y, x2;
        uint8_t pattern;
        int first, last; // the span after clipping; first > last: none
    };
    const Case cases[] = {
        {3, 20, 4, 0xAA, 3, 4},         // inside one byte
        {5, 20, 30, 0x55, 5, 30},       // partial bytes at both ends
        {-9, 20, 9, 0xFF, 0, 9},        // clipped on the left
        {630, 20, 700, 0xAA, 630, 639}, // and on the right
        {700, 20, 800, 0xAA, 1, 0},     // wholly off the screen
        {9, 20, 5, 0xAA, 1, 0},         // ends reversed: nothing
        {3, 350, 600, 0xFF, 1, 0},      // row off the screen
    };
    for (const auto& c : cases) {
        adapter::resetCard();
        enterGraphics();
        fillSpanPattern(static_cast<int16_t>(c.x1), static_cast<int16_t>(c.y),
                        static_cast<int16_t>(c.x2), c.pattern);
        std::set<Point> expected;
        for (int x = c.first; x <= c.last; ++x)
            if (c.pattern & (0x80 >> (x % 8))) expected.insert({x, c.y});
        EXPECT_EQ(litPixels(), expected) << c.x1 << "," << c.y << "," << c.x2;
        EXPECT_EQ(card.graphics.bitMask, 0xFF);
    }
}

TEST_F(GraphicsTest, FillSpanByteRunLeavesBitMaskOpen) {
    fillSpan(100, 3, 116);
    EXPECT_EQ(card.graphics.bitMask, 0xFF);
}

TEST_F(GraphicsTest, XorTwiceRestoresThePage) {
    egatest::scribble();
    const auto before = card.planes;
    setDrawingState(XorFunction, 11);
    for (int pass = 0; pass < 2; ++pass) {
        fillSpan(3, 40, 600);
        fillSpan(5, 41, 9);
        drawLine(-20, -7, 700, 300);
        drawLine(10, 10, 12, 200);
        drawEllipse(320, 175, 100, 60);
    }
    EXPECT_TRUE(card.planes == before);
}

TEST_F(GraphicsTest, DrawingUsesColourFunctionAndPlaneMask) {
    struct Case {
        uint8_t before, colour, function, planeMask, after;
    };
    const Case cases[] = {
        {1, 4, ReplaceFunction, 15, 4}, {1, 4, OrFunction, 15, 5},
        {7, 12, AndFunction, 15, 4},    {5, 3, XorFunction, 15, 6},
        {0, 15, ReplaceFunction, 8, 8}, {15, 0, ReplaceFunction, 6, 9},
    };
    for (const auto& c : cases) {
        setPixelDirect(30, 30, c.before);
        setPixelDirect(31, 30, c.before);
        setPixelDirect(32, 30, c.before);
        egaState.planeMask = c.planeMask;
        setDrawingState(c.function, c.colour);
        plotPixelPreset(30, 30);
        plotPixel(31, 30);
        fillSpan(32, 30, 32);
        for (int x = 30; x <= 32; ++x)
            EXPECT_EQ(pixelAt(x, 30), c.after) << int(c.before) << " with " << int(c.colour);
        EXPECT_EQ(pixelAt(29, 30), 0);
        EXPECT_EQ(pixelAt(33, 30), 0);
    }
}

TEST_F(GraphicsTest, PlotPixelProgramsItsStateButNotTheMapMask) {
    egaState.colour = 6;
    egaState.writeFunction = OrFunction;
    ega::setSequencer(adapter::MapMaskIndex, 0x03);
    plotPixel(9, 9);
    EXPECT_EQ(pixelAt(9, 9), 2); // colour 6 on planes 0 and 1 only
    EXPECT_EQ(card.graphics.dataRotate, OrFunction);
    EXPECT_EQ(card.graphics.setReset, 6);
    EXPECT_EQ(card.graphics.bitMask, 0x40);
}

TEST_F(GraphicsTest, PlotsOffTheScreenAreSkipped) {
    egatest::scribble();
    const auto before = card.planes;
    const Point points[] = {{-1, 0}, {640, 0}, {0, 350}, {0, -1}, {-32768, -32768}, {32767, 5}};
    for (const auto& [x, y] : points) {
        plotPixel(x, y);
        plotPixelPreset(x, y);
    }
    EXPECT_TRUE(card.planes == before);
}

TEST_F(GraphicsTest, ReadPixelAndIsPixelColour) {
    setPixelDirect(77, 88, 9);
    setPixelDirect(78, 88, 6);
    EXPECT_EQ(readPixel(77, 88), 9);
    EXPECT_EQ(readPixel(78, 88), 6);
    EXPECT_EQ(card.graphics.readMapSelect, 3);
    EXPECT_TRUE(isPixelColour(77, 88, 9));
    EXPECT_FALSE(isPixelColour(77, 88, 1));
    EXPECT_TRUE(isPixelColour(78, 88, 6));
    EXPECT_EQ(card.graphics.mode, 0x08);
    // Read mode 1 left in force does not disturb the next pixel written.
    plotPixel(79, 88);
    EXPECT_EQ(pixelAt(79, 88), 15);
    setPages(0, 1);
    setPixelDirect(77, 88, 5, adapter::Page1Offset);
    EXPECT_EQ(readPixel(77, 88), 5);
}

} // namespace
