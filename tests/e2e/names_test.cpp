// Names written in UTF-8, as the host's editors save them, in the place file, the
// configuration and at the P prompt: the clock shows them as the same names written in code
// page 437 bytes, says which characters it had to replace, and writes them back to text
// snapshots as the same UTF-8.
#include <gtest/gtest.h>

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

TEST(Names, Utf8PlacesDrawAsTheSameNamesInCodePageBytes) {
    const ClockRun utf8 = runClock("47.37 8.54 Zürich !+1\n"
                                   "-23.55 -46.63 São Paulo\n"
                                   "47.68 17.63 Győr\n"
                                   "51.78 19.46 Łódź\n",
                                   "");
    // What the names are in code page 437, with the nearest letters it has: an old file of
    // code page bytes, read as it always was.
    const ClockRun cp437 = runClock("47.37 8.54 Z\x81rich !+1\n"
                                    "-23.55 -46.63 Sao Paulo\n"
                                    "47.68 17.63 Gy\x94r\n"
                                    "51.78 19.46 L\xA2"
                                    "dz\n",
                                    "");
    ASSERT_EQ(utf8.exitCode, 0) << utf8.err;
    ASSERT_EQ(cp437.exitCode, 0) << cp437.err;
    ASSERT_FALSE(utf8.picture.empty());
    EXPECT_TRUE(utf8.picture.pixels == cp437.picture.pixels);
    EXPECT_EQ(utf8.err, "quivenal.dat:2: code page 437 lacks ã (shown as \"a\")\n"
                        "quivenal.dat:3: code page 437 lacks ő (shown as \"ö\")\n"
                        "quivenal.dat:4: code page 437 lacks Ł (shown as \"L\"), ź (shown as "
                        "\"z\")\n");
    EXPECT_EQ(cp437.err, "");

    // The label is one cell a character: Zürich's local time starts one cell after its six
    // letters. Its marker is at x 335, row 83 of the world; the label 7 pixels right of it,
    // 4 rows up; the time's black background 6 + 1 cells further on, at x 398.
    const uint32_t ocean = utf8.picture.at(390, 70);
    const uint32_t timeBackground = 0x000000;
    EXPECT_EQ(utf8.picture.at(397, 80), ocean);
    EXPECT_EQ(utf8.picture.at(398, 80), timeBackground);
    EXPECT_EQ(utf8.picture.at(437, 80), timeBackground);
    EXPECT_EQ(utf8.picture.at(438, 80), ocean);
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
