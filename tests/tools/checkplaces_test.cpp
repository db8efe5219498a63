// The place check of tools/make-data.sh run as the data step runs it, against the gazetteer and
// zone table that Debian installs: the shipped places come out clean, and a small set of
// faulty or otherwise spelt places is listed line by line.
#include <gtest/gtest.h>

#include <string>

#include "support/support.h"

namespace {

const std::string SourceDir = QUIVENAL_SOURCE_DIR;

testsupport::RunResult runCheck(const std::string& dataDir, const std::string& explained) {
    const std::string node = testsupport::findOnPath("node");
    EXPECT_FALSE(node.empty()) << "node is needed (Debian package nodejs)";
    return testsupport::run(node.empty() ? "/bin/false" : node,
                            {SourceDir + "/tools/checkplaces.mjs", "--data=" + dataDir,
                             "--gazetteer=/usr/share/libgweather-4/Locations.xml",
                             "--zones=/usr/share/zoneinfo/zone1970.tab",
                             "--explained=" + explained});
}

TEST(CheckPlaces, TheShippedPlacesAreCleanOrExplained) {
    const auto result = runCheck(SourceDir + "/data", SourceDir + "/data/SOURCES.md");
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(result.out.find(" 0 without a reason"), std::string::npos) << result.out;
}

TEST(CheckPlaces, ListsPlacesFarFromTheirNameMisspeltSpeltOtherwiseOrInAnotherZone) {
    testsupport::TempDir dir;
    dir.write("quconfig.dat", "CITY\nTZ DHAKA Asia/Dhaka\nTZ SHANGHA Asia/Shanghai\n");
    dir.write("quivenal.dat", "LOCAL\n"
                              "21.92 110.87 Maoming !B DHAKA\n"
                              "23.13 113.26 Guangzhou ! SHANGHA\n"
                              "55.17 -118.8 Grand Prairie\n"
                              "-6.98 -60.27 Natal\n"
                              "-5.78 -35.22 Natal\n"
                              "51.13 1.3 Dover\n"
                              "51.77 19.45 Lodz\n"
                              "51.77 19.45 Łódź\n"
                              "50.06 19.94 Kraków\n");
    dir.write("SOURCES.md", "# Places the check lists\n\n"
                            "- `Grand Prairie` (`quivenal.dat`): a test of the reasons.\n");
    const auto result = runCheck(dir.path(), dir.file("SOURCES.md"));
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    struct Case {
        const char* start; // what the line of the listed place begins with
        bool isListed;
    };
    const Case cases[] = {
        {"quivenal.dat:2: Maoming (21.92 110.87) keeps the time of DHAKA (Asia/Dhaka)", true},
        {"quivenal.dat:3: Guangzhou", false},
        {"quivenal.dat:4: Grand Prairie (55.17 -118.80) is named Grande Prairie", true},
        {"quivenal.dat:5: Natal (-6.98 -60.27) is 24.9 degrees from Natal", true},
        {"quivenal.dat:6: Natal", false},
        // Dover in Kent: the gazetteer's Dover lies in another country
        {"quivenal.dat:7: Dover", false},
        // spelt without the accents of the gazetteer's entry at its spot
        {"quivenal.dat:8: Lodz (51.77 19.45) is spelled Łódź in Locations.xml", true},
        {"quivenal.dat:9: Łódź", false},
        {"quivenal.dat:10: Kraków", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(result.out.find(c.start) != std::string::npos, c.isListed) << c.start << "\n"
                                                                             << result.out;
    EXPECT_NE(result.out.find("; explained: a test of the reasons."), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("4 listed, 3 without a reason"), std::string::npos) << result.out;
}

} // namespace
