/*
 * Follows a place file from single fields up to placed and labelled places. The first tests split
 * lines and convert numbers on their own; the later ones write a file into the fixture's temporary
 * directory, call placeAndLabelPlaces and look at what it left in zones, state and placeData.
 * Several tests call it repeatedly, so each run has to replace the home place and the places of
 * the run before. Zones must be defined before the call, because place lines refer to them by key.
 */
#include "quivenal/fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quivenal;

namespace {

// The non-empty fields and their separators, as "sep|field" strings, fields 1 up.
std::vector<std::string> splitOf(std::string_view line) {
    const SplitResult split = splitFields(line);
    std::vector<std::string> out;
    // Fields count from 1. The loop goes on after an empty field, so a filled one behind a gap
    // would still show up in the result, and an empty field must have a blank as its separator.
    for (int i = 1; i <= FieldCount; ++i) {
        if (split.fields[i].empty()) {
            EXPECT_EQ(split.fieldSeparator[i], ' ') << "empty field " << i;
            continue;
        }
        out.push_back(std::string(1, split.fieldSeparator[i]) + "|" + split.fields[i]);
    }
    return out;
}

TEST(SplitFields, SeparatorsRunsAndRecordedSeparator) {
    struct Case {
        std::string line;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"EST", {" |EST"}},
        // leading separators skipped; the first field's separator is the one before it
        {"  /5 EST", {"/|5", " |EST"}},
        // a run keeps its last character; only space, "/" and ":" separate
        {"51.5 -0.1 New   York", {" |51.5", " |-0.1", " |New", " |York"}},
        {"1 2 Rio/de :/Janeiro", {" |1", " |2", " |Rio", "/|de", "/|Janeiro"}},
        {"1,5\t2 a", {" |1,5\t2", " |a"}},
        // bytes above 127 are ordinary characters
        {"1 2 M\xfcnchen", {" |1", " |2", " |M\xfcnchen"}},
        // a field keeps 20 characters; the next field still starts after the separator
        {"abcdefghijklmnopqrstuvwxyz b", {" |abcdefghijklmnopqrst", " |b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitOf(c.line), c.expected) << '"' << c.line << '"';
}

TEST(SplitFields, WordsPastTheTwentiethRunIntoFieldTwenty) {
    std::string line;
    for (int i = 1; i <= 19; ++i) line += std::to_string(i) + " ";
    // Field 20 takes the rest of the line with the separators dropped, and is then cut like the
    // others: "xyyzzz" is 6 characters, which leaves room for 14 of the 30 w's.
    line += "x/yy:zzz:" + std::string(30, 'w');
    const SplitResult split = splitFields(line);
    for (int i = 1; i <= 19; ++i) EXPECT_EQ(split.fields[i], std::to_string(i));
    EXPECT_EQ(split.fields[20], "xyyzzz" + std::string(14, 'w'));
    // Field 20's separator is the one before its first character, not the last run's.
    EXPECT_EQ(split.fieldSeparator[20], ' ');
}

} // namespace

#include "quivenal/places.h"
#include "quivenal/places_fixture.h"

#include "pc/exitchain.h"

namespace {

TEST(FieldToReal, WholeTextMustBeANumber) {
    struct Case {
        std::string text;
        bool isNumber;
        double value;
    };
    // A failed conversion yields 0 and false. Overflow as in 1e999, the words inf and nan,
    // hexadecimal and a leading blank all count as failures.
    const Case cases[] = {
        {"5", true, 5},      {"-0.1", true, -0.1}, {"+5.5", true, 5.5},      {"1e3", true, 1000},
        {".5", true, 0.5},   {"5.", true, 5},      {"-2.5E-1", true, -0.25}, {"", false, 0},
        {"+", false, 0},     {".", false, 0},      {"5a", false, 0},         {"1,5", false, 0},
        {"--5", false, 0},   {"1e", false, 0},     {"inf", false, 0},        {"nan", false, 0},
        {"1e999", false, 0}, {"0x10", false, 0},   {" 5", false, 0},
    };
    for (const auto& c : cases) {
        double value = 0;
        EXPECT_EQ(fieldToReal(c.text, value), c.isNumber) << '"' << c.text << '"';
        EXPECT_DOUBLE_EQ(value, c.value) << '"' << c.text << '"';
        EXPECT_DOUBLE_EQ(fieldRealOrZero(c.text), c.value) << '"' << c.text << '"';
    }
}

class PlaceFile : public PlacesFixture {
  protected:
    // Zones EST (with a daylight period) and AEST, as ZONE keywords would leave them.
    static void defineTestZones() {
        // Zones are numbered from 1, since a zoneIndex of 0 stands for no zone found. The expected
        // indexes in the tests below, 1 for EST and 2 for AEST, depend on this order.
        zones.zoneTable[1] = zoneRule("EST", "EST", "EDT", -5, -4, 15800.0, 16000.0);
        zones.zoneTable[2] = zoneRule("AEST", "AEST", "AEDT", 10, 11, 0, 0);
        zones.zoneCount = 2;
    }
};

TEST_F(PlaceFile, FirstLineChoosesTheZones) {
    struct Case {
        const char* what;
        std::string firstLine;
        bool defineZones;
        const char* homeName;
        double homeOffset;
        const char* pcName;
        double pcOffset;
        bool noDaylight; // both zones' daylight period ends at -1000
    };
    // A name and offset that no case's file contains, so a PC zone left alone can be told from one
    // that the first line set.
    const ZoneRule marker = zoneRule("PCZ", "PCZ", "PCZ", 3, 3, 0, 0);
    // The number on an offset line is hours behind, so "5 EST" gives -5. A third field moves the
    // home zone alone: "5 EST 5" makes it -5 + 5 = 0 while the PC's zone stays at -5. When the
    // first line is a place, the home zone is taken from the PC's zone.
    const Case cases[] = {
        {"zone line", "EST", true, "EST", -5, "PCZ", 3, false},
        {"zone line, zone not defined", "EST", false, "GMT", 0, "PCZ", 3, false},
        {"offset line", "5 EST", false, "EST", -5, "EST", -5, true},
        {"offset line with hours ahead", "5 EST 5", false, "EST", 0, "EST", -5, true},
        {"offset line, ahead not a number", "5 EST x", false, "EST", -5, "EST", -5, true},
        {"place line", "40.7 -74.0 New York", false, "PCZ", 3, "PCZ", 3, false},
    };
    for (const auto& c : cases) {
        resetZones();
        if (c.defineZones) defineTestZones();
        // Has to follow resetZones, which would otherwise wipe the marker.
        zones.pcZone = marker;
        writeFile("qui1.dat", c.firstLine + "\n10 20 Second\n");
        placeAndLabelPlaces();
        EXPECT_EQ(zones.homeZone.standardName, c.homeName) << c.what;
        EXPECT_DOUBLE_EQ(zones.homeZone.standardOffset, c.homeOffset) << c.what;
        EXPECT_EQ(zones.pcZone.standardName, c.pcName) << c.what;
        EXPECT_DOUBLE_EQ(zones.pcZone.standardOffset, c.pcOffset) << c.what;
        if (c.noDaylight) {
            EXPECT_EQ(zones.homeZone.daylightEnd, -1000) << c.what;
            EXPECT_EQ(zones.pcZone.daylightEnd, -1000) << c.what;
        }
    }
    // A place as the first line is also the home place.
    EXPECT_EQ(ega::codesOf(state.homeName), "New York");
    // These checks look at what the last case of the loop left behind, so the place line must stay
    // last in the table.
    EXPECT_DOUBLE_EQ(state.homeLatRad, 40.7 * degToRad);
    EXPECT_DOUBLE_EQ(state.homeLongRad, -74.0 * degToRad);
    EXPECT_EQ(placeData.placeCount, 2);
}

TEST_F(PlaceFile, PlaceLinesGiveNameOptionsAndZone) {
    struct Case {
        std::string rest; // after the latitude and longitude
        std::string name;
        int firstPosition, font, textHeight, colour, timeMode, zoneIndex;
    };
    // Options start at "!"; without it "Lima EST" is simply a name. Hours are kept as quarters:
    // +5.5 becomes 22 and -5 becomes -20. An offset that is out of range, as +40, or not wholly a
    // number, as "-5R", gives no local time. A star before the zone key adds the zone's name to
    // the time, and an unknown key keeps the mode but has index 0.
    const Case cases[] = {
        {"London !RE+1", "London", 1, 0, 14, 7, 4, 0},
        {"Sydney ! *AEST", "Sydney", 1, 2, 8, 7, ZoneTimeWithName, 2},
        {"New   York", "New York", 1, 2, 8, 7, NoLocalTime, 0},
        {"Rio/de:Janeiro !L", "Rio/de:Janeiro", 2, 2, 8, 7, NoLocalTime, 0},
        {"Quito !R-5", "Quito", 1, 2, 8, 7, -20, 0},
        {"Quito !-5R", "Quito", 1, 2, 8, 7, NoLocalTime, 0},
        {"Delhi !+5.5", "Delhi", 1, 2, 8, 7, 22, 0},
        {"Kabul !+4.125", "Kabul", 1, 2, 8, 7, 16, 0}, // 16.5 quarters, halves to even
        {"Far !+40", "Far", 1, 2, 8, 7, NoLocalTime, 0},
        {"Lima !ABYrl EST", "Lima", 3, 2, 8, 5, ZoneTime, 1},
        {"Big !EDWA *Nowhere", "Big", 4, 2, 8, 7, ZoneTimeWithName, 0},
        {"Lima EST", "Lima EST", 1, 2, 8, 7, NoLocalTime, 0},
        {"!+1", "", 1, 2, 8, 7, 4, 0},
    };
    for (const auto& c : cases) {
        resetPlaces();
        defineTestZones();
        const std::string line = "10 20 " + c.rest;
        writeFile("qui1.dat", line + "\n");
        placeAndLabelPlaces();
        const Place& place = placeData.places[1];
        EXPECT_EQ(ega::codesOf(placeData.slots[1].name), c.name) << line;
        EXPECT_DOUBLE_EQ(placeData.slots[1].latitude, 10) << line;
        EXPECT_DOUBLE_EQ(placeData.slots[1].longitude, 20) << line;
        EXPECT_EQ(place.firstPosition, c.firstPosition) << line;
        EXPECT_EQ(place.font, c.font) << line;
        EXPECT_EQ(place.textHeight, c.textHeight) << line;
        EXPECT_EQ(place.colour, c.colour) << line;
        EXPECT_EQ(place.timeMode, c.timeMode) << line;
        EXPECT_EQ(place.zoneIndex, c.zoneIndex) << line;
    }
}

TEST_F(PlaceFile, LongLinesAreCutAndHighBytesKept) {
    const std::string name = "M\xfcnchen" + std::string(100, 'x');
    writeFile("qui1.dat", "EST\n10 20 " + name + "\n");
    placeAndLabelPlaces();
    // The line keeps 80 characters; the name's field keeps 20.
    EXPECT_EQ(ega::codesOf(placeData.slots[1].name), name.substr(0, 20));
    EXPECT_EQ(ega::codesOf(state.homeName), name.substr(0, 20));

    std::string wordy = "10 20";
    // "10 20" takes 5 characters, w0 to w9 take 30 with their blanks and w10 to w20 take 44, which
    // makes 79; the 80th is the blank after w20. The coordinates are fields 1 and 2, so w0 is
    // field 3 and w17 is field 20, where the remaining words run together.
    for (int i = 0; i < 30; ++i) wordy += " w" + std::to_string(i);
    writeFile("qui1.dat", wordy + "\n");
    placeAndLabelPlaces();
    // The line keeps "10 20 w0 ... w20 "; field 20 runs w17 to w20 together.
    std::string expected = "w0";
    for (int i = 1; i <= 16; ++i) expected += " w" + std::to_string(i);
    expected += " w17w18w19w20";
    EXPECT_EQ(ega::codesOf(placeData.slots[1].name), expected);
}

TEST_F(PlaceFile, ReadingStopsAfterThreeHundredPlaced) {
    // Markers all on one spot; without names labels are not tested against each other.
    std::string text = "EST\n";
    text += "95 20 OffTheMap\n"; // read and not placed: takes no number
    // One line more than can be placed, so that reading has to stop before the end of the file.
    for (int i = 1; i <= MaxPlaces + 1; ++i) text += "10 20 P" + std::to_string(i) + "\n";
    writeFile("qui1.dat", text);
    placeAndLabelPlaces();
    EXPECT_EQ(placeData.placeCount, MaxPlaces);
    EXPECT_EQ(ega::codesOf(state.homeName), "OffTheMap"); // the first place line, placed or not
    EXPECT_EQ(ega::codesOf(placeData.slots[1].name), "P1");
    EXPECT_EQ(ega::codesOf(placeData.slots[3].name), "P3");
    // The first three places keep slots of their own, while slot 4 is used again by later ones and
    // so holds the last place. P301 here would mean that reading went on too far.
    EXPECT_EQ(ega::codesOf(placeData.slots[4].name), "P300");
}

TEST_F(PlaceFile, FallsBackToQuivenalDatThenToNowhere) {
    settings.mapNumber = 7;
    writeFile("quivenal.dat", "EST\n10 20 General\n");
    placeAndLabelPlaces();
    EXPECT_EQ(ega::codesOf(state.homeName), "General");

    // quivenal.dat is still there, so this shows that the file with the map's number is preferred.
    writeFile("qui7.dat", "EST\n10 20 Seventh\n");
    placeAndLabelPlaces();
    EXPECT_EQ(ega::codesOf(state.homeName), "Seventh");

    std::filesystem::remove("qui7.dat");
    std::filesystem::remove("quivenal.dat");
    // Both values are planted to differ from what a reset would leave: without any file the PC's
    // zone offset goes back to 0, but the home zone is not touched.
    zones.homeZone.standardName = "KEEP";
    state.pcZoneOffset = 0.25;
    placeAndLabelPlaces();
    EXPECT_EQ(ega::codesOf(state.homeName), "nowhere");
    EXPECT_EQ(state.homeLatRad, 0);
    EXPECT_EQ(state.homeLongRad, 0);
    EXPECT_EQ(placeData.slots[1].latitude, 0);
    EXPECT_EQ(placeData.slots[1].longitude, 0);
    EXPECT_EQ(state.pcZoneOffset, 0);
    EXPECT_EQ(placeData.placeCount, 0);
    EXPECT_FALSE(placeData.anyTimeLabel);
    EXPECT_EQ(zones.homeZone.standardName, "KEEP");
}

TEST_F(PlaceFile, WithoutPlaceLinesTheHomePlaceIsNowhere) {
    // The first run sets a home place, so that the second proves it is dropped and not merely
    // never set.
    writeFile("qui1.dat", "10 20 Somewhere\n");
    placeAndLabelPlaces();
    ASSERT_EQ(ega::codesOf(state.homeName), "Somewhere");
    writeFile("qui1.dat", "EST\n");
    placeAndLabelPlaces();
    EXPECT_EQ(ega::codesOf(state.homeName), "nowhere");
    EXPECT_EQ(state.homeLatRad, 0);
    EXPECT_EQ(state.homeLongRad, 0);
}

// HOME is placed first and is the home place; a place of the file at its spot (within 0.1
// degrees, a whole turn of longitude apart too) is left out whatever its name, and one
// further off is placed.
TEST_F(PlaceFile, TheHomePlaceComesFirstAndStandsForThePlacesAtItsSpot) {
    struct Case {
        const char* what;
        std::string home;
        std::string file; // "" for no place file
        std::vector<std::string> placed;
        const char* homeName;
    };
    // Paname is 0.04 and 0.05 degrees from Paris and is left out; Evry is 0.26 degrees of latitude
    // away and is placed. Longitude 362.3 is 2.3 after a whole turn, so it matches as well.
    // Latitude 91 cannot be placed on the map, yet it still names the home place.
    const Case cases[] = {
        {"same spot, another name",
         " 48.86 2.35 Paris !Y",
         "EST\n10 20 First\n48.9 2.3 Paname\n48.6 2.35 Evry\n",
         {"Paris", "First", "Evry"},
         "Paris"},
        {"first line a place",
         "/48.86/2.35/Paris",
         "48.87 2.33 Paris\n10 20 First\n",
         {"Paris", "First"},
         "Paris"},
        {"a turn further east",
         " 48.86 2.35 Paris",
         "EST\n48.9 362.3 Paname\n",
         {"Paris"},
         "Paris"},
        {"off the map, still the home place",
         " 91 0 Pole",
         "EST\n10 20 First\n",
         {"First"},
         "Pole"},
        {"no place file", " 48.86 2.35 Paris", "", {"Paris"}, "Paris"},
    };
    for (const Case& c : cases) {
        // Without this the case that has no place file would read the one written by the case
        // before it.
        std::filesystem::remove("qui1.dat");
        if (!c.file.empty()) writeFile("qui1.dat", c.file);
        settings.homePlace = ega::glyphTextOf(c.home);
        placeAndLabelPlaces();
        std::vector<std::string> placed;
        // placeCount may exceed the number of slots, so both limits are needed to stay inside the
        // array.
        for (int slot = 1; slot <= placeData.placeCount && slot < PlaceSlotCount; ++slot)
            placed.push_back(ega::codesOf(placeData.slots[slot].name));
        EXPECT_EQ(placed, c.placed) << c.what;
        EXPECT_EQ(ega::codesOf(state.homeName), c.homeName) << c.what;
    }
    // The home place's position and options are HOME's.
    settings.homePlace = ega::glyphTextOf(" 48.86 2.35 Paris !Y");
    writeFile("qui1.dat", "EST\n10 20 First\n");
    placeAndLabelPlaces();
    EXPECT_DOUBLE_EQ(state.homeLatRad, 48.86 * degToRad);
    EXPECT_DOUBLE_EQ(state.homeLongRad, 2.35 * degToRad);
    // The "!Y" in HOME sets this colour, so options are read there as they are on the lines of a
    // place file.
    EXPECT_EQ(placeData.places[1].colour, 5);
}

TEST_F(PlaceFile, MapZeroReadsQui0) {
    // Map number 0 is a number like the others: with both files present qui0.dat has to win over
    // the general one.
    settings.mapNumber = 0;
    writeFile("qui0.dat", "10 20 Zero\n");
    writeFile("quivenal.dat", "10 20 General\n");
    placeAndLabelPlaces();
    EXPECT_EQ(ega::codesOf(state.homeName), "Zero");
}

TEST_F(PlaceFile, AReadErrorEndsWithTheDosCode) {
    // The process's own memory opens as a file, and reading its first page fails.
    std::filesystem::create_symlink("/proc/self/mem", "qui1.dat");
    // Written out as try and catch because the code inside the error is checked too, which
    // EXPECT_THROW would not do.
    try {
        placeAndLabelPlaces();
        FAIL() << "a place file that cannot be read was taken as read";
    } catch (const dos::RunError& error) {
        EXPECT_EQ(error.dosCode, dos::DiskReadError);
    }
}

} // namespace
