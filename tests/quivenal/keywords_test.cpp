/*
 * Feeds keyword texts to applyKeyword, one at a time or through the lines of quconfig.dat, and
 * checks what they leave in the global settings, palette, zone table and equinox points. Keywords
 * act in turn on the same state, so a later one overrides an earlier one and the order within a
 * list matters. The fixture puts all of that state back to its defaults; loops call SetUp again
 * where cases must not affect each other. The text-to-number conversions are tested on their own,
 * without the fixture.
 */
#include "base/numbers.h"
#include "quivenal/keywords.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ega/ega.h"
#include "host/testing/testinput.h"
#include "pc/pc.h"
#include "quivenal/calendar.h"
#include "quivenal/ephemeris.h"
#include "quivenal/palette.h"
#include "quivenal/prompts.h"
#include "quivenal/state.h"
#include "quivenal/zones.h"
#include "support/console_text.h"
#include "support/dates.h"
#include "support/support.h"

using namespace quivenal;

namespace {

class KeywordTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetSharedState();
        resetZones();
        resetEquinoxPoints();
        resetPalettes();
        ega::resetEga();
        testinput::reset();
    }
};

using testsupport::dateParts;
using testsupport::textAt;

void applyAll(const std::vector<std::string>& keywords) {
    for (const std::string& keyword : keywords) applyKeyword(keyword);
}

// Puts brackets round each keyword so that blanks and empty texts show in a failure message: "
// NOCITY" prints as [ NOCITY].
std::string describe(const std::vector<std::string>& keywords) {
    std::string text;
    for (const std::string& keyword : keywords) text += "[" + keyword + "]";
    return text;
}

TEST_F(KeywordTest, SwitchesAndModesIgnoringCase) {
    struct Case {
        std::vector<std::string> keywords;
        std::function<bool()> holds;
    };
    // The conditions are functions because they must read the settings after the keywords have
    // run. Near misses such as " NOCITY" follow a CITY, so the switch is on and would visibly go
    // off if they were accepted. LIGHT after REV shows that shadeShift stays at 180 until NORM
    // clears it.
    const Case cases[] = {
        {{"CITY", "nocity"}, [] { return !settings.showCities; }},
        {{"CITY", "NoCity"}, [] { return !settings.showCities; }},
        {{"city"}, [] { return settings.showCities; }},
        {{"CITY", " NOCITY"}, [] { return settings.showCities; }}, // not a keyword
        {{"CITY", "NOCITYX"}, [] { return settings.showCities; }},
        {{"mark"}, [] { return settings.markCities; }},
        {{"MARK", "NOMARK"}, [] { return !settings.markCities; }},
        {{"SHOWLL"}, [] { return settings.showLineNumbers; }},
        {{"SHOWLL", "HIDELL"}, [] { return !settings.showLineNumbers; }},
        {{"SHOWMN"}, [] { return settings.showMapName; }},
        {{"SHOWMN", "hidemn"}, [] { return !settings.showMapName; }},
        {{"noram"}, [] { return !settings.useRam; }},
        {{"FAST"}, [] { return settings.fastShading; }},
        {{"FAST", "SLOW"}, [] { return !settings.fastShading; }},
        {{"SOUND"}, [] { return !settings.quiet; }},
        {{"SOUND", "QUIET"}, [] { return settings.quiet; }},
        {{"NOCOPY"}, [] { return !settings.showNotice; }},
        {{"NONE"}, [] { return settings.legendMode == NoLegend; }},
        {{"NONE", "TIME"}, [] { return settings.legendMode == TimeLegend; }},
        {{"NONE", "TIMEB"}, [] { return settings.legendMode == TimeLegend; }},
        {{"SUN"}, [] { return settings.legendMode == SunLegend; }},
        {{"SUN", "FULL"}, [] { return settings.legendMode == FullLegend; }},
        {{"REV"}, [] { return settings.screenMode == RevMode && settings.shadeShift == 180; }},
        {{"REV", "NORM"},
         [] { return settings.screenMode == NormMode && settings.shadeShift == 0; }},
        {{"REV", "LIGHT"},
         [] { return settings.screenMode == LightMode && settings.shadeShift == 180; }},
        {{"dark"}, [] { return settings.screenMode == DarkMode; }},
        {{"BOGUS", "", "X"},
         [] { return settings.legendMode == FullLegend && settings.mapNumber == 1; }},
        {{}, [] { return !settings.preciseSun && !settings.showTwilight; }},
        {{"precise"}, [] { return settings.preciseSun; }},
        {{"PRECISE", "SIMPLE"}, [] { return !settings.preciseSun; }},
        {{"PRECISE7"}, [] { return !settings.preciseSun; }},
        {{"SIMPLE", "PRECISE "}, [] { return !settings.preciseSun; }},
        {{"Twilight"}, [] { return settings.showTwilight; }},
        {{"TWILIGHT", "NOTWILIGHT"}, [] { return !settings.showTwilight; }},
        {{"TWILIGHTS", "NOTWILIGHT6"}, [] { return !settings.showTwilight; }},
        {{}, [] { return !settings.showMoon; }},
        {{"moon"}, [] { return settings.showMoon; }},
        {{"MOON", "NOMOON"}, [] { return !settings.showMoon; }},
        {{"MOONS", "MOON "}, [] { return !settings.showMoon; }},
    };
    for (const Case& c : cases) {
        SetUp();
        applyAll(c.keywords);
        EXPECT_TRUE(c.holds()) << describe(c.keywords);
    }
}

TEST_F(KeywordTest, MapNumbers) {
    struct Case {
        std::vector<std::string> keywords;
        int16_t mapNumber;
    };
    // What follows MAP must be a whole number to its last character; blanks or a plus in front are
    // accepted, one blank behind is not, and a text that fails gives map 0. 99999 also gives 0,
    // where cutting it to 16 bits would give -31073.
    const Case cases[] = {
        {{"MAP12"}, 12}, {{"map3"}, 3},
        {{"MAP"}, 0},    {{"MAPX"}, 0},
        {{"MAP 3"}, 3},  {{"MAP 3 "}, 0},
        {{"MAP+4"}, 4},  {{"MAP99999"}, 0},
        {{"NOMAP"}, 0},  {{"MAP7", "MAINMAP"}, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        applyAll(c.keywords);
        EXPECT_EQ(settings.mapNumber, c.mapNumber) << describe(c.keywords);
    }
}

TEST_F(KeywordTest, LineSpacingAlwaysTurnsLinesOn) {
    struct Case {
        std::string keyword;
        double spacingDeg;
    };
    const Case cases[] = {
        {"LINE", 20},      {"LINEX", 20},     {"LINE0.5", 1},  {"LINE15", 15},
        {"line 7.5", 7.5}, {"LINE-3", 1},     {"LINE1e1", 10}, {"LINE.25E2", 25},
        {"LINE15 ", 20},   {"LINE1e999", 20}, {"LINEinf", 20}, {"LINE1.5.", 20},
    };
    for (const Case& c : cases) {
        SetUp();
        // LINE30 and NOLINE come first so that nothing passes by accident: the lines are off, and
        // a result of 20 is the fallback and not the old spacing. Numbers below 1, such as 0.5 and
        // -3, are raised to 1, while text that is no number or overflows gives 20.
        applyAll({"LINE30", "NOLINE", c.keyword});
        EXPECT_TRUE(settings.showLines) << c.keyword;
        EXPECT_DOUBLE_EQ(settings.lineSpacing, c.spacingDeg) << c.keyword;
    }
    applyKeyword("NOLINE");
    EXPECT_FALSE(settings.showLines);
}

TEST_F(KeywordTest, ColourPairs) {
    const PaletteTable original = palette;
    // Five digits are an index and two colours of two digits: 1, 02 and 63 set entry 1 to 2 and
    // entry 1 + 8 = 9 to 63.
    applyKeyword("COL10263");
    EXPECT_EQ(palette[1], 2);
    EXPECT_EQ(palette[9], 63);
    applyKeyword("color71500");
    EXPECT_EQ(palette[7], 15);
    EXPECT_EQ(palette[15], 0);

    // A first digit of 8 is refused, as its pair would be entries 8 and 16. The others have a
    // letter, a sign, a blank or nothing where a digit is needed, and must leave the whole table
    // as it was.
    for (const char* unchanged : {"COL81234", "COLABCDE", "COL-1234", "COL", "COL1234 "}) {
        const PaletteTable before = palette;
        applyKeyword(unchanged);
        EXPECT_EQ(palette, before) << unchanged;
    }
    EXPECT_EQ(palette[16], original[16]);
}

TEST_F(KeywordTest, KeepVideoMemoryFollowsHideChangesUnlessPs2Bug) {
    struct Case {
        std::vector<std::string> keywords;
        bool keepVideoMemory;
    };
    // The flag holds when changes are hidden and PS2BUG was not given, in whichever order the two
    // arrive.
    const Case cases[] = {
        {{"HIDECH"}, true},
        {{"HIDECH", "SHOWCH"}, false},
        {{"HIDECH", "PS2BUG"}, false},
        {{"PS2BUG", "HIDECH"}, false},
        {{"PS2BUG", "hidech", "CITY"}, false},
    };
    for (const Case& c : cases) {
        SetUp();
        applyAll(c.keywords);
        EXPECT_EQ(ega::egaState.keepVideoMemory, c.keepVideoMemory) << describe(c.keywords);
    }
    // Recomputed after any keyword, even one that changes nothing.
    SetUp();
    // Set directly, so the flag does not follow until a keyword is applied.
    settings.hideChanges = true;
    applyKeyword("NOTHING");
    EXPECT_TRUE(ega::egaState.keepVideoMemory);
}

TEST_F(KeywordTest, EquinoxPointsTakeDateFieldsWithTheirYearWindow) {
    struct Case {
        std::string keyword;
        DateParts parts;
    };
    // Two-digit years from 46 up belong to the 1900s and those up to 45 to the 2000s. A field that
    // is no number counts as 0, as the x for the hour does. In the last case the text up to the
    // first separator is passed over, 89 included, so 3 is read as the year 2003 and 20 as the
    // month.
    const Case cases[] = {
        {"EQUI 89/3/20 15:28", dateParts(1989, 3, 20, 15, 28)},
        {"EQUI 45/3/20", dateParts(2045, 3, 20, 0, 0)},
        {"EQUI 46/9/23", dateParts(1946, 9, 23, 0, 0)},
        {"equi 1989/3/20:x:30", dateParts(1989, 3, 20, 0, 30)},
        {"EQUI89/3/20", dateParts(2003, 20, 0, 0, 0)},
    };
    // The points pile up over the cases, with no reset between them, so the count is also the slot
    // of the newest one.
    int count = 0;
    for (const Case& c : cases) {
        applyKeyword(c.keyword);
        ++count;
        ASSERT_EQ(equinoxPoints.equinoxCount, count) << c.keyword;
        EXPECT_DOUBLE_EQ(equinoxPoints.equinoxDay[count], dayNumberOf(c.parts)) << c.keyword;
    }
}

TEST_F(KeywordTest, ZonesKeepTheirCaseAndPcZoneFindsThem) {
    applyKeyword("zone est Est -5 Edt -4 88/4/3/7 88/10/30/6");
    ASSERT_EQ(zones.zoneCount, 1);
    EXPECT_EQ(zones.zoneTable[1].key, "EST");
    EXPECT_EQ(zones.zoneTable[1].standardName, "Est");
    EXPECT_EQ(zones.zoneTable[1].daylightName, "Edt");

    // The key was stored in capitals, so the name is found in either case, with or without a blank
    // before it. GMT needs no ZONE keyword, being entry 0 of the table.
    applyKeyword("PCZONE est");
    EXPECT_EQ(zones.pcZone.key, "EST");
    applyKeyword("PCZONEGMT");
    EXPECT_EQ(zones.pcZone.key, "GMT");
    applyKeyword("pczoneEST");
    EXPECT_EQ(zones.pcZone.standardOffset, -5);
}

TEST_F(KeywordTest, ShowZoneListsTableThenPcAndHomeZone) {
    applyKeyword("ZONE EST EST -5");
    applyKeyword("PCZONE EST");
    applyKeyword("SHOWZONE");
    EXPECT_EQ(textAt(1),
              "   0     GMT     GMT     GMT     0.000     0.000       0.000000       0.000000");
    EXPECT_EQ(textAt(2),
              "   1     EST     EST            -5.000    -5.000       0.000000       0.000000");
    // The numbering runs on past the table: 2 is the PC zone just chosen, 3 the home zone, still
    // GMT.
    EXPECT_EQ(textAt(3).substr(0, 12), "   2     EST");
    EXPECT_EQ(textAt(4).substr(0, 12), "   3     GMT");
    EXPECT_EQ(textAt(5), "");
}

TEST_F(KeywordTest, HelpWritesTheHelpScreenWithoutWaiting) {
    for (const char* keyword : {"HELP", "help", "?"}) {
        // Cleared each time, or the text left by the keyword before would satisfy the check.
        console::clearScreen();
        applyKeyword(keyword);
        EXPECT_EQ(textAt(1), "QUIVENAL 3.01, 88/11/27") << keyword;
    }
}

TEST_F(KeywordTest, ParamBufferHoldsTheRawTextCutTo80) {
    applyKeyword("Zone abc");
    EXPECT_EQ(paramBuffer, "Zone abc");
    applyKeyword(std::string(100, 'm'));
    EXPECT_EQ(paramBuffer, std::string(80, 'm'));
    // MAP then 76 digits of a huge number: still no overflow, no map.
    applyKeyword("MAP" + std::string(97, '9'));
    EXPECT_EQ(settings.mapNumber, 0);
}

TEST(TextToNumber, StandardConversions) {
    struct IntegerCase {
        const char* text;
        std::optional<int32_t> value;
    };
    // Blanks are allowed in front but not behind, and the whole text must be used up. Failure is
    // an empty optional, which keeps "" apart from a real 0. Values one past the 32-bit limit are
    // refused, not wrapped.
    const IntegerCase integers[] = {
        {"12", 12},
        {"  -7", -7},
        {"+3", 3},
        {"3 ", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"1x", std::nullopt},
        {"2147483647", 2147483647},
        {"2147483648", std::nullopt},
        {"-2147483648", INT32_MIN},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : integers) EXPECT_EQ(textToInteger(c.text), c.value) << c.text;

    struct RealCase {
        const char* text;
        std::optional<double> value;
    };
    // A digit is needed on at least one side of the point, and after an e. Values too large for a
    // double, nan and hexadecimal are refused.
    const RealCase reals[] = {
        {"0.5", 0.5},
        {" -2.25", -2.25},
        {"+.5", 0.5},
        {"1.", 1.0},
        {"1e3", 1000},
        {"1E-2", 0.01},
        {"1e+2", 100},
        {"e3", std::nullopt},
        {".", std::nullopt},
        {"1e", std::nullopt},
        {"1 ", std::nullopt},
        {"nan", std::nullopt},
        {"1e400", std::nullopt},
        {"0x10", std::nullopt},
        {"--1", std::nullopt},
    };
    for (const auto& c : reals) EXPECT_EQ(textToReal(c.text), c.value) << c.text;
}

// HOME keeps the rest of its text as typed, a place line; one whose position is no place on
// the earth, or that has no name, leaves the home place there was.
TEST_F(KeywordTest, HomeTakesAPlaceLineOnTheEarth) {
    struct Case {
        std::string keyword;
        std::string homePlace; // after it, following HOME 1 2 Before
    };
    // The stored text starts right after HOME, so it keeps its separator, a blank or a slash. The
    // limits themselves are valid (90, -180), and 190 is refused, not wrapped to -170. In "48 2
    // !Y" the mark does not count as a name.
    const Case cases[] = {
        {"HOME 48.86 2.35 Paris !Y PARIS", " 48.86 2.35 Paris !Y PARIS"},
        {"home/-33.9/151.2/Sydney", "/-33.9/151.2/Sydney"},
        {"HOME 90 -180 Edge", " 90 -180 Edge"},
        {"HOME 90.5 0 North", " 1 2 Before"},
        {"HOME 0 180.1 East", " 1 2 Before"},
        {"HOME 0 190 East", " 1 2 Before"},
        {"HOME 48N 2 Paris", " 1 2 Before"},
        {"HOME 48 x Paris", " 1 2 Before"},
        {"HOME 48 2", " 1 2 Before"},
        {"HOME 48 2 !Y", " 1 2 Before"},
        {"HOME", " 1 2 Before"},
    };
    for (const Case& c : cases) {
        // Gives each case a known place to fall back on, so a refused line is seen to change
        // nothing.
        applyKeyword("HOME 1 2 Before");
        applyKeyword(c.keyword);
        EXPECT_EQ(ega::codesOf(settings.homePlace), c.homePlace) << c.keyword;
    }
}

class ConfigFileTest : public KeywordTest {
  protected:
    void SetUp() override {
        KeywordTest::SetUp();
        // With no data folders, the tests read just the files they write themselves. TearDown puts
        // the path back for the tests that follow.
        dos::setDataPath({});
    }
    void TearDown() override { dos::resetDataPath(); }
    testsupport::TempDir directory{true};
};

TEST_F(ConfigFileTest, AppliesLinesLongerThanTwoCharacters) {
    // A 101-character LINE keyword: only 80 characters count, so its spacing is 2, not 25.
    const std::string longLine = "LINE" + std::string(75, '0') + "25" + std::string(20, '0');
    // Lines of one or two characters, ? and NO, are skipped, and SUN with three is applied. CITY
    // ends in a carriage return as well, which must not stay on the keyword or it would not match.
    directory.write("quconfig.dat", "CITY\r\n?\nSUN\n" + longLine + "\nMAP 3 \nSOUND\nNO\n");
    readConfigFile();
    EXPECT_TRUE(settings.showCities);
    EXPECT_EQ(settings.legendMode, SunLegend);
    EXPECT_EQ(console::screenLine(1).find("QUIVENAL"), std::string::npos) << "? was applied";
    EXPECT_DOUBLE_EQ(settings.lineSpacing, 2);
    EXPECT_EQ(settings.mapNumber, 0); // the trailing blank makes the number invalid
    EXPECT_FALSE(settings.quiet);
    EXPECT_EQ(paramBuffer, "SOUND"); // the two-character line was not applied
}

// The bundled file, the user's and the current directory's, each over the one before; the
// current directory's is not read again when it is the user's folder itself.
TEST_F(ConfigFileTest, LayersApplyInTurnAndEachFileOnce) {
    testsupport::TempDir data, user;
    data.write("quconfig.dat", "CITY\nLINE10\nSOUND\n");
    user.write("QUCONFIG.DAT", "LINE20\nMARK\n");
    directory.write("quconfig.dat", "LINE30\nQUIET\n");
    dos::setDataPath({data.path()});
    dos::setUserFolder(user.path());
    // The result lists the files read, in order. LINE stands in all three, so 30 shows that the
    // last one wins; CITY and MARK show that settings from earlier files survive when later ones
    // don't mention them.
    const std::vector<std::string> expected = {data.file("quconfig.dat"), user.file("QUCONFIG.DAT"),
                                               "quconfig.dat"};
    EXPECT_EQ(readConfigFile(), expected);
    EXPECT_TRUE(settings.showCities);
    EXPECT_TRUE(settings.markCities);
    EXPECT_TRUE(settings.quiet);
    EXPECT_DOUBLE_EQ(settings.lineSpacing, 30);

    // Back to defaults, so that the spacing of 30 has to come from the second reading.
    resetSharedState();
    dos::setUserFolder(directory.path());
    EXPECT_EQ(readConfigFile(), (std::vector<std::string>{data.file("quconfig.dat"),
                                                          directory.file("quconfig.dat")}));
    EXPECT_DOUBLE_EQ(settings.lineSpacing, 30);
    // TearDown restores the data path but not the user folder, so the test undoes this one itself.
    dos::setUserFolder("");
}

TEST_F(ConfigFileTest, MissingFileChangesNothing) {
    readConfigFile();
    EXPECT_EQ(settings.mapNumber, 1);
    EXPECT_TRUE(settings.quiet);
}

} // namespace
