// The converter's file patterns: capitals, path, extension, and the output names of a
// wild-card run; the kind a marker names.
#include "regrid/regrid.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace regrid;

TEST(RegridSpec, SplitsPathAndExtension) {
    struct Case {
        const char* parameter;
        const char* text;
        const char* path;
        const char* ext;
    };
    const Case cases[] = {
        {"map*.ega", "MAP*.EGA", "", "EGA"},
        {"NEW\\*.MAP", "NEW\\*.MAP", "NEW\\", "MAP"},
        {"new/*.map", "NEW/*.MAP", "NEW/", "MAP"},
        {"c:map2.ega", "C:MAP2.EGA", "C:", "EGA"},
        {"NEW\\*", "NEW\\*", "NEW\\", ""},          // no dot
        {"NEW\\*.", "NEW\\*.", "NEW\\", ""},        // the dot is the last character
        {"A.B.C", "A.B.C", "", "C"},                // the last dot
        {"../maps/*", "../MAPS/*", "../MAPS/", ""}, // a dot in a directory is not the extension
        {"./x.y/z.map", "./X.Y/Z.MAP", "./X.Y/", "MAP"},
        {"ümap.ega", "üMAP.EGA", "", "EGA"}, // only ASCII letters change
    };
    for (const auto& c : cases) {
        const FileSpec spec = splitSpec(c.parameter);
        EXPECT_EQ(spec.text, c.text) << c.parameter;
        EXPECT_EQ(spec.path, c.path) << c.parameter;
        EXPECT_EQ(spec.ext, c.ext) << c.parameter;
    }
}

// A parameter is taken whole, however long, and keeps its typed spelling beside the capitals.
TEST(RegridSpec, IsTakenWholeAndAsTyped) {
    const std::string directory(71, 'l');
    const FileSpec spec = splitSpec(directory + "/Keep.ega.new");
    EXPECT_EQ(spec.text, std::string(71, 'L') + "/KEEP.EGA.NEW");
    EXPECT_EQ(spec.ext, "NEW");
    EXPECT_EQ(spec.typed, directory + "/Keep.ega.new");
    EXPECT_EQ(spec.typedPath, directory + "/");
    EXPECT_EQ(spec.typedExt, "new");
}

TEST(RegridSpec, NamesOutputsOfAWildCardRun) {
    struct Case {
        const char* entry;
        const char* path;
        const char* ext;
        const char* expected;
    };
    const Case cases[] = {
        {"MAP1.EGA", "NEW\\", "MAP", "NEW\\MAP1.MAP"},
        {"MAP5", "NEW\\", "MAP", "NEW\\MAP5.MAP"},   // a name without a dot gets one
        {"MAP1.EGA", "NEW\\", "", "NEW\\MAP1."},     // an empty extension
        {"A.B.EGA", "", "MAP", "A.MAP"},             // up to the first dot
        {"map3.ega", "OUT/", "EGA", "OUT/map3.EGA"}, // the name as the directory holds it
    };
    for (const auto& c : cases)
        EXPECT_EQ(wildOutputName(c.entry, c.path, c.ext), c.expected) << c.entry;
}

TEST(RegridSpec, TakesEveryOtherMarkerAsTheOldKind) {
    struct Case {
        const char* marker;
        int format;
    };
    const Case cases[] = {{"!1", Quivenal1Format}, {"!N", QuivenalNFormat},
                          {"!0", Quivenal0Format}, {"!2", Quivenal0Format},
                          {"!n", Quivenal0Format}, {"!1x", Quivenal0Format}};
    for (const auto& c : cases) EXPECT_EQ(formatOfMarker(c.marker), c.format) << c.marker;
}

} // namespace
