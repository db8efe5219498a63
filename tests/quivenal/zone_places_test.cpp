// Place files and time labels with zones that follow the system's time-zone database.
#include <gtest/gtest.h>

#include "quivenal/labels.h"
#include "quivenal/places_fixture.h"
#include "support/dates.h"

using namespace quivenal;

namespace {

class DatabaseZonePlaces : public PlacesFixture {
  protected:
    void SetUp() override {
        PlacesFixture::SetUp();
        settings.showCities = true;
        state.mapAreaBottom = 321;
    }

    // The characters drawn in colour at (x, y) in the font of slot, matched against its glyphs.
    static std::string readCells(int x, int y, int count, int slot, int colour) {
        const int height = ega::FontHeights[slot];
        const uint8_t* font = ega::fontTable(slot);
        std::string text;
        for (int cell = 0; cell < count; ++cell) {
            std::vector<uint8_t> rows(static_cast<std::size_t>(height));
            for (int r = 0; r < height; ++r)
                for (int c = 0; c < 8; ++c)
                    if (pixel(x + 8 * cell + c, y + r) == colour) rows[r] |= 0x80 >> c;
            char found = '?';
            for (int code = 32; code < 127; ++code)
                if (std::equal(rows.begin(), rows.end(), font + code * height)) {
                    found = static_cast<char>(code);
                    break;
                }
            text += found;
        }
        return text;
    }
};

using testsupport::dayNumberAt;

TEST_F(DatabaseZonePlaces, PlaceInADatabaseZoneShowsItsTimeAcrossATransition) {
    ASSERT_TRUE(defineTimeZone("TZ NYC America/New_York"));
    writeFile("qui1.dat", "NYC\n" + lineAt(300, 100, "New York ! *NYC"));
    placeAndLabelPlaces();
    ASSERT_EQ(placeData.placeCount, 1);
    const Place& place = placeData.places[1];
    struct Case {
        DayNumber universalTime;
        const char* label;
    };
    const Case cases[] = {
        {dayNumberAt(2026, 11, 1, 5, 59), "01:59 EDT"}, // a minute before clocks go back
        {dayNumberAt(2026, 11, 1, 6, 0), "01:00 EST"},
        {dayNumberAt(2027, 3, 14, 6, 59), "01:59 EST"}, // the next year's change, with no edit
        {dayNumberAt(2027, 3, 14, 7, 0), "03:00 EDT"},
    };
    for (const auto& c : cases) {
        state.universalTime = c.universalTime;
        drawTimeLabels();
        EXPECT_EQ(readCells(place.timeX, place.labelY, 9, place.font, place.colour), c.label);
    }
}

TEST_F(DatabaseZonePlaces, OffsetLineReplacesADatabaseHomeZone) {
    setenv("TZ", "Asia/Tokyo", 1);
    ASSERT_TRUE(defineTimeZone("TZ LOCAL"));
    unsetenv("TZ");
    writeFile("qui1.dat", "LOCAL\n");
    placeAndLabelPlaces();
    EXPECT_EQ(zoneOffset(zones.homeZone, dayNumberAt(2026, 7, 1, 0)), 9.0 / 24);
    // The next reading finds an offset line: hours, not the database, decide from then on.
    writeFile("qui1.dat", "5 EST\n");
    placeAndLabelPlaces();
    EXPECT_EQ(zoneOffset(zones.homeZone, dayNumberAt(2026, 7, 1, 0)), -5.0 / 24);
    EXPECT_EQ(zoneOffset(zones.pcZone, dayNumberAt(2026, 7, 1, 0)), -5.0 / 24);
    EXPECT_EQ(zoneName(zones.homeZone, dayNumberAt(2026, 7, 1, 0)), "EST");
}

} // namespace
