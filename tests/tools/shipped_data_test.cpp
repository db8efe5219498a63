// The maps, place files and configuration in data/ as the clock reads them: every map loads
// with sound bounds and a plausible share of land, the maps nest for zooming, every place line
// reads as the place it means, and every zone a place names is one the configuration defines.
#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "common/mapfile.h"
#include "ega/draw.h"
#include "ega/ega.h"
#include "pc/adapter.h"
#include "pc/files.h"
#include "quivenal/fields.h"
#include "quivenal/keywords.h"
#include "quivenal/labels.h"
#include "quivenal/places.h"
#include "quivenal/state.h"
#include "quivenal/viewport.h"
#include "quivenal/zones.h"

using namespace quivenal;

namespace {

namespace fs = std::filesystem;

// Checks the data folder by running its files through the clock's own loading, zone and placing
// code. Each map is loaded into the emulated card once and reduced to a ShippedMap record;
// `shippedMaps` keeps these sorted by number, and the tests compare bounds, land share, nesting
// and place files with them. The ShippedPlaces tests first apply quconfig.dat to the global
// settings and zone table, because the zones named on place lines are looked up there. The last
// test places the labels of every map and compares their number with the lines in its file.
const fs::path DataDir = fs::path(QUIVENAL_SOURCE_DIR) / "data";

struct ShippedMap {
    int number = 0;
    double north = 0, south = 0, west = 0, east = 0;
    std::string title;
    double landShare = 0; // land, coast and border pixels over all pixels
    // Cleared by the first pixel of colour 8 or above, since bit 3 of a colour comes from plane 3.
    bool planeThreeClear = true;
    std::string marker;
};

// Fills one record for each file named Map, a number and .EGA, and skips the folder's other
// entries. The pixels are read back from the card, so each map has to be measured before the next
// one is loaded.
std::vector<ShippedMap> loadShippedMaps() {
    std::vector<ShippedMap> maps;
    const std::regex mapName("Map([0-9]+)\\.EGA");
    for (const auto& entry : fs::directory_iterator(DataDir)) {
        std::smatch m;
        // The match results point into this string, so it has to be a named variable that lives
        // until `m[1]` is read below.
        const std::string name = entry.path().filename().string();
        if (!std::regex_match(name, m, mapName)) continue;
        adapter::resetCard();
        ega::resetEga();
        ega::enterGraphics();
        dos::File file;
        if (dos::openForReading(file, entry.path().string(), dos::FileMode::readRecords) != 0) {
            // A function that returns a value cannot use the ASSERT macros, so the failure is
            // recorded and the map is left out of the result.
            ADD_FAILURE() << "cannot open " << name;
            continue;
        }
        mapfile::MapHeader header;
        mapfile::readMapPlanes(file, header, true);
        dos::closeFile(file);
        ShippedMap map;
        map.number = std::stoi(m[1]);
        map.north = mapfile::headerNumber(header, 1);
        map.south = mapfile::headerNumber(header, 2);
        map.west = mapfile::headerNumber(header, 3);
        map.east = mapfile::headerNumber(header, 4);
        map.marker = mapfile::headerField(header, mapfile::MarkerField);
        // The title's pieces carry their own spaces, so they are joined with nothing in between.
        for (int field = 13; field <= 15; ++field) map.title += mapfile::headerField(header, field);
        long land = 0;
        for (int y = 0; y < 350; ++y)
            for (int x = 0; x < 640; ++x) {
                const int colour = ega::readPixel(static_cast<int16_t>(x), static_cast<int16_t>(y));
                if (colour >= 8) map.planeThreeClear = false;
                // Colour 1 is the sea; whatever else the map draws counts towards the land.
                if (colour != 1) ++land;
            }
        // The floating-point constants keep the division from being cut to a whole number: 56000
        // land pixels of 224000 give 0.25.
        map.landShare = land / (640.0 * 350.0);
        maps.push_back(map);
    }
    // A directory is listed in no particular order. Sorting puts map 1, the world, at the front,
    // where the tests look for it.
    std::sort(maps.begin(), maps.end(),
              [](const ShippedMap& a, const ShippedMap& b) { return a.number < b.number; });
    return maps;
}

// The zoom tool's test of whether a map covers a point.
bool covers(const ShippedMap& map, double latDeg, double lonDeg) {
    // Latitudes are compared directly; the longitude is first moved by whole turns into the 360
    // degrees that start at the map's west edge. On a map from 120 to 250, -150 becomes 210 and is
    // covered, while 100 becomes 460 and is not.
    if (latDeg > map.north || latDeg < map.south) return false;
    while (lonDeg < map.west) lonDeg += 360;
    while (map.west + 360 <= lonDeg) lonDeg -= 360;
    // Both edges count as covered. On the world map 180 has become -180 by now and passes as the
    // west edge.
    return lonDeg >= map.west && lonDeg <= map.east;
}

const std::vector<ShippedMap>& shippedMaps() {
    // Loaded on the first call and kept until the program ends, so the reference stays valid and a
    // failure to open a map is reported in the test that asks first. That first call also resets
    // the card and draws on it, so a test must make it before it sets up a picture of its own.
    static const std::vector<ShippedMap> maps = loadShippedMaps();
    return maps;
}

TEST(ShippedMaps, EveryMapLoadsWithSoundBoundsAndAPlausibleShareOfLand) {
    const auto& maps = shippedMaps();
    // `front` may not be called on an empty vector, so this check has to end the test.
    ASSERT_FALSE(maps.empty());
    ASSERT_EQ(maps.front().number, 1);
    for (const ShippedMap& map : maps) {
        SCOPED_TRACE("Map" + std::to_string(map.number) + ".EGA " + map.title);
        EXPECT_EQ(map.marker, "!1");
        EXPECT_FALSE(map.title.empty());
        EXPECT_GT(map.north, map.south);
        EXPECT_GT(map.east, map.west);
        EXPECT_LE(map.north, 90);
        EXPECT_GE(map.south, -90);
        EXPECT_GE(map.west, -180);
        // The width is limited and not the east bound itself, because a map across the 180th
        // meridian has an east bound above 180.
        EXPECT_LE(map.east - map.west, 360);
        EXPECT_TRUE(map.planeThreeClear);
        if (map.number == 1) {
            // The world on this projection, Antarctica stretched along the bottom.
            EXPECT_GT(map.landShare, 0.25);
            // Between 56000 and 100800 of the 224000 pixels.
            EXPECT_LT(map.landShare, 0.45);
        } else {
            // A map of only sea or only land has wrong bounds or a broken fill.
            EXPECT_GT(map.landShare, 0.03);
            EXPECT_LT(map.landShare, 0.97);
        }
    }
    const ShippedMap& world = maps.front();
    EXPECT_EQ(world.north, 90);
    EXPECT_EQ(world.south, -90);
    EXPECT_EQ(world.west, -180);
    EXPECT_EQ(world.east, 180);
}

TEST(ShippedMaps, RegionalMapsNestInsideWiderOnes) {
    const auto& maps = shippedMaps();
    ASSERT_FALSE(maps.empty());
    const ShippedMap& world = maps.front();
    bool acrossDateLine = false;
    for (const ShippedMap& map : maps) {
        if (map.number == 1) continue;
        SCOPED_TRACE("Map" + std::to_string(map.number) + ".EGA " + map.title);
        // Remembers whether some map runs past 180. Without one, the check at the end fails.
        acrossDateLine = acrossDateLine || map.east > 180;
        // Its centre and its corners are on the world map, and its centre on a wider regional
        // map when it is a closer view.
        const double midLat = (map.north + map.south) / 2, midLon = (map.west + map.east) / 2;
        EXPECT_TRUE(covers(world, midLat, midLon));
        EXPECT_TRUE(covers(world, map.north, map.west));
        EXPECT_TRUE(covers(world, map.south, map.east));
        const double width = map.east - map.west;
        // Maps 60 degrees wide or more need no wider regional map around them.
        if (width >= 60) continue;
        bool nested = false;
        // The world map is left out because it would cover every centre. The width must be
        // strictly greater, so a map cannot count as its own wider map.
        for (const ShippedMap& wider : maps)
            if (wider.number != 1 && wider.east - wider.west > width &&
                covers(wider, midLat, midLon))
                nested = true;
        EXPECT_TRUE(nested) << "no wider regional map covers its centre";
    }
    EXPECT_TRUE(acrossDateLine) << "no map across the 180th meridian";
}

// The configuration applied as the clock applies it at start-up, after the built-in "map1".
class ShippedPlaces : public ::testing::Test {
  protected:
    void SetUp() override {
        // Settings and zones are global and outlive a test, so both go back to their initial state
        // before the file is applied. Otherwise the zones of an earlier test would still be in the
        // table.
        settings = Settings{};
        resetZones();
        std::ifstream in(DataDir / "quconfig.dat");
        // A fatal failure in SetUp keeps GoogleTest from running the test body, which would have
        // no zones to look up.
        ASSERT_TRUE(in) << "no data/quconfig.dat";
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
            // True only where the line starts with "TZ ": such lines define a zone, and all the
            // others are handed on as keywords.
            if (line.rfind("TZ ", 0) == 0)
                EXPECT_TRUE(defineTimeZone(line)) << "unknown zone in: " << line;
            else
                applyKeyword(line);
        }
    }
    std::vector<std::string> lines;
};

// Accepts text only when the whole of it is one number: "51.48" passes, while "51.48N" leaves
// `ptr` short of the end and an empty field gives an error.
bool isNumber(const std::string& text, double& value) {
    // `std::from_chars` does not accept a leading plus sign, so one is stepped over; the
    // comparison adds 1 or 0 to the pointer.
    const char* begin = text.data() + (text.size() > 0 && text[0] == '+');
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    return ec == std::errc() && ptr == end;
}

TEST_F(ShippedPlaces, TheConfigurationShowsCitiesAndFollowsTheLocalZone) {
    EXPECT_TRUE(settings.showCities);
    EXPECT_TRUE(settings.markCities);
    const int local = findZone("LOCAL");
    ASSERT_GT(local, 0);
    EXPECT_EQ(zones.pcZone.key, "LOCAL");
    EXPECT_LE(zones.zoneCount, 76) << "leave room in the zone table for the user's own zones";
    // Zones are counted from 1, which is why `findZone` results are tested for being greater than
    // 0.
    for (int i = 1; i <= zones.zoneCount; ++i)
        EXPECT_NE(zones.zoneTable[i].databaseZone, nullptr) << zones.zoneTable[i].key;
    for (const std::string& line : lines) EXPECT_LE(line.size(), 80u) << line;
}

TEST_F(ShippedPlaces, EveryPlaceLineReadsAsThePlaceItMeans) {
    const std::regex fileName("qui([0-9]+)\\.dat|quivenal\\.dat");
    const auto& maps = shippedMaps();
    int files = 0;
    for (const auto& entry : fs::directory_iterator(DataDir)) {
        std::smatch m;
        const std::string name = entry.path().filename().string();
        if (!std::regex_match(name, m, fileName)) continue;
        ++files;
        SCOPED_TRACE(name);
        // quivenal.dat matches without a number and belongs to map 1; qui8.dat belongs to map 8.
        const int mapNumber = m[1].matched ? std::stoi(m[1]) : 1;
        const ShippedMap* map = nullptr;
        for (const ShippedMap& candidate : maps)
            if (candidate.number == mapNumber) map = &candidate;
        // Not fatal, so the lines of the file are still checked. `map` may therefore be null
        // further down, where it is tested before use.
        EXPECT_NE(map, nullptr) << "a place file for a map that is not shipped";
        std::ifstream in(entry.path());
        std::string line;
        ASSERT_TRUE(std::getline(in, line));
        EXPECT_EQ(line, "LOCAL") << "the first line makes the local zone the home zone";
        int number = 1;
        int placesOnMap = 0;
        while (std::getline(in, line)) {
            ++number;
            SCOPED_TRACE("line " + std::to_string(number) + ": " + line);
            ASSERT_LE(line.size(), PlaceLineLength);
            const SplitResult split = splitFields(line);
            double lat = 0, lon = 0;
            // Latitude comes first, then longitude, with fields counted from 1. These checks are
            // fatal because the range and map tests below need both values.
            ASSERT_TRUE(isNumber(split.fields[1], lat));
            ASSERT_TRUE(isNumber(split.fields[2], lon));
            EXPECT_LE(std::abs(lat), 90);
            EXPECT_LE(std::abs(lon), 180);
            // The name runs to the options field; after it only the zone may follow.
            int field = 3;
            // A name may take several fields. With the name in field 3 alone and the options in
            // field 4, the loop stops at 4; a line without options stops at the first empty field.
            // The limit is tested first, before the field is read.
            while (field <= FieldCount && !split.fields[field].empty() &&
                   split.fields[field][0] != '!')
                ++field;
            EXPECT_GT(field, 3) << "no name";
            if (number == 2) {
                EXPECT_EQ(split.fields[3], "Greenwich") << "home comes first";
            }
            if (field <= FieldCount && !split.fields[field].empty()) {
                // An exclamation mark followed by any number of the listed letters, also none.
                EXPECT_TRUE(std::regex_match(split.fields[field], std::regex("![RLBAWYED]*")))
                    << "options " << split.fields[field];
                const std::string& zone = split.fields[field + 1];
                if (!zone.empty()) {
                    // A star in front of the zone is not part of its key and is dropped for the
                    // lookup.
                    const std::string key = zone[0] == '*' ? zone.substr(1) : zone;
                    EXPECT_GT(findZone(key), 0) << "zone " << key << " is not configured";
                }
                // The limit is tested first, so a field beyond the last one is not read.
                EXPECT_TRUE(field + 2 > FieldCount || split.fields[field + 2].empty())
                    << "text after the zone";
            }
            // Places off the map are allowed, such as Greenwich at the head of a regional file,
            // but they do not count towards the minimum below.
            if (map && covers(*map, lat, lon)) ++placesOnMap;
        }
        EXPECT_GE(placesOnMap, 5) << "hardly any places on its map";
    }
    // With no matching file the loop would check nothing and pass. At least two files means the
    // world's and one regional file, or two regional ones.
    EXPECT_GE(files, 2);
}

// Each map with its place file as the clock shows it with the full legend: every place on the
// map gets its label, so the files hold no line that the clock would drop.
TEST_F(ShippedPlaces, EveryPlaceOnEachMapIsPlaced) {
    const auto& maps = shippedMaps();
    ASSERT_FALSE(maps.empty());
    dos::setDataPath({DataDir.string()});
    for (const ShippedMap& map : maps) {
        const std::string name =
            map.number == 1 ? "quivenal.dat" : "qui" + std::to_string(map.number) + ".dat";
        SCOPED_TRACE(name);
        std::ifstream in(DataDir / name);
        ASSERT_TRUE(in);
        // Starts as the number of lines in the file, then loses the zone line and, where home does
        // not show, the home line.
        int expected = 0;
        for (std::string line; std::getline(in, line);) ++expected;
        expected -= 1; // the zone line
        adapter::resetCard();
        ega::resetEga();
        ega::enterGraphics();
        resetPlaces();
        resetViewport();
        // Must come before the longitude is wrapped and the home place projected, since both
        // depend on the map's bounds.
        setViewport({map.north, map.south, map.west, map.east});
        // The home place, Greenwich, comes first in every file, also where it is off the map
        // (or on its very edge).
        double homeLon = 0;
        wrapLongitude(homeLon);
        const int homeX = longitudeToX(homeLon), homeY = latitudeToY(51.48);
        // Home counts as a placed label only when x is from 5 to 634 and y from 4 to 320. On a map
        // that does not reach Greenwich one place fewer is expected.
        if (!(homeX > 4 && homeX < 635 && homeY > 3 && homeY < 321)) expected -= 1;
        // The bottom of the map area and the map's number are set before the call below, which
        // takes no arguments and works from this shared state.
        state.mapAreaBottom = 321;
        settings.mapNumber = static_cast<int16_t>(map.number);
        placeAndLabelPlaces();
        EXPECT_EQ(placeData.placeCount, expected);
        // The home place's name is expected even where the place is off the map and not counted.
        EXPECT_EQ(ega::codesOf(state.homeName), "Greenwich");
    }
    dos::setDataPath({});
}

} // namespace
