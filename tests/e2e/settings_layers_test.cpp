// Settings in layers as a user meets them: the bundled quconfig.dat always, the user's own in
// the user's folder over it, the current directory's over that, the command line last; the
// user's folder's places and maps between the current directory's and the bundled ones; and
// HOME, the user's own city on every map. Each run has a HOME and an XDG_CONFIG_HOME of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/support.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Image;
using testsupport::TempDir;

const fs::path BundledData = fs::path(QUIVENAL_SOURCE_DIR) / "data";
const std::string Unset = "(unset)";

// A user of the machine: a home folder, a configuration folder and the directory the clock
// starts in, each a scratch folder.
struct User {
    TempDir home, config, here;
    std::map<std::string, std::string> env() const {
        return {{"HOME", home.path()}, {"XDG_CONFIG_HOME", config.path()}, {"TZ", "UTC"}};
    }
    std::string folder() const { return config.file("quivenal"); }
    std::string writeOwn(const std::string& name, const std::string& text) const {
        return config.write("quivenal/" + name, text);
    }
};

struct Outcome {
    int exitCode = -1;
    std::string out, err;
    Image picture;
};

// The clock run in the user's current directory: a snapshot with these keywords, or the run
// the options given first ask for.
Outcome runClock(const User& user, std::vector<std::string> arguments, const std::string& data,
                 std::map<std::string, std::string> env = {}) {
    if (arguments.empty() || !arguments.front().starts_with("--"))
        arguments.insert(arguments.begin(), {"--clock=2026-06-21T14:00:01",
                                             "--snapshot=" + user.here.file("x.png"), "NOCOPY"});
    testsupport::RunOptions options;
    options.directory = user.here.path();
    options.env = user.env();
    options.env["QUIVENAL_DATA"] = data;
    for (const auto& [name, value] : env) {
        options.env.erase(name);
        if (value == Unset)
            options.unsetEnv.push_back(name);
        else
            options.env[name] = value;
    }
    const auto ran = testsupport::run(testsupport::builtProgram("quivenal"), arguments, options);
    Outcome run{ran.exitCode, ran.out, ran.err, testsupport::readPng(user.here.file("x.png"))};
    fs::remove(user.here.file("x.png"));
    return run;
}

// A one-line file of the user's, in the user's folder or where the clock starts, goes on top
// of the bundled settings: the bundled cities keep their zones and nothing is said.
TEST(SettingsLayers, AOneLineFileOfTheUsersGoesOnTopOfTheBundledCities) {
    User plain;
    const Outcome reference = runClock(plain, {"LINE30"}, BundledData.string());
    ASSERT_EQ(reference.err, "");
    ASSERT_FALSE(reference.picture.empty());
    for (const bool isInUserFolder : {true, false}) {
        User user;
        if (isInUserFolder)
            user.writeOwn("quconfig.dat", "LINE30\n");
        else
            user.here.write("quconfig.dat", "LINE30\n");
        const Outcome run = runClock(user, {}, BundledData.string());
        EXPECT_EQ(run.exitCode, 0) << isInUserFolder;
        EXPECT_EQ(run.err, "") << isInUserFolder;
        EXPECT_TRUE(run.picture.pixels == reference.picture.pixels) << isInUserFolder;
    }
}

// Each layer is applied over the ones before it, and its warnings name it by its path.
TEST(SettingsLayers, EachLayerOverridesTheOneBefore) {
    TempDir data;
    fs::copy_file(BundledData / "Map1.EGA", data.file("Map1.EGA"));
    data.write("quivenal.dat", "GMT\n51.5 -0.1 London\n40.7 -74.0 New York\n");
    data.write("quconfig.dat", "CITY\nLINE10\nNOCTIY1\n");
    struct Case {
        std::string own, here;
        std::vector<std::string> arguments;
        const char* spacing;              // the LINE keyword that wins
        std::vector<std::string> unknown; // the layers' unknown keywords, in the order said
    };
    const Case cases[] = {
        {"", "", {}, "LINE10", {"NOCTIY1"}},
        {"LINE20\nNOCTIY2\n", "", {}, "LINE20", {"NOCTIY1", "NOCTIY2"}},
        {"", "LINE30\nNOCTIY3\n", {}, "LINE30", {"NOCTIY1", "NOCTIY3"}},
        {"LINE20\nNOCTIY2\n", "LINE30\nNOCTIY3\n", {}, "LINE30", {"NOCTIY1", "NOCTIY2", "NOCTIY3"}},
        {"LINE20\n", "LINE30\n", {"LINE45"}, "LINE45", {"NOCTIY1"}},
    };
    for (const Case& c : cases) {
        User user, plain;
        std::map<std::string, std::string> where = {{"NOCTIY1", data.file("quconfig.dat") + ":3"}};
        if (!c.own.empty()) where["NOCTIY2"] = user.writeOwn("quconfig.dat", c.own) + ":2";
        if (!c.here.empty()) where["NOCTIY3"] = "quconfig.dat:2";
        if (!c.here.empty()) user.here.write("quconfig.dat", c.here);
        const Outcome run = runClock(user, c.arguments, data.path());
        const Outcome reference = runClock(plain, {c.spacing}, data.path());
        std::string err;
        for (const std::string& keyword : c.unknown)
            err += where[keyword] + ": unknown keyword \"" + keyword + "\": ignored\n";
        EXPECT_EQ(run.err, err) << c.spacing;
        ASSERT_FALSE(run.picture.empty()) << c.spacing;
        EXPECT_TRUE(run.picture.pixels == reference.picture.pixels) << c.spacing;
    }
}

// The user's folder is $XDG_CONFIG_HOME/quivenal when the variable is an absolute path, else
// ~/.config/quivenal; a relative one is not looked into.
TEST(SettingsLayers, TheUsersFolderFollowsXdgConfigHomeOrElseHome) {
    struct Case {
        std::string config; // a value for XDG_CONFIG_HOME: "config" stands for the scratch one
        bool isInConfig;    // else in ~/.config
    };
    const Case cases[] = {{"config", true}, {"relative", false}, {"", false}, {Unset, false}};
    for (const Case& c : cases) {
        User user;
        const std::string inConfig = user.writeOwn("quconfig.dat", "NOCTIY\n");
        const std::string inHome = user.home.write(".config/quivenal/quconfig.dat", "NOCTIY\n");
        user.here.write("relative/quivenal/quconfig.dat", "NOCTIY\n");
        const std::string value = c.config == "config" ? user.config.path() : c.config;
        const Outcome run = runClock(user, {"--check"}, "", {{"XDG_CONFIG_HOME", value}});
        const std::string read = c.isInConfig ? inConfig : inHome;
        EXPECT_EQ(run.err, read + ":1: unknown keyword \"NOCTIY\": ignored\n") << c.config;
        EXPECT_EQ(run.out, read + ", 0 place files and 0 maps read: 1 problem\n") << c.config;
    }
}

// HOME makes the user's city the home place on every map, placed first; the place file's own
// place at that spot, whatever its name, is not placed again. The picture is the one of a
// place file that begins with the city. On the command line the name may be UTF-8.
TEST(SettingsLayers, HomeIsTheHomePlaceOnEveryMapAndIsNotPlacedTwice) {
    TempDir data;
    fs::copy_file(BundledData / "Map1.EGA", data.file("Map1.EGA"));
    fs::copy_file(BundledData / "Map4.EGA", data.file("Map4.EGA"));
    data.write("quconfig.dat", "CITY\nMARK\nTZ PARIS Europe/Paris\n");
    const std::string london = "51.5 -0.1 London\n", newYork = "40.7 -74.0 New York\n";
    struct Case {
        const char* map;
        std::string home;   // a place line
        std::string nearby; // a place of the file at the same spot
        bool isOnCommandLine;
    };
    const Case cases[] = {
        {"MAP1", "48.86 2.35 Paris !Y PARIS", "48.87 2.33 Paname", false},
        {"MAP4", "48.86 2.35 Paris !Y PARIS", "48.87 2.33 Paname", false},
        {"MAP4", "47.37 8.54 Z\xc3\xbcrich !Y", "47.38 8.55 Zurich", true},
        {"MAP4",
         "51.78 19.46 \xc5\x81\xc3\xb3"
         "d\xc5\xba !Y",
         "51.77 19.45 Lodz", true},
    };
    for (const Case& c : cases) {
        User user, plain;
        std::vector<std::string> keywords = {c.map};
        if (c.isOnCommandLine)
            keywords.push_back("HOME " + c.home);
        else
            user.writeOwn("quconfig.dat", "HOME " + c.home + "\n");
        user.here.write("quivenal.dat", "GMT\n" + london + c.nearby + "\n" + newYork);
        plain.here.write("quivenal.dat", "GMT\n" + c.home + "\n" + london + newYork);
        const Outcome run = runClock(user, keywords, data.path());
        const Outcome reference = runClock(plain, {c.map}, data.path());
        EXPECT_EQ(run.err, "") << c.home;
        ASSERT_FALSE(run.picture.empty()) << c.home;
        EXPECT_TRUE(run.picture.pixels == reference.picture.pixels) << c.map << " " << c.home;
    }
}

// --check reads every layer, names a fault of the user's file by its path, and names the files
// it read in its last line; the user's places and maps are counted with the rest.
TEST(SettingsLayers, CheckNamesTheUsersFileByItsPath) {
    User user;
    const std::string own =
        user.writeOwn("quconfig.dat", "CITY\nNOCTIY\nHOME 95 2 Nowhere\nHOME 48.86 2.35 Paris ! "
                                      "NOPE\n");
    fs::copy_file(BundledData / "Map4.EGA", user.folder() + "/Map40.EGA");
    user.writeOwn("qui40.dat", "GMT\n48.86 2.35 Paris\n");
    const Outcome run = runClock(user, {"--check"}, BundledData.string());
    EXPECT_EQ(run.err, own + ":2: unknown keyword \"NOCTIY\": ignored\n" + own +
                           ":3: \"HOME 95 2 Nowhere\": latitude \"95\" is not a number from -90 "
                           "to 90: ignored\n" +
                           own + ":4: no zone NOPE is defined: Paris shows the time in GMT\n");
    EXPECT_EQ(run.out, (BundledData / "quconfig.dat").string() + ", " + own +
                           ", 31 place files and 31 maps read: 3 problems\n");
    EXPECT_EQ(run.exitCode, 1);
}

// --settings names each layer's file and whether it is read, and the folders in their order.
TEST(SettingsLayers, TheSettingsOptionListsTheLayersAndTheFolders) {
    User user;
    user.writeOwn("quconfig.dat", "CITY\n");
    const std::string here = fs::canonical(user.here.path()).string();
    const Outcome run = runClock(user, {"--settings", "NOCOPY", "MAP4"}, BundledData.string());
    const std::string bundled = BundledData.string();
    EXPECT_EQ(run.out, "Settings, each layer applied over the ones before it:\n"
                       "  built in            map1\n"
                       "  bundled             " +
                           bundled + "/quconfig.dat\n" + "  your own            " + user.folder() +
                           "/quconfig.dat\n" + "  current directory   " + here +
                           "/quconfig.dat (no such file)\n"
                           "  command line        NOCOPY MAP4\n"
                           "  P key               the lines typed while the clock runs\n"
                           "Place files, maps and fonts, looked for nearest first:\n"
                           "  current directory   " +
                           here + "\n" + "  your own            " + user.folder() + "\n" +
                           "  bundled             " + bundled + "\n");
    EXPECT_EQ(run.exitCode, 0);

    // Started in the user's folder, the clock reads its file once.
    User inside;
    inside.writeOwn("quconfig.dat", "CITY\n");
    testsupport::RunOptions options;
    options.directory = inside.folder();
    options.env = inside.env();
    options.env["QUIVENAL_DATA"] = "";
    const auto listed =
        testsupport::run(testsupport::builtProgram("quivenal"), {"--settings"}, options);
    EXPECT_NE(listed.out.find("  bundled             no data folder: the data path is off\n"
                              "  your own            " +
                              inside.folder() + "/quconfig.dat\n" + "  current directory   " +
                              fs::canonical(inside.folder()).string() +
                              "/quconfig.dat (the same file as above: read once)\n"),
              std::string::npos)
        << listed.out;
}

// Nothing is made in the user's home: not the folder the clock reads, nor anything else.
TEST(SettingsLayers, ARunMakesNothingInTheHomeFolder) {
    User user;
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, {"--check"}, {"--settings"}}) {
        const Outcome run =
            runClock(user, arguments, BundledData.string(), {{"XDG_CONFIG_HOME", Unset}});
        EXPECT_EQ(run.exitCode, 0) << run.err;
    }
    EXPECT_TRUE(user.home.list().empty());
    EXPECT_TRUE(user.config.list().empty());
}

} // namespace
