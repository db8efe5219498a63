/*
 * Tests the loading of a numbered map by writing map files into a scratch directory, calling
 * loadMap and reading back what reached the card, palette, viewport and load state. The picture
 * comes from planesOf and the header from headerOf; writeMapFile encodes them, and load sets the
 * number and starts the loading. SetUp resets the global state these modules share, and tests that
 * need a fresh start midway call it again. Frame and title are judged against a reference made
 * with plain drawing calls.
 */
#include "quivenal/maploader.h"

#include <gtest/gtest.h>

#include <functional>

#include "ega/draw.h"
#include "ega/ega.h"
#include "ega/text.h"
#include "host/testing/testinput.h"
#include "pc/adapter.h"
#include "quivenal/display.h"
#include "quivenal/grid.h"
#include "quivenal/map_fixture.h"
#include "quivenal/palette.h"
#include "quivenal/shading.h"
#include "quivenal/state.h"
#include "quivenal/viewport.h"

namespace {

using namespace mapfixture;
using namespace quivenal;
using Page = std::array<std::array<uint8_t, adapter::PlaneBytes>, adapter::PlaneCount>;
constexpr int Columns = 640;
// A row takes 640 / 8 = 80 bytes in a plane, so 350 rows make the 28,000 bytes that the tests
// compare as the visible part of a plane.
constexpr int Rows = 350;

// The four planes of a picture given pixel by pixel.
std::vector<Bytes> planesOf(const std::function<uint8_t(int x, int y)>& colour) {
    std::vector<Bytes> planes(4, Bytes(mapfile::DecodedPlaneBytes, 0));
    // The leftmost pixel of a byte is its top bit. Colour 5 at (10, 2) sets bit 0x80 >> 2 = 0x20
    // of byte 2 * 80 + 1 = 161 in planes 0 and 2.
    for (int y = 0; y < Rows; ++y)
        for (int x = 0; x < Columns; ++x)
            for (int p = 0; p < 4; ++p)
                if (colour(x, y) >> p & 1) planes[p][y * 80 + x / 8] |= 0x80 >> (x % 8);
    return planes;
}

// Bands of the older convention's colours, and two that must not change.
uint8_t oldConvention(int x, int) {
    const uint8_t colours[] = {6, 4, 2, 14, 12, 1};
    // A width of 107 keeps the index in range: 639 / 107 is 5, the last entry, while 106 would
    // give 6.
    return colours[x / 107];
}

mapfile::MapHeader headerOf(const char* marker, const char* north = "60", const char* south = "-30",
                            const char* west = "-20", const char* east = "100") {
    // Fields are set by number, 1 to 4 for the bounds and 12 for the marker. A null marker leaves
    // field 12 as a new header has it, which makes a map without a marker.
    mapfile::MapHeader header;
    mapfile::setHeaderField(header, 1, north);
    mapfile::setHeaderField(header, 2, south);
    mapfile::setHeaderField(header, 3, west);
    mapfile::setHeaderField(header, 4, east);
    if (marker) mapfile::setHeaderField(header, 12, marker);
    return header;
}

class MapLoaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testinput::reset();
        adapter::resetCard();
        ega::resetEga();
        ega::resetFonts();
        ega::setDefaults();
        resetSharedState();
        resetPalettes();
        resetDisplaySwitch();
        resetLoadState();
        resetViewport();
        buildAngleTables();
        // Start-up's switches: both page addresses known, page 0 drawn and shown.
        ega::enterGraphics();
        // Display 3 is switched to only to learn page 1's drawing address. Display 1 has to come
        // last, since it leaves page 0 as the page that is drawn and shown.
        switchDisplay(3);
        state.page1Address = ega::egaState.drawAddress;
        switchDisplay(1);
        state.page0Address = ega::egaState.drawAddress;
    }

    static uint8_t colourAt(int x, int y, uint16_t page = 0) {
        return adapter::peekPixel(page, x, y);
    }

    // The reference for a title: colour 15 in all four planes, on row 1, with the map left visible
    // between the letters. It sets the drawing state itself, so it does not depend on what the
    // loading left behind.
    static void drawTitleByHand(int x, const char* text) {
        ega::egaState.colour = 15;
        ega::egaState.planeMask = 15;
        ega::egaState.backgroundColour = ega::TransparentBackground;
        ega::drawText(static_cast<int16_t>(x), 1, text);
    }

    static void load(int number) {
        // The loading may change this number, to 0 when no file is found, so tests read it again
        // afterwards.
        settings.mapNumber = static_cast<int16_t>(number);
        loadMap();
    }

    // Made with the fixture object and not in SetUp, so files written earlier in a test can still
    // be loaded after SetUp is called again.
    ScratchDir dir;
};

// The frame is the four edge lines, drawn in the drawing state in force, over whatever the page
// holds: under every write function and a plane mask of part of the planes too.
TEST_F(MapLoaderTest, FrameSetsTheFourEdgeLinesInTheDrawingState) {
    struct Case {
        uint8_t function, colour, planeMask;
    };
    // XOR, AND and OR give results that depend on what is already on the page. Masks 8 and 3 shut
    // out some planes: colour 12 under mask 8 can change plane 3 alone.
    const Case cases[] = {{ega::ReplaceFunction, 15, 15}, {ega::XorFunction, 9, 15},
                          {ega::AndFunction, 6, 15},      {ega::OrFunction, 5, 15},
                          {ega::ReplaceFunction, 12, 8},  {ega::XorFunction, 15, 3}};
    // These are copies of the card's whole memory, and static keeps them off the stack.
    static Page start, expected;
    for (const Case& c : cases) {
        // A simple generator seeded with the colour fills the planes with mixed bytes that are the
        // same on each run, so a failure can be repeated.
        uint32_t seed = c.colour;
        for (auto& plane : adapter::card.planes)
            for (auto& byte : plane)
                byte = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
        ega::egaState.planeMask = c.planeMask;
        ega::setDrawingState(c.function, c.colour);
        start = adapter::card.planes;
        const int16_t maxX = ega::egaState.maxX, maxY = ega::egaState.maxY;
        // Each corner is an end point of two lines, which matters under XOR, where a pixel written
        // twice comes back to its old colour. The reference is therefore four full lines, and
        // drawFrame has to treat the corners in the same way.
        ega::drawLine(0, 0, maxX, 0);
        ega::drawLine(0, 0, 0, maxY);
        ega::drawLine(0, maxY, maxX, maxY);
        ega::drawLine(maxX, 0, maxX, maxY);
        expected = adapter::card.planes;
        // Latches and bit mask carry over into later drawing, so the frame has to leave them as
        // the four lines do, besides setting the same pixels.
        const auto latches = adapter::card.latches;
        const uint8_t bitMask = adapter::card.graphics.bitMask;
        // The frame has to start from the same bytes as the lines did, or the results under XOR,
        // AND and OR could not be compared.
        adapter::card.planes = start;
        drawFrame();
        EXPECT_TRUE(adapter::card.planes == expected) << "function " << int(c.function);
        EXPECT_EQ(adapter::card.latches, latches) << "function " << int(c.function);
        EXPECT_EQ(adapter::card.graphics.bitMask, bitMask) << "function " << int(c.function);
    }
}

TEST_F(MapLoaderTest, NoFileGivesTheOceanAndMapZero) {
    load(5);
    EXPECT_EQ(settings.mapNumber, 0);
    EXPECT_FALSE(loadState.firstLoad);
    EXPECT_EQ(viewport.bounds.north, 90);
    EXPECT_EQ(viewport.bounds.west, -180);
    EXPECT_EQ(viewport.bounds.east, 180);
    // The outermost pixels belong to the frame and are left out. ASSERT stops at the first wrong
    // pixel instead of reporting over 200,000 of them.
    for (int y = 1; y < Rows - 1; ++y)
        for (int x = 1; x < Columns - 1; ++x) ASSERT_EQ(colourAt(x, y), 1) << x << "," << y;
    EXPECT_EQ(colourAt(0, 100), 15); // the frame
    EXPECT_EQ(colourAt(300, 349), 15);

    // After a map, a missing one keeps the last map's bounds.
    writeMapFile("Map2.EGA", planesOf([](int, int) { return 2; }), headerOf("!1"));
    load(2);
    EXPECT_EQ(viewport.bounds.east, 100);
    // The east bound of 100 comes from map 2's header, not from the 180 seen at the start, while
    // colour 1 in place of 2 shows that the picture itself was replaced.
    load(0);
    EXPECT_EQ(settings.mapNumber, 0);
    EXPECT_EQ(viewport.bounds.east, 100);
    EXPECT_EQ(colourAt(200, 200), 1);
}

TEST_F(MapLoaderTest, OlderConventionIsRecoloured) {
    mapfile::MapHeader longLength = headerOf("!1");
    // This puts 200 in the length byte of the marker field, far more than the field can hold, and
    // such a marker has to count as the older kind.
    longLength.bytes[96] = 200;
    struct Case {
        const char* name;
        mapfile::MapHeader header;
        bool recoloured;
    };
    const Case cases[] = {{"!0", headerOf("!0"), true},
                          {"no marker", headerOf(nullptr), true},
                          {"one character", headerOf("!"), true},
                          {"length byte 200", longLength, true},
                          {"!1", headerOf("!1"), false}};
    for (const Case& c : cases) {
        SetUp();
        writeMapFile("Map1.EGA", planesOf(oldConvention), c.header);
        load(1);
        // Recolouring turns 6 into 3 and 4 into 0; colours 2, 14, 12 and 1 stay the same under
        // either convention.
        const uint8_t expected[] = {
            uint8_t(c.recoloured ? 3 : 6), uint8_t(c.recoloured ? 0 : 4), 2, 14, 12, 1};
        // The sample lies near the middle of each band, from column 50 for the first to 585 for
        // the last, well away from band edges and the frame.
        for (int band = 0; band < 6; ++band)
            EXPECT_EQ(colourAt(band * 107 + 50, 100), expected[band]) << c.name << " band " << band;
    }
}

TEST_F(MapLoaderTest, BoundsFromTheHeader) {
    writeMapFile("Map7.EGA", planesOf([](int, int) { return 2; }),
                 headerOf("!1", "abc", "-30", "120", "250"));
    load(7);
    EXPECT_EQ(settings.mapNumber, 7);
    EXPECT_EQ(viewport.bounds.north, 0); // not a number
    EXPECT_EQ(viewport.bounds.south, -30);
    EXPECT_EQ(viewport.lonLow, 120);
    // The upper limit is a full turn above the lower one, 120 + 360 = 480, and not the 250 given
    // in the header.
    EXPECT_EQ(viewport.lonHigh, 480);

    // West is no number and reads as 0, the same as east, so the longitude range has no width.
    writeMapFile("Map8.EGA", planesOf([](int, int) { return 2; }),
                 headerOf("!1", "10", "-10", "x", "0"));
    try {
        load(8);
        ADD_FAILURE() << "no error for an empty longitude range";
    } catch (const dos::RunError& error) {
        // A map that encloses no area is a damaged map, not a division by zero.
        EXPECT_EQ(error.dosCode, 100);
    }
}

TEST_F(MapLoaderTest, ShortFileIsDiskReadError) {
    Bytes file(4 * 128, 0);
    file[2] = 0xE0; // blockLength 224: two records, of which one is missing at the end
    // The file is cut at 385 bytes, three whole records and a single byte of the fourth, so the
    // reader meets a record that is only partly there.
    writeFile("Map1.EGA", Bytes(file.begin(), file.begin() + 128 * 3 + 1));
    try {
        load(1);
        ADD_FAILURE() << "no error for a short file";
    } catch (const dos::RunError& error) {
        // The same code as for a map without area, so a caller sees both kinds of damage as one
        // error.
        EXPECT_EQ(error.dosCode, 100);
    }
}

TEST_F(MapLoaderTest, MarkerKindsChooseThePaletteAndFrame) {
    struct Case {
        const char* marker;
        bool standard, frame, own;
    };
    // In these cases an N in second place marks a map with its own colours. With it, a first
    // character of ! also turns the frame off, and an X in third place keeps the current palette
    // where the standard one would be set.
    const Case cases[] = {{"!N", true, false, true},
                          {"AN", true, true, true},
                          {"!NX", false, false, true},
                          {"!1", false, true, false}};
    for (const Case& c : cases) {
        SetUp();
        // One changed entry lets the checks tell the palette in force before the load from the
        // standard one.
        palette[1] = 0x2A;
        const PaletteTable before = palette;
        writeMapFile("Map1.EGA", planesOf([](int, int) { return 10; }), headerOf(c.marker));
        load(1);
        const PaletteTable& expected = c.standard ? standardPalette : before;
        EXPECT_EQ(palette, expected) << c.marker;
        // The table and the card's registers have to agree, since the registers decide what is
        // seen.
        EXPECT_TRUE(
            std::equal(expected.begin(), expected.end(), adapter::card.paletteRegisters.begin()))
            << c.marker;
        EXPECT_EQ(loadState.frameOn, c.frame) << c.marker;
        EXPECT_EQ(displaySwitch.ownColoursMap, c.own) << c.marker;
        // Column 0 shows the frame's 15 or, without a frame, the map's own 10; the middle of the
        // screen is 10 either way.
        EXPECT_EQ(colourAt(0, 175), c.frame ? 15 : 10) << c.marker;
        EXPECT_EQ(colourAt(320, 175), 10) << c.marker;
    }
}

// The palette may be saved only on going from an ordinary map to one with its own colours. If the
// second such map saved again, it would keep the colours set by the first, and map 3 would get
// those back instead of the earlier palette.
TEST_F(MapLoaderTest, PaletteComesBackAfterOwnColourMaps) {
    palette[2] = 0x15;
    const PaletteTable before = palette;
    writeMapFile("Map1.EGA", planesOf([](int, int) { return 9; }), headerOf("!N"));
    writeMapFile("Map2.EGA", planesOf([](int, int) { return 9; }), headerOf("AN"));
    writeMapFile("Map3.EGA", planesOf([](int, int) { return 2; }), headerOf("!1"));
    load(1);
    load(2); // a second such map keeps the palette saved before the first
    EXPECT_EQ(loadState.savedPalette, before);
    load(3);
    EXPECT_EQ(palette, before);
    EXPECT_TRUE(loadState.frameOn);
    EXPECT_FALSE(displaySwitch.ownColoursMap);
}

TEST_F(MapLoaderTest, TitleEndsNearTheTopRightCorner) {
    mapfile::MapHeader header = headerOf("!1");
    // The name lies in two fields, 13 and 14, which are joined without a space after the map
    // number and one blank.
    mapfile::setHeaderField(header, 13, "ABCDEFG");
    mapfile::setHeaderField(header, 14, "HIJKLM");
    writeMapFile("Map3.EGA", planesOf([](int, int) { return 2; }), header);
    settings.showMapName = true;
    load(3);
    const Page titled = adapter::card.planes;

    // The same map without a title, then "3 ABCDEFGHIJKLM" (15 characters) drawn by hand.
    SetUp();
    load(3);
    // Fifteen characters take 120 pixels, so the title starts at 639 - 120 - 2 = 517 and its last
    // cell ends at column 636. Comparing all the card's memory also finds marks left anywhere
    // else.
    drawTitleByHand(639 - 8 * 15 - 2, "3 ABCDEFGHIJKLM");
    EXPECT_TRUE(titled == adapter::card.planes);

    // A piece with a damaged length: the number alone.
    header.bytes[112] = 9;
    // One piece is still intact but must not be shown alone. The title is then a single character,
    // starting at 639 - 8 - 2 = 629.
    writeMapFile("Map3.EGA", planesOf([](int, int) { return 2; }), header);
    SetUp();
    load(3);
    drawTitleByHand(639 - 8 - 2, "3");
    const Page numberOnly = adapter::card.planes;
    SetUp();
    settings.showMapName = true;
    load(3);
    EXPECT_TRUE(numberOnly == adapter::card.planes);
}

TEST_F(MapLoaderTest, HiddenChangesKeepTheOldPictureOnView) {
    writeMapFile("Map1.EGA", planesOf([](int, int) { return 2; }), headerOf("!1"));
    writeMapFile("Map2.EGA", planesOf([](int, int) { return 5; }), headerOf("!1"));
    load(1);
    const auto registers = adapter::card.paletteRegisters;
    // Map 1 was loaded with changes visible, so its picture is on page 0. It has to be on page 1,
    // and that page on view, by the time map 2 is drawn over page 0.
    settings.hideChanges = true;
    load(2);
    EXPECT_EQ(ega::egaState.shownAddress, ega::Page1Address);
    EXPECT_EQ(ega::egaState.drawAddress, ega::Page0Address);
    EXPECT_EQ(colourAt(300, 100, adapter::Page1Offset), 2); // the old map, on view
    EXPECT_EQ(colourAt(300, 100), 5);                       // the new one, being drawn
    EXPECT_EQ(adapter::card.paletteRegisters, registers);   // no loading colours shown
}

// A map with its own colours: each pass starts again from the map's own plane 3, so the
// shading does not pile up and the XOR marker shows once.
TEST_F(MapLoaderTest, OwnPlaneThreeComesBackBeforeEachPass) {
    // Blocks of 40 by 50 pixels run through all 16 colours, so plane 3 holds both set and clear
    // areas, and losing the map's own bits would show.
    const auto colour = [](int x, int y) { return uint8_t((x / 40 + y / 50) % 16); };
    writeMapFile("Map1.EGA", planesOf(colour), headerOf("!N", "90", "-90", "-180", "180"));
    load(1);
    const Bytes ownPlane3(adapter::card.planes[3].begin(), adapter::card.planes[3].begin() + 28000);
    // One shading pass, with the plane put back first and mask 8 keeping the shading to plane 3.
    // The sun's position is passed to drawSunlitArea but has to be in state before drawSunMarker.
    // Write function 0 at the end keeps the marker's XOR out of the next pass.
    auto pass = [](double sunLatitude, double sunLongitude) {
        resetShadingPlane();
        ega::egaState.planeMask = 8;
        drawSunlitArea(sunLatitude, sunLongitude);
        state.sunLatitude = sunLatitude;
        state.sunLongitude = sunLongitude;
        drawSunMarker();
        setWriteFunction(0);
    };
    pass(20, 0);
    const Page first = adapter::card.planes;
    // A different sun in between would leave its traces if the plane were not restored. Without
    // that, the repeated pass would also XOR the marker onto its own earlier copy and remove it.
    pass(-10, 90);
    pass(20, 0);
    EXPECT_TRUE(first == adapter::card.planes);
    resetShadingPlane();
    EXPECT_EQ(Bytes(adapter::card.planes[3].begin(), adapter::card.planes[3].begin() + 28000),
              ownPlane3);

    // LIGHT and DARK leave such a map's plane 3 as it is.
    settings.screenMode = LightMode;
    const Page before = adapter::card.planes;
    resetShadingPlane();
    EXPECT_TRUE(before == adapter::card.planes);

    // Other maps: the plane is cleared, or set in LIGHT.
    writeMapFile("Map2.EGA", planesOf(colour), headerOf("!1", "90", "-90", "-180", "180"));
    // LightMode is still set, so for this ordinary map plane 3 becomes all ones, which adds 8 to
    // each colour below 8 and drops the map's own bits there.
    load(2);
    resetShadingPlane();
    EXPECT_EQ(Bytes(adapter::card.planes[3].begin(), adapter::card.planes[3].begin() + 28000),
              Bytes(28000, 0xFF));
}

} // namespace
