/*
 * Tests the placing and drawing of place labels by giving markers to placePlace and reading back
 * both the stored label position and the pixels on page 0. Single places go in through placeAt;
 * the time label tests write qui1.dat, run placeAndLabelPlaces and then drawTimeLabels. Placing
 * and drawing share placeData, settings, state and the card, so the tables of placing cases call
 * resetPlaces before each case. Expected pixels are worked out from the font tables and simple
 * geometry, not taken from stored pictures.
 */
#include "quivenal/labels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

#include "quivenal/places_fixture.h"

using namespace quivenal;

namespace {

class Labels : public PlacesFixture {
  protected:
    void SetUp() override {
        PlacesFixture::SetUp();
        // The base class sets up first, so that these values stand over whatever it has put there.
        settings.showCities = true;
        settings.markCities = true;
        // A label's end has to stay above this row: at height 8 a label from row 312 ends at 320
        // and fits, while one from row 313 ends at 321 and does not.
        state.mapAreaBottom = 321;
    }

    // Hands a place with marker (x, y) to the placing, as the reader does.
    bool placeAt(int x, int y, const std::string& name, Place options = {}) {
        // The number is counted only after success, so a refused place leaves placeCount alone and
        // the following call writes over its entry. The options have to be stored before
        // placePlace runs, since it works on that entry and the tests read labelX and labelY from
        // it afterwards.
        const int number = placeData.placeCount + 1;
        placeData.slots[4] = {ega::glyphTextOf(name), latAt(y), lonAt(x)};
        placeData.places[number] = options;
        const bool placed = placePlace(4, number, placeData.places[number]);
        if (placed) placeData.placeCount = number;
        return placed;
    }

    // Height and font have to agree: font 0 goes with 14 rows and font 2 with 8. Any height but 14
    // gets font 2, so call this with 8 or 14.
    static Place withOptions(int firstPosition, int textHeight = 8) {
        Place place;
        place.firstPosition = firstPosition;
        place.textHeight = textHeight;
        place.font = textHeight == 14 ? 0 : 2;
        return place;
    }

    // Every page-0 plane byte, to show that nothing was drawn.
    static std::array<std::vector<uint8_t>, 4> page() {
        // Only the bytes below Page1Offset are taken, so what lies on page 1 plays no part in a
        // comparison.
        std::array<std::vector<uint8_t>, 4> planes;
        for (int p = 0; p < 4; ++p)
            planes[p].assign(adapter::card.planes[p].begin(),
                             adapter::card.planes[p].begin() + adapter::Page1Offset);
        return planes;
    }

    // A pixel's colour is spread over the planes, one bit in each, so a single colour makes a
    // plane all 0xFF or all 0x00: colour 1 sets plane 0 and clears the other three.
    static void fillPage(uint8_t colour) {
        for (int p = 0; p < 4; ++p)
            std::fill(adapter::card.planes[p].begin(),
                      adapter::card.planes[p].begin() + adapter::Page1Offset,
                      (colour >> p) & 1 ? 0xFF : 0x00);
    }

    // Glyphs follow one another in the table with one byte per row, the leftmost pixel in bit 7.
    // In a font 8 high, row 2 of code 65 is byte 65 * 8 + 2 = 522.
    static bool glyphBit(int slot, uint8_t code, int row, int column) {
        const uint8_t* table = ega::fontTable(slot);
        return (table[code * ega::FontHeights[slot] + row] >> (7 - column)) & 1;
    }

    // The colour each pixel of the rectangle should have, against the page.
    static void expectRegion(int x0, int y0, int x1, int y1,
                             const std::function<uint8_t(int, int)>& expected,
                             const std::string& what) {
        // Reporting stops after the fifth difference, so a label in the wrong place does not fill
        // the output with hundreds of failures.
        int wrong = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (pixel(x, y) != expected(x, y) && ++wrong <= 5)
                    ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is "
                                  << int(pixel(x, y)) << ", expected " << int(expected(x, y));
    }

    // The colour of (x, y) inside text drawn at (tx, ty), or `outside` when not in a cell.
    static int textColour(int x, int y, int tx, int ty, std::string_view text, int slot, int colour,
                          int background, int outside) {
        const int h = ega::FontHeights[slot];
        // The ranges are half open: two characters drawn at column 307 cover columns 307 to 322.
        if (y < ty || y >= ty + h || x < tx || x >= tx + 8 * static_cast<int>(text.size()))
            return outside;
        // The cast matters because char may be signed, and byte 0xFC would then point before the
        // start of the font table. For text at 307, column 317 is offset 10, which is character 1,
        // glyph column 2.
        const auto code = static_cast<uint8_t>(text[(x - tx) / 8]);
        return glyphBit(slot, code, y - ty, (x - tx) % 8) ? colour : background;
    }
};

// Position 1 is right, 2 left, 3 below and 4 above, and the search does not return to 1 after 4.
// "Abc" is 24 pixels wide, so for a marker at (300, 100) right starts at 300 + 7 = 307 and left at
// 300 - 7 - 24 = 269. Below and above are centred at 300 - 12 = 288, on rows 100 + 4 = 104 and 100
// - 4 - 8 = 88.
TEST_F(Labels, PositionsTriedFromTheFirstUpToFour) {
    struct Case {
        const char* what;
        int x, y, firstPosition, textHeight;
        std::string name;
        bool placed;
        int labelX, labelY;
    };
    // Touching a limit counts as not fitting. From 608 the right label would end at 615 + 24 = 639
    // and is refused, while from 607 it ends at 638 and passes. With the marker on row 4 the side
    // labels would start on row 0, so the search goes on to below, row 8. For (636, 8) below runs
    // past the right side and above would start on row -4, which leaves nothing.
    const Case cases[] = {
        {"right", 300, 100, 1, 8, "Abc", true, 307, 96},
        {"14-pixel right", 300, 100, 1, 14, "Abc", true, 307, 93},
        {"left", 300, 100, 2, 8, "Abc", true, 269, 96},
        {"below, not right first", 300, 100, 3, 8, "Abc", true, 288, 104},
        {"above", 300, 100, 4, 8, "Abc", true, 288, 88},
        {"marker on row 4 goes below", 300, 4, 1, 8, "Abc", true, 288, 8},
        {"right edge goes left", 620, 100, 1, 8, "Abc", true, 589, 96},
        {"B at the bottom goes above", 300, 315, 3, 8, "Abc", true, 288, 303},
        {"B, touching the map's lower edge", 300, 309, 3, 8, "Abc", true, 288, 297},
        {"B, one row above it", 300, 308, 3, 8, "Abc", true, 288, 312},
        {"right, touching the last column", 608, 100, 1, 8, "Abc", true, 577, 96},
        {"right, one column short of it", 607, 100, 1, 8, "Abc", true, 614, 96},
        {"A at the top is not placed", 300, 10, 4, 8, "Abc", false, 0, 0},
        {"B at the top right is not placed", 636, 8, 3, 8, "Abc", false, 0, 0},
        {"on the left edge", 0, 100, 1, 8, "Abc", false, 0, 0},
        {"on the map's lower edge", 300, 321, 1, 8, "Abc", false, 0, 0},
        {"wider than the map", 300, 100, 1, 8, std::string(80, 'w'), false, 0, 0},
        {"no label", 300, 100, 1, 8, "", false, 0, 0},
    };
    for (const auto& c : cases) {
        resetPlaces();
        const auto before = page();
        EXPECT_EQ(placeAt(c.x, c.y, c.name, withOptions(c.firstPosition, c.textHeight)), c.placed)
            << c.what;
        const Place& place = placeData.places[1];
        if (c.placed) {
            EXPECT_EQ(place.labelX, c.labelX) << c.what;
            EXPECT_EQ(place.labelY, c.labelY) << c.what;
        } else {
            EXPECT_TRUE(page() == before) << c.what << ": drawn though not placed";
        }
        // What this case drew is wiped, so the next one starts from a fresh page.
        adapter::resetCard();
        ega::enterGraphics();
    }
}

TEST_F(Labels, LaterLabelsAvoidEarlierOnes) {
    // Right, then left; below and above touch the first label, so a third is not shown.
    EXPECT_TRUE(placeAt(300, 100, "Abc"));
    EXPECT_TRUE(placeAt(300, 100, "Abc"));
    const auto before = page();
    // The first label covers columns 307 to 330 on rows 96 to 103. Below would cover columns 288
    // to 311 from row 104, and above the same columns down to row 95. Neither leaves a free row
    // between, so both count as overlapping.
    EXPECT_FALSE(placeAt(300, 100, "Abc"));
    EXPECT_TRUE(page() == before);
    EXPECT_EQ(placeData.places[1].labelX, 307);
    EXPECT_EQ(placeData.places[2].labelX, 269);
    EXPECT_EQ(placeData.placeCount, 2);
    // Away from them there is room again.
    EXPECT_TRUE(placeAt(300, 200, "Abc"));
}

// The new label's height stands for both labels. The 14-high label for marker row 119 starts on
// row 112, and the earlier one is taken to end at 100 + 14 = 114, so they meet and the new one
// goes left. The 8-high label for row 116 starts on row 112 too, but now the earlier one is taken
// to end at 108, so right is kept.
TEST_F(Labels, OverlapIsTestedWithTheNewLabelsHeight) {
    struct Case {
        const char* what;
        int firstHeight, firstY, secondHeight, secondY;
        int16_t secondLabelX; // 307 right of the marker, 269 left
    };
    const Case cases[] = {
        // first label on rows 100..107 in every case
        {"8 under 8, one row apart", 8, 104, 8, 113, 307},
        {"8 under 8, touching", 8, 104, 8, 112, 269},
        {"14 under 8, met with height 14", 8, 104, 14, 119, 269},
        {"8 under 14, clear with height 8", 14, 107, 8, 116, 307},
    };
    for (const auto& c : cases) {
        resetPlaces();
        ASSERT_TRUE(placeAt(300, c.firstY, "Abc", withOptions(1, c.firstHeight))) << c.what;
        // The side expected for the second label holds only if the first one starts on row 100, so
        // the test stops here otherwise.
        ASSERT_EQ(placeData.places[1].labelY, 100) << c.what;
        ASSERT_TRUE(placeAt(300, c.secondY, "Abc", withOptions(1, c.secondHeight))) << c.what;
        EXPECT_EQ(placeData.places[2].labelX, c.secondLabelX) << c.what;
    }
}

TEST_F(Labels, WithoutNamesLabelsDoNotPushEachOtherAway) {
    settings.showCities = false;
    // On a page of colour 1 both letters and a cell background would show up. The crosses still
    // come, because markCities stays on.
    fillPage(1);
    EXPECT_TRUE(placeAt(300, 100, "Abc"));
    EXPECT_TRUE(placeAt(300, 100, "Abc"));
    EXPECT_EQ(placeData.places[2].labelX, 307);
    // A place whose label fits nowhere shows no cross.
    EXPECT_FALSE(placeAt(200, 200, std::string(80, 'w')));
    // The cross reaches four columns to either side and three rows up and down. Both places share
    // one marker, so a cross drawn twice has to look like a cross drawn once.
    const auto cross = [](int x, int y) -> uint8_t {
        const bool on = (y == 100 && x >= 296 && x <= 304) || (x == 300 && y >= 97 && y <= 103);
        return on ? 7 : 1;
    };
    expectRegion(280, 80, 340, 120, cross, "crosses only");
    expectRegion(
        190, 190, 210, 210, [](int, int) -> uint8_t { return 1; }, "no cross");
}

TEST_F(Labels, DrawsTheCrossAndATransparentLabel) {
    fillPage(1);
    Place yellow = withOptions(1);
    yellow.colour = 5;
    const std::string name = "A\xfc"; // a byte above 127 draws the font's glyph for it
    ASSERT_TRUE(placeAt(300, 100, name, yellow));
    const auto expected = [&](int x, int y) -> uint8_t {
        const bool cross = (y == 100 && x >= 296 && x <= 304) || (x == 300 && y >= 97 && y <= 103);
        if (cross) return 5;
        // Background 1 is the page's own colour, so cell pixels outside the glyph strokes have to
        // keep what was there.
        return static_cast<uint8_t>(textColour(x, y, 307, 96, name, 2, 5, 1, 1));
    };
    expectRegion(285, 85, 335, 115, expected, "cross and label");
}

TEST_F(Labels, NothingDrawnNearTheScreenEdge) {
    // Placed, as the label fits, but with the marker this close to an edge neither cross
    // nor label is drawn.
    state.mapAreaBottom = 349;
    struct Case {
        int x, y;
        bool drawn;
    };
    // The cross has to stay one pixel clear of the screen's edge, which allows columns 5 to 634
    // and rows 4 to 345. At column 5 its arm ends on column 1; at column 4 it would end on column
    // 0. Rows 345 and 346 count as on the map only because the lower limit was raised, and their
    // labels go above.
    const Case cases[] = {{2, 100, false},  {4, 100, false},   {5, 100, true},
                          {300, 3, false},  {300, 4, true},    {635, 100, false},
                          {634, 100, true}, {300, 346, false}, {300, 345, true}};
    for (const auto& c : cases) {
        resetPlaces();
        adapter::resetCard();
        ega::enterGraphics();
        const auto before = page();
        EXPECT_TRUE(placeAt(c.x, c.y, "Abc")) << c.x << ", " << c.y;
        EXPECT_EQ(page() != before, c.drawn) << c.x << ", " << c.y;
    }
}

TEST_F(Labels, LabelRoomForLocalTimeAndZoneName) {
    // Table entries are used from 1 on; index 0 is shown as GMT and needs no entry, as the last
    // case checks.
    zones.zoneTable[1] = zoneRule("EST", "EST", "EDT", -5, -4, 0, 0);
    zones.zoneCount = 1;
    struct Case {
        int8_t timeMode;
        int zoneIndex;
        int labelLength;
        bool anyTimeLabel;
    };
    // The name takes 3 characters, a time adds 6 and a zone name 4 more, which gives lengths of 3,
    // 9 and 13.
    const Case cases[] = {
        {NoLocalTime, 0, 3, false},      {4, 0, 9, true}, {ZoneTime, 1, 9, true},
        {ZoneTimeWithName, 1, 13, true}, // "Abc", six spaces, " EST"
        {ZoneTimeWithName, 0, 13, true}, // " GMT"
    };
    for (const auto& c : cases) {
        resetPlaces();
        Place place;
        place.timeMode = c.timeMode;
        place.zoneIndex = c.zoneIndex;
        ASSERT_TRUE(placeAt(300, 100, "Abc", place));
        EXPECT_EQ(placeData.places[1].labelLength, c.labelLength) << int(c.timeMode);
        EXPECT_EQ(placeData.anyTimeLabel, c.anyTimeLabel) << int(c.timeMode);
        if (c.anyTimeLabel) {
            // The time starts after the three letters and one space: 307 + 32 = 339.
            EXPECT_EQ(placeData.places[1].timeX, 307 + 4 * 8) << int(c.timeMode);
        }
    }
}

class TimeLabels : public Labels {
  protected:
    // The time label's cells over background 4, the rest of its row band untouched.
    void expectTimeLabel(const Place& place, const std::string& text, const std::string& what) {
        const int slot = place.font;
        // The value -1 marks pixels outside the text. Their expected colour is the pixel itself,
        // so this comparison judges the text cells alone, and the loop at the end looks at the
        // column just past them.
        const auto expected = [&](int x, int y) -> uint8_t {
            const int inLabel =
                textColour(x, y, place.timeX, place.labelY, text, slot, place.colour, 4, -1);
            return inLabel >= 0 ? static_cast<uint8_t>(inLabel) : pixel(x, y);
        };
        expectRegion(place.timeX - 8, place.labelY, place.timeX + 8 * 12,
                     place.labelY + ega::FontHeights[slot] - 1, expected, what);
        // Nothing left of the label's own background past the text.
        const int end = place.timeX + 8 * static_cast<int>(text.size());
        for (int y = place.labelY; y < place.labelY + ega::FontHeights[slot]; ++y)
            EXPECT_NE(pixel(end, y), 4) << what << " row " << y;
    }
};

TEST_F(TimeLabels, HomeTimePlusQuarterHoursRunWithTheClock) {
    // Places are numbered in the order of their lines, so Delhi is 1 and London is 2. The third
    // has no time and only has to be counted.
    writeFile("qui1.dat", "EST\n" + lineAt(300, 100, "Delhi !E+5.5") +
                              lineAt(300, 200, "London !+1") + lineAt(300, 250, "Plain"));
    placeAndLabelPlaces();
    ASSERT_EQ(placeData.placeCount, 3);
    ASSERT_TRUE(placeData.anyTimeLabel);
    // These values let the checks after drawing show that font slot and colour are put back. A
    // plane mask of 8 allows writing to plane 3 alone, so the labels have their full colours only
    // if the drawing sets its own mask.
    ega::egaState.fontSlot = 1;
    ega::egaState.colour = 12;
    ega::egaState.planeMask = 8; // as a display switch leaves it
    // The sun marker leaves XOR behind when no legend follows it.
    ega::setDrawingState(ega::XorFunction, -1);
    // The fraction of a day number is the time of day, with .5 for noon. The extra seconds keep
    // the wanted minute clear of rounding: noon plus 5.5 hours is 17:30:20, shown as 17:30.
    state.homeTime = 16037.5 + 20.0 / 86400; // 88/11/27 12:00:20
    drawTimeLabels();
    expectTimeLabel(placeData.places[1], "17:30", "+5.5 at 12:00");
    expectTimeLabel(placeData.places[2], "13:00", "+1 at 12:00");
    EXPECT_EQ(ega::egaState.fontSlot, 1);
    EXPECT_EQ(ega::egaState.colour, 12);
    // The next time covers the previous one.
    state.homeTime += 47.0 / 1440; // 12:47:20
    // No label is placed again in between, so the new digits have to replace the old ones in the
    // same cells. 12:47:20 plus 5.5 hours is 18:17:20.
    drawTimeLabels();
    expectTimeLabel(placeData.places[1], "18:17", "+5.5 at 12:47");
    expectTimeLabel(placeData.places[2], "13:47", "+1 at 12:47");
}

TEST_F(TimeLabels, ZoneTimesFollowTheDaylightPeriod) {
    // Daylight time from 3 April 1988 07:00 to 30 October 1988 06:00 universal time.
    defineZone("ZONE EST EST -5 EDT -4 88/4/3/7 88/10/30/6");
    // The star asks for the zone's name after the time, so one moment is checked both with and
    // without the name.
    writeFile("qui1.dat",
              "EST\n" + lineAt(300, 100, "Boston ! *EST") + lineAt(300, 200, "Lima ! EST"));
    placeAndLabelPlaces();
    ASSERT_EQ(placeData.placeCount, 2);
    EXPECT_EQ(placeData.places[1].labelLength, 6 + 6 + 4); // "Boston", the time, " EST"
    const auto at = [](uint16_t month, uint16_t day, uint16_t hour, uint16_t minute) {
        DateParts parts;
        parts.year = 1988;
        parts.month = month;
        parts.day = day;
        parts.hour = hour;
        parts.minute = minute;
        // Half a minute keeps the day fraction away from the minute's edge, so the 07:00 case lies
        // just inside the daylight period.
        parts.second = 30;
        return dayNumberOf(parts);
    };
    struct Case {
        DayNumber universalTime;
        const char* withName;
        const char* withoutName;
    };
    // The offset is -5 outside the period and -4 within it. In April 06:59 gives 01:59 and 07:00
    // gives 03:00, so the hour from 2 is skipped. In October 05:59 gives 01:59 EDT and 06:01 gives
    // 01:01 EST, so the hour from 1 comes twice.
    const Case cases[] = {
        {at(4, 3, 6, 59), "01:59 EST", "01:59"},  {at(4, 3, 7, 0), "03:00 EDT", "03:00"},
        {at(7, 1, 16, 28), "12:28 EDT", "12:28"}, {at(10, 30, 5, 59), "01:59 EDT", "01:59"},
        {at(10, 30, 6, 1), "01:01 EST", "01:01"}, {at(12, 1, 17, 28), "12:28 EST", "12:28"},
    };
    for (const auto& c : cases) {
        state.universalTime = c.universalTime;
        state.homeTime = 0; // not used by zone times
        drawTimeLabels();
        expectTimeLabel(placeData.places[1], c.withName, c.withName);
        expectTimeLabel(placeData.places[2], c.withoutName, c.withoutName);
    }
}

TEST_F(TimeLabels, NotDrawnWithoutNames) {
    writeFile("qui1.dat", "EST\n" + lineAt(300, 100, "Delhi !+5.5"));
    placeAndLabelPlaces();
    // Names are on while the place is put down, so a time label exists and only this setting,
    // looked at again when drawing, can hold it back.
    settings.showCities = false;
    const auto before = page();
    drawTimeLabels();
    EXPECT_TRUE(page() == before);
}

} // namespace
