// Names written in UTF-8, as the host's editors save them, in the place file, the
// configuration and at the P prompt: place names show every letter of code page 437 and of
// the companion glyph tables, the clock says which characters it had to replace, and text
// snapshots give the names back as the same UTF-8.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/support.h"

namespace {

using testsupport::Image;
using testsupport::TempDir;

struct ClockRun {
    int exitCode = -1;
    std::string err;
    Image picture;
    std::string text; // the text snapshot, when the script takes one
};

ClockRun runClock(const std::string& places, const std::string& config,
                  const std::string& script = "") {
    TempDir dir;
    dir.write("quivenal.dat", places);
    if (!config.empty()) dir.write("quconfig.dat", config);
    std::vector<std::string> arguments = {"--headless", "--clock=2026-06-21T14:00:00"};
    if (script.empty())
        arguments.push_back("--snapshot=" + dir.file("x.png"));
    else
        arguments.push_back("--script=" + dir.write("script.txt", script));
    for (const char* keyword : {"NOCOPY", "CITY", "MARK", "NOMAP"}) arguments.push_back(keyword);
    testsupport::RunOptions options;
    options.directory = dir.path();
    options.env["TZ"] = "UTC";
    options.env["QUIVENAL_DATA"] = "";
    const auto ran = testsupport::run(testsupport::builtProgram("quivenal"), arguments, options);
    return {ran.exitCode, ran.err, testsupport::readPng(dir.file("x.png")),
            dir.exists("x.txt") ? dir.read("x.txt") : ""};
}

// Seven names, each written as its people write it, without its marks, and as the clock
// showed it while its fonts held code page 437 alone (the nearest letter, in code page
// bytes).
struct Spelling {
    const char* accented;
    const char* plain;
    const char* fallback;
};
const Spelling spellings[] = {
    {"Łódź", "Lodz",
     "L\xA2"
     "dz"},
    {"Gdańsk", "Gdansk", "Gdansk"},
    {"São Paulo", "Sao Paulo", "Sao Paulo"},
    {"Tromsø", "Tromso", "Tromso"},
    {"Brașov", "Brasov", "Brasov"},
    {"Plzeň", "Plzen", "Plzen"},
    {"Šiauliai", "Siauliai", "Siauliai"},
};

// Where the place file below puts name k: on the world of NOMAP, its marker on row
// 40 (k + 1), in the 8-pixel font at longitude -100 and in the 14-pixel font at 20.
int markerRow(int k) {
    return 40 * (k + 1);
}
constexpr int SmallColumn = 142, LargeColumn = 355;

std::string placeFile(const char* Spelling::*spelling) {
    std::string file = "GMT\n";
    for (const char* font : {"D", "E"})
        for (int k = 0; k < 7; ++k) {
            const double latitude = 90 - markerRow(k) * 180.0 / 350;
            file += std::to_string(latitude) + (font[0] == 'D' ? " -100 " : " 20 ") +
                    spellings[k].*spelling + " !" + font + "\n";
        }
    return file;
}

// The pixels of a label: the band of rows around its marker, right of it.
std::vector<uint32_t> label(const Image& picture, int column, int k) {
    std::vector<uint32_t> pixels;
    for (int y = markerRow(k) - 8; y <= markerRow(k) + 8; ++y)
        for (int x = column + 6; x < column + 6 + 8 * 10; ++x) pixels.push_back(picture.at(x, y));
    return pixels;
}

TEST(Names, LettersBeyondCodePage437ShowWithTheirMarksInBothFontsOfNames) {
    const ClockRun accented = runClock(placeFile(&Spelling::accented), "");
    const ClockRun plain = runClock(placeFile(&Spelling::plain), "");
    const ClockRun fallback = runClock(placeFile(&Spelling::fallback), "");
    for (const ClockRun* run : {&accented, &plain, &fallback}) {
        ASSERT_EQ(run->exitCode, 0) << run->err;
        ASSERT_FALSE(run->picture.empty());
    }
    EXPECT_EQ(accented.err, "");
    for (int k = 0; k < 7; ++k)
        for (const int column : {SmallColumn, LargeColumn}) {
            const auto shown = label(accented.picture, column, k);
            EXPECT_NE(shown, label(plain.picture, column, k)) << spellings[k].accented;
            EXPECT_NE(shown, label(fallback.picture, column, k)) << spellings[k].accented;
        }
    // The first place is the home place: the legend shows its name with its letters too.
    const auto legendDiffers = [&](const ClockRun& other) {
        for (int y = 321; y < 350; ++y)
            for (int x = 0; x < 640; ++x)
                if (accented.picture.at(x, y) != other.picture.at(x, y)) return true;
        return false;
    };
    EXPECT_TRUE(legendDiffers(plain));
    EXPECT_TRUE(legendDiffers(fallback));
}

// The names' picture, to look at when the glyphs change: QUIVENAL_UPDATE_GOLDEN=1 writes it
// anew.
TEST(Names, TheNamesDrawAsTheGoldenPictureShowsThem) {
    const std::string golden = std::string(QUIVENAL_TEST_DATA_DIR) + "/names.png";
    TempDir dir;
    dir.write("quivenal.dat", placeFile(&Spelling::accented));
    std::vector<std::string> arguments = {"--headless", "--clock=2026-06-21T14:00:00",
                                          "--snapshot=" + dir.file("x.png")};
    for (const char* keyword : {"NOCOPY", "CITY", "MARK", "NOMAP"}) arguments.push_back(keyword);
    testsupport::RunOptions options;
    options.directory = dir.path();
    options.env["TZ"] = "UTC";
    options.env["QUIVENAL_DATA"] = "";
    ASSERT_EQ(testsupport::run(testsupport::builtProgram("quivenal"), arguments, options).exitCode,
              0);
    if (std::getenv("QUIVENAL_UPDATE_GOLDEN"))
        std::filesystem::copy_file(dir.file("x.png"), golden,
                                   std::filesystem::copy_options::overwrite_existing);
    const Image expected = testsupport::readPng(golden);
    ASSERT_FALSE(expected.empty()) << golden;
    EXPECT_TRUE(testsupport::readPng(dir.file("x.png")).pixels == expected.pixels)
        << "the names differ from " << golden;
}

// A file of code page 437 bytes, as place files were written before UTF-8, draws the picture
// it always drew (made by the clock before its companion glyph tables).
TEST(Names, CodePage437PlaceFilesDrawAsTheyAlwaysDid) {
    const ClockRun run = runClock("GMT\n"
                                  "47.37 8.54 Z\x81rich !+1\n"
                                  "60.0 60.0 Krak\xA2w !E\n"
                                  "-23.55 -46.63 Sao Paulo !Y\n"
                                  "51.78 19.46 L\xA2"
                                  "dz !B\n"
                                  "36.72 -4.42 M\xA0laga\n"
                                  "-33.45 -70.67 \xA5u\xA4oa !+3.5\n",
                                  "");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const Image before = testsupport::readPng(std::string(QUIVENAL_TEST_DATA_DIR) + "/cp437.png");
    ASSERT_FALSE(before.empty());
    EXPECT_TRUE(run.picture.pixels == before.pixels);
}

TEST(Names, ALabelIsOneCellALetterAndWhatNoTableHasIsSaid) {
    const ClockRun run = runClock("GMT\n"
                                  "47.37 8.54 Zürich !+1\n"
                                  "50.45 30.52 Київ\n",
                                  "");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "quivenal.dat:3: code page 437 lacks К (shown as \"?\"), и (shown as "
                       "\"?\"), ї (shown as \"?\"), в (shown as \"?\")\n");
    // Zürich's local time starts one cell after its six letters. Its marker is at x 335, row
    // 83 of the world; the label 7 pixels right of it, 4 rows up; the time's black
    // background 6 + 1 cells further on, at x 398.
    const uint32_t ocean = run.picture.at(390, 70);
    const uint32_t timeBackground = 0x000000;
    EXPECT_EQ(run.picture.at(397, 80), ocean);
    EXPECT_EQ(run.picture.at(398, 80), timeBackground);
    EXPECT_EQ(run.picture.at(437, 80), timeBackground);
    EXPECT_EQ(run.picture.at(438, 80), ocean);
}

// HOME's name keeps its letters too, from quconfig.dat and typed after P: the legend shows
// the home place by that name.
TEST(Names, TheHomePlacesNameKeepsItsLettersWhereverHomeIsGiven) {
    const auto typed = [](const char* name) {
        return "key P\ntype HOME 69.65 18.96 " + std::string(name) +
               "\ntype\npasses 1\nsnap x.png\nkey X\n";
    };
    const ClockRun accented = runClock("GMT\n", "", typed("Tromsø"));
    const ClockRun plain = runClock("GMT\n", "", typed("Tromso"));
    const ClockRun configured =
        runClock("GMT\n", "HOME 69.65 18.96 Tromsø\n", "passes 1\nsnap x.png\nkey X\n");
    for (const ClockRun* run : {&accented, &plain, &configured}) {
        ASSERT_EQ(run->exitCode, 0) << run->err;
        EXPECT_EQ(run->err, "");
        ASSERT_FALSE(run->picture.empty());
    }
    const auto legend = [](const Image& picture) {
        return std::vector<uint32_t>(picture.pixels.begin() + 321 * 640, picture.pixels.end());
    };
    EXPECT_NE(legend(accented.picture), legend(plain.picture));
    EXPECT_EQ(legend(accented.picture), legend(configured.picture));
}

TEST(Names, TextSnapshotsWriteTheNamesBackAsTheyWereWritten) {
    // A zone name from the configuration in UTF-8 and in code page bytes, and one typed at
    // the P prompt, listed by SHOWZONE.
    const std::string script = "key P\ntype ZONE GYR Győr 2\ntype SHOWZONE\nsnap x.png\n"
                               "type\nkey Esc\n";
    struct Case {
        const char* config;
        const char* err;
    };
    const Case cases[] = {
        {"ZONE ZRH Zürich 1\n", "P prompt: code page 437 lacks ő (shown as \"ö\")\n"},
        {"ZONE ZRH Z\x81rich 1\n", "P prompt: code page 437 lacks ő (shown as \"ö\")\n"},
    };
    for (const auto& c : cases) {
        const ClockRun run = runClock("GMT\n", c.config, script);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, c.err) << c.config;
        EXPECT_NE(run.text.find("     ZRH  Zürich  "), std::string::npos) << run.text;
        EXPECT_NE(run.text.find("     GYR    Györ  "), std::string::npos) << run.text;
    }
}

} // namespace
