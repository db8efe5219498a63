// A clean clock for place tests: its own current directory without a data path, every module
// the places touch at its start values, the card in graphics mode on the world map.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "ega/ega.h"
#include "ega/text.h"
#include "pc/adapter.h"
#include "pc/files.h"
#include "quivenal/labels.h"
#include "quivenal/places.h"
#include "quivenal/state.h"
#include "quivenal/viewport.h"
#include "quivenal/zones.h"

using namespace quivenal;

class PlacesFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        previousDirectory = std::filesystem::current_path();
        previousDataPath = dos::dataPath();
        char name[] = "/tmp/places_test_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        directory = name;
        std::filesystem::current_path(directory);
        dos::setDataPath({});
        resetSharedState();
        resetZones();
        resetPlaces();
        resetViewport();
        adapter::resetCard();
        ega::resetEga();
        ega::enterGraphics();
    }
    void TearDown() override {
        dos::closeAllFiles();
        std::filesystem::current_path(previousDirectory);
        dos::setDataPath(previousDataPath);
        std::filesystem::remove_all(directory);
    }

    static void writeFile(const std::string& name, std::string_view text) {
        std::ofstream out(name, std::ios::binary);
        out << text;
    }

    // Degrees that the world map projects onto column x and row y.
    static double lonAt(int x) { return -180 + x * 0.5625; }
    static double latAt(int y) { return 90 - y * (180.0 / 350); }
    // A place line "lat lon rest" for a marker at (x, y).
    static std::string lineAt(int x, int y, std::string_view rest) {
        char numbers[64];
        std::snprintf(numbers, sizeof numbers, "%.9f %.9f ", latAt(y), lonAt(x));
        return numbers + std::string(rest) + "\n";
    }

    // A zone as a ZONE keyword leaves it.
    static ZoneRule zoneRule(const char* key, const char* standardName, const char* daylightName,
                             double standardOffset, double daylightOffset, DayNumber start,
                             DayNumber end) {
        ZoneRule zone;
        zone.key = key;
        zone.standardName = standardName;
        zone.daylightName = daylightName;
        zone.standardOffset = standardOffset;
        zone.daylightOffset = daylightOffset;
        zone.daylightStart = start;
        zone.daylightEnd = end;
        return zone;
    }

    static uint8_t pixel(int x, int y) { return adapter::peekPixel(adapter::Page0Offset, x, y); }

    std::filesystem::path directory;
    std::filesystem::path previousDirectory;
    std::vector<std::string> previousDataPath;
};
