#include "quivenal/zoom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "quivenal/map_fixture.h"

namespace {

using namespace mapfixture;
using namespace quivenal;

MapEntry entryOf(int number, double north, double south, double west, double east) {
    MapEntry entry;
    entry.number = number;
    entry.bounds = mapfile::MapBounds{north, south, west, east};
    return entry;
}

void setList(const std::vector<MapEntry>& entries) {
    resetMapList();
    for (const MapEntry& entry : entries)
        mapListState.mapList[static_cast<std::size_t>(++mapListState.mapCount)] = entry;
    mapListState.mapListBuilt = true;
}

std::vector<int> listedNumbers() {
    std::vector<int> numbers;
    for (int i = 1; i <= mapListState.mapCount; ++i)
        numbers.push_back(mapListState.mapList[static_cast<std::size_t>(i)].number);
    return numbers;
}

// A file of the header record alone: all the list reads of a map.
void writeHeaderFile(const std::string& path, const char* north, const char* south,
                     const char* west, const char* east) {
    mapfile::MapHeader header;
    mapfile::setHeaderField(header, 1, north);
    mapfile::setHeaderField(header, 2, south);
    mapfile::setHeaderField(header, 3, west);
    mapfile::setHeaderField(header, 4, east);
    mapfile::setHeaderField(header, mapfile::MarkerField, "!1");
    writeFile(path, Bytes(header.bytes.begin(), header.bytes.end()));
}

TEST(MapNumberInName, DigitsFromTheFourthCharacterUpToTheFirstDot) {
    struct Case {
        const char* name;
        int number;
    };
    const Case cases[] = {
        {"MAP1.EGA", 1},
        {"Map12.ega", 12},
        {"MAP01.EGA", 1},
        {"MAP9999.EGA", 9999},
        {"MAP10000.EGA", 0},
        {"MAP0.EGA", 0},
        {"MAPX.EGA", 0},
        {"MAP.EGA", 0},
        {"MAP1X.EGA", 0},
        {"MAP-3.EGA", 0},
        {"MAP7.OLD.EGA", 7},
        {"MAP99999999999.EGA", 0},
        // Read as typed numbers are: a sign and leading blanks are taken.
        {"MAP+3.EGA", 3},
        {"MAP 12.EGA", 12},
        {"MAP3 .EGA", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(mapNumberInName(c.name), c.number) << c.name;
}

TEST(MapContainsPoint, InclusiveBoundsAndTheTurnFromTheWestBound) {
    const MapEntry world = entryOf(1, 90, -90, -180, 180);
    const MapEntry america = entryOf(2, 50, 25, -130, -60);
    const MapEntry pacific = entryOf(9, 60, -60, 120, 250);
    struct Case {
        const MapEntry& entry;
        double latitude, longitude;
        bool contains;
    };
    const Case cases[] = {
        {world, 90, 180, true},        {world, -90, -180, true},
        {world, 0, 540, true},         {america, 50, -130, true},
        {america, 25, -60, true},      {america, 50.001, -75, false},
        {america, 24.999, -75, false}, {america, 40, -130.001, false},
        {america, 40, -59.999, false}, {america, 40, 285, true},
        {america, 40, -435, true},     {pacific, 0, -170, true},
        {pacific, 0, 190, true},       {pacific, 0, -110, true},
        {pacific, 0, 119.9, false},    {pacific, 0, -109.9, false},
        {pacific, 0, 480, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mapContainsPoint(c.entry, c.latitude, c.longitude), c.contains)
            << c.entry.number << ": " << c.latitude << ", " << c.longitude;
}

TEST(MapContainsPoint, FarBoundsOfADamagedHeaderEndTheTest) {
    // Bounds a million degrees out: 280 to 290 within the turn.
    EXPECT_TRUE(mapContainsPoint(entryOf(4, 90, -90, 1e6, 1e6 + 10), 0, -75));
    EXPECT_FALSE(mapContainsPoint(entryOf(4, 90, -90, 1e6, 1e6 + 10), 0, -170));
    // So far out that a turn is below a real's resolution: the map spans every longitude,
    // and the test still ends.
    EXPECT_TRUE(mapContainsPoint(entryOf(4, 90, -90, 1e300, 2e300), 0, -170));
    EXPECT_TRUE(mapContainsPoint(entryOf(4, 90, -90, -2e300, -1e300), 0, -170));
}

TEST(SortMapList, WidestFirstByTheExactExchanges) {
    struct Case {
        std::vector<double> widths; // of maps 1, 2, ... in list order
        std::vector<int> sorted;
    };
    const Case cases[] = {
        {{360, 70, 10}, {1, 2, 3}},
        {{10, 70, 360}, {3, 2, 1}},
        // Map 3 is exchanged with map 1 past map 2 of the same width: 3, 2, 1, not 3, 1, 2.
        {{10, 10, 20}, {3, 2, 1}},
        {{5, 10, 5, 10}, {2, 4, 3, 1}},
        {{30, 30, 30}, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        std::vector<MapEntry> entries;
        for (std::size_t i = 0; i < c.widths.size(); ++i)
            entries.push_back(entryOf(static_cast<int>(i) + 1, 10, 0, 0, c.widths[i]));
        setList(entries);
        sortMapList();
        EXPECT_EQ(listedNumbers(), c.sorted) << c.widths.size() << " maps, first " << c.widths[0];
    }
}

TEST(NextMapIndex, StepsToTheNextMapHoldingThePointBothWays) {
    // The list as sorted: the world, North America, the US North-East.
    setList({entryOf(1, 90, -90, -180, 180), entryOf(2, 50, 25, -130, -60),
             entryOf(3, 45, 35, -80, -70)});
    struct Case {
        uint16_t buttons;
        double latitude, longitude;
        std::vector<int> visited; // starting from index 1
    };
    const Case cases[] = {
        {1, 40, -75, {2, 3, 1, 2}}, {3, 40, -75, {2, 3, 1, 2}}, // both buttons: forward
        {2, 40, -75, {3, 2, 1, 3}}, {1, 30, -100, {2, 1, 2}},
        {1, 0, 10, {1, 1}}, // map 1 alone: the round ends where it began
        {2, 0, 10, {1, 1}},
    };
    for (const auto& c : cases) {
        std::vector<int> visited;
        int current = 1;
        for (std::size_t n = 0; n < c.visited.size(); ++n) {
            current = nextMapIndex(current, c.buttons, c.latitude, c.longitude);
            visited.push_back(current);
        }
        EXPECT_EQ(visited, c.visited)
            << "buttons " << c.buttons << " at " << c.latitude << ", " << c.longitude;
    }
}

class BuildMapList : public ::testing::Test {
  protected:
    void SetUp() override { resetMapList(); }
    void TearDown() override { resetMapList(); }
    ScratchDir scratch;
};

TEST_F(BuildMapList, ListsNumberedMapsSortedAndSkipsTheRest) {
    writeHeaderFile("MAP3.EGA", "45", "35", "-80", "-70");
    writeHeaderFile("MAP1.EGA", "90", "-90", "-180", "180");
    writeHeaderFile("map2.ega", "50", "25", "-130", "-60");
    writeHeaderFile("MAPX.EGA", "90", "-90", "-180", "180");
    writeHeaderFile("MAP0.EGA", "90", "-90", "-180", "180");
    // Its number gives the name map7.EGA, which is not there.
    writeHeaderFile("MAP07.EGA", "90", "-90", "-180", "180");
    writeFile("MAP8.EGA", Bytes(100, 0)); // not one whole record
    std::filesystem::create_directory("MAP9.EGA");
    writeHeaderFile("MAP4.TXT", "90", "-90", "-180", "180");
    buildMapList();
    EXPECT_TRUE(mapListState.mapListBuilt);
    EXPECT_EQ(listedNumbers(), (std::vector<int>{1, 2, 3}));
    const mapfile::MapBounds& america = mapListState.mapList[2].bounds;
    EXPECT_EQ(america.north, 50);
    EXPECT_EQ(america.south, 25);
    EXPECT_EQ(america.west, -130);
    EXPECT_EQ(america.east, -60);
    // Nothing of the files that were skipped is left behind for later file operations.
    dos::File file;
    EXPECT_EQ(dos::openForReading(file, "MAP1.EGA", dos::FileMode::readRecords), 0);
    dos::closeFile(file);
}

TEST_F(BuildMapList, StopsAtTwoHundredMaps) {
    for (int n = 1; n <= 201; ++n)
        writeHeaderFile("MAP" + std::to_string(n) + ".EGA", "10", "0", "0",
                        std::to_string(n).c_str());
    // The directory search's order decides which file is the 201st.
    dos::Search search;
    dos::SearchEntry entry;
    std::vector<int> searched;
    for (int r = dos::findFirst(search, "MAP*.EGA", dos::AnyFileAttributes, entry); r == 0;
         r = dos::findNext(search, entry))
        searched.push_back(mapNumberInName(entry.name));
    ASSERT_EQ(searched.size(), 201u);
    buildMapList();
    ASSERT_EQ(mapListState.mapCount, MaxMapEntries);
    std::vector<int> listed = listedNumbers();
    std::set<int> numbers(listed.begin(), listed.end());
    EXPECT_EQ(numbers.size(), 200u);
    EXPECT_EQ(numbers.count(searched.back()), 0u);
    // Widest (largest east bound) first.
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end(), std::greater<>()));
}

TEST_F(BuildMapList, HereTheUsersFolderAndTheFirstDataDirectoryWithAMatchMakeTheList) {
    testsupport::TempDir empty, first, second;
    writeHeaderFile(first.file("Map5.EGA"), "10", "0", "0", "10");
    writeHeaderFile(first.file("Map7.EGA"), "10", "0", "0", "10");
    writeHeaderFile(second.file("Map6.EGA"), "10", "0", "0", "10");
    dos::setDataPath({empty.path(), first.path(), second.path()});
    buildMapList();
    EXPECT_EQ(listedNumbers(), (std::vector<int>{5, 7}));

    // The current directory's maps come first; for a number both have, its own file is the
    // one listed, with its own bounds, as the loader finds it first.
    writeHeaderFile("MAP2.EGA", "10", "0", "0", "10");
    writeHeaderFile("MAP7.EGA", "10", "0", "0", "20");
    buildMapList();
    EXPECT_EQ(listedNumbers(), (std::vector<int>{7, 2, 5}));
    EXPECT_EQ(mapListState.mapList[1].bounds.east, 20);

    // The user's folder lies between the two: its Map5 is listed over the data folder's, its
    // Map7 not over the current directory's.
    testsupport::TempDir user;
    writeHeaderFile(user.file("Map5.EGA"), "10", "0", "0", "30");
    writeHeaderFile(user.file("Map7.EGA"), "10", "0", "0", "40");
    writeHeaderFile(user.file("Map9.EGA"), "10", "0", "0", "10");
    dos::setUserFolder(user.path());
    buildMapList();
    dos::setUserFolder("");
    EXPECT_EQ(listedNumbers(), (std::vector<int>{5, 7, 2, 9}));
    EXPECT_EQ(mapListState.mapList[1].bounds.east, 30);
    EXPECT_EQ(mapListState.mapList[2].bounds.east, 20);
}

} // namespace
