// What the clock says about input it cannot use: one line on standard error for each thing,
// naming where it came from, while the picture and the exit code stay those of the same run
// without the faulty input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "pc/diagnostics.h"
#include "support/support.h"

namespace {

using testsupport::Image;
using testsupport::TempDir;

// Tests that compare two pictures compare them pixel for pixel, so both runs of a pair have to
// start from this same instant.
constexpr const char* Clock = "--clock=2026-03-20T12:00:00";
const std::string Places = "GMT\n51.5 -0.1 London !Y GMT\n40.7 -74.0 New York ! GMT\n";

// An empty string means that the file is not written at all. A case that gives {} still gets the
// default place file, and one that gives a single string replaces the configuration and keeps the
// default places.
struct Files {
    std::string config; // quconfig.dat, none when empty
    std::string places = Places;
};

// Filled by position in the helpers' return statements. err and out are both strings, so swapping
// these two members would still compile and would silently exchange the two streams in every test
// below.
struct ClockRun {
    int exitCode = -1;
    std::string err;
    std::string out;
    Image picture;
};

// Runs the clock headless in a directory of its own, the bundled data out of sight unless a
// data folder is given, and takes the picture of its first pass (or the script's snapshot).
ClockRun runClock(const Files& files, std::vector<std::string> arguments,
                  const std::string& script = "", const std::string& dataFolder = "") {
    // The directory is local to this function, so whatever a test needs from it has to be in the
    // returned value. A test that reads other files afterwards makes its own TempDir and uses
    // runIn or calls run itself.
    TempDir dir;
    if (!files.config.empty()) dir.write("quconfig.dat", files.config);
    if (!files.places.empty()) dir.write("quivenal.dat", files.places);
    std::vector<std::string> all = {"--headless", Clock};
    // A run gets either a snapshot option or a script. A script passed here has to snap to x.png
    // itself, because that is the one picture read back at the end.
    if (script.empty())
        all.push_back("--snapshot=" + dir.file("x.png"));
    else
        all.push_back("--script=" + dir.write("script.txt", script));
    all.insert(all.end(), arguments.begin(), arguments.end());
    testsupport::RunOptions options;
    options.directory = dir.path();
    options.env["TZ"] = "UTC";
    // Set in each run, also when there is no folder to name. The BundledData tests leave the
    // variable unset, and the clock then finds the bundled files by itself, which would change
    // what the runs here have to work with.
    options.env["QUIVENAL_DATA"] = dataFolder;
    const auto ran = testsupport::run(testsupport::builtProgram("quivenal"), all, options);
    return {ran.exitCode, ran.err, ran.out, testsupport::readPng(dir.file("x.png"))};
}

// Each case runs the clock twice: once with the fault, and once with the input that the fault
// should amount to. For LINE0 that is LINE1, for the latitude "4O.7" it is 0, and for an ignored
// line it is the same file without that line. Equal pictures then show that the fault had the
// stated effect and no other.
TEST(Diagnostics, EachIgnoredInputIsNamedOnceAndChangesNothingElse) {
    struct Case {
        const char* what;
        Files faulty;
        std::vector<std::string> faultyArguments;
        Files plain; // the same run without the fault, or with what the fault stands for
        std::vector<std::string> plainArguments;
        // The whole of standard error, compared for equality, so a second message or a repeated
        // one fails the case as surely as a missing one.
        std::string err;
    };
    const Case cases[] = {
        {"misspelt keyword",
         {"CITY\nNOCTIY\n"},
         {},
         {"CITY\n"},
         {},
         "quconfig.dat:2: unknown keyword \"NOCTIY\": ignored\n"},
        {"keyword after a blank",
         {"MARK\n CITY\n"},
         {},
         {"MARK\n"},
         {},
         "quconfig.dat:2: unknown keyword \" CITY\": ignored (a keyword begins at the start of "
         "its line)\n"},
        {"host option with one dash",
         {},
         {"-h"},
         {},
         {},
         "command line: unknown keyword \"-h\": ignored (did you mean --help?)\n"},
        {"unknown zone name",
         {"CITY\nTZ PARIS Europe/Pariss\n"},
         {},
         {"CITY\n"},
         {},
         "quconfig.dat:2: \"TZ PARIS Europe/Pariss\": no such zone in the time-zone database: "
         "ignored\n"},
        {"zone offset that is no number",
         {"ZONE CET CET 1h\n"},
         {},
         {"ZONE CET CET 0\n"},
         {},
         "quconfig.dat:1: \"ZONE CET CET 1h\": offset \"1h\" is not a number of hours: 0 is "
         "used\n"},
        {"unknown PC zone",
         {},
         {"PCZONEXYZ"},
         {},
         {},
         "command line: \"PCZONEXYZ\": no zone XYZ is defined: the PC clock runs in GMT\n"},
        {"unknown zone key of a place",
         {"CITY\n", "GMT\n51.5 -0.1 London !Y GMT\n40.7 -74.0 New York ! NOSUCHKEY\n"},
         {},
         {"CITY\n"},
         {},
         "quivenal.dat:3: no zone NOSUCHKEY is defined: New York shows the time in GMT\n"},
        {"unknown home zone",
         {"CITY\n", "EST\n40.7 -74.0 New York\n"},
         {},
         {"CITY\n", "GMT\n40.7 -74.0 New York\n"},
         {},
         "quivenal.dat:1: no zone EST is defined: times are shown in GMT\n"},
        {"latitude not a number",
         {"CITY\nMARK\n", "GMT\n4O.7 -74.0 New York\n"},
         {},
         {"CITY\nMARK\n", "GMT\n0 -74.0 New York\n"},
         {},
         "quivenal.dat:2: latitude \"4O.7\" of New York is not a number: 0 is used\n"},
        {"latitude beyond the pole, read as written",
         {"CITY\nMARK\n", Places + "91.5 400 Nowhere\n"},
         {},
         {"CITY\nMARK\n"},
         {},
         "quivenal.dat:4: latitude 91.5 of Nowhere is beyond 90 degrees north or south: read as "
         "written\n"},
        {"place line without a name",
         {"CITY\n", Places + "45 10\n"},
         {},
         {"CITY\n"},
         {},
         "quivenal.dat:4: not a place line (latitude longitude name ...): ignored\n"},
        {"first line that begins with a name",
         {"CITY\n", "New York 40.7 -74\n51.5 -0.1 London\n"},
         {},
         {"CITY\n", "0 York 40.7\n51.5 -0.1 London\n"},
         {},
         "quivenal.dat:1: \"New\" is not a number of hours behind universal time (the first "
         "line is a zone name, or hours, a name and hours): 0 is used\n"},
        {"hours that do not end the options",
         {"CITY\n", "GMT\n51.5 -0.1 London !-5R\n"},
         {},
         {"CITY\n", "GMT\n51.5 -0.1 London !R\n"},
         {},
         "quivenal.dat:2: hours \"-5R\" of London are not a number ending the options: no "
         "local time shown\n"},
        {"hours out of range",
         {"CITY\n", "GMT\n51.5 -0.1 London !+40\n"},
         {},
         {"CITY\n", "GMT\n51.5 -0.1 London\n"},
         {},
         "quivenal.dat:2: hours +40 of London lie outside -23.75 to +31.75: no local time "
         "shown\n"},
        {"grid spacing 0",
         {},
         {"LINE0"},
         {},
         {"LINE1"},
         "command line: \"LINE0\": below 1 degree: lines every 1 degree\n"},
        {"grid spacing -5",
         {},
         {"LINE-5"},
         {},
         {"LINE1"},
         "command line: \"LINE-5\": below 1 degree: lines every 1 degree\n"},
        {"grid spacing not a number",
         {},
         {"LINEX"},
         {},
         {"LINE20"},
         "command line: \"LINEX\": \"X\" is not a number: lines every 20 degrees\n"},
        {"map number not a number",
         {},
         {"MAPP7"},
         {},
         {"NOMAP"},
         "command line: \"MAPP7\": \"P7\" is not a map number: no map shown\n"},
        {"map that is not there",
         {"MAP31\n"},
         {},
         {"NOMAP\n"},
         {},
         "quconfig.dat:1: no Map31.EGA here: no map shown\n"},
        {"colour of no feature",
         {},
         {"COL81234"},
         {},
         {},
         "command line: \"COL81234\": not COLnxxyy with a feature n from 0 to 7: ignored\n"},
    };
    for (const Case& c : cases) {
        // The cases are const, so the lists are copied before NOCOPY is added. Without that
        // keyword the clock opens with a help screen that waits for a key, as the Clock tests
        // show.
        std::vector<std::string> faultyArguments = c.faultyArguments;
        faultyArguments.push_back("NOCOPY");
        std::vector<std::string> plainArguments = c.plainArguments;
        plainArguments.push_back("NOCOPY");
        const ClockRun faulty = runClock(c.faulty, faultyArguments);
        const ClockRun plain = runClock(c.plain, plainArguments);
        EXPECT_EQ(faulty.err, c.err) << c.what;
        EXPECT_EQ(plain.err, "") << c.what;
        EXPECT_EQ(faulty.exitCode, 0) << c.what;
        // Has to come before the comparison: two pictures that both failed to load would be equal
        // and let the case pass. Being an ASSERT, it also ends the whole test, so the cases after
        // it do not run.
        ASSERT_FALSE(faulty.picture.empty()) << c.what;
        // Compared inside EXPECT_TRUE so that a failure prints the name of the case and not pixel
        // values.
        EXPECT_TRUE(faulty.picture.pixels == plain.picture.pixels) << c.what;
    }
}

TEST(Diagnostics, PromptKeywordsAreNamedAndEachLineIsSaidOncePerRun) {
    // Two P entries redraw the picture twice: the place file is read three times.
    const Files files{"CITY\n", "GMT\n40.7 -74.0 New York ! NOSUCHKEY\n"};
    // A "type" with nothing after it is the null entry that ends the prompt. NOCTIY is typed at
    // both prompts and MAP31 at the second one only.
    const std::string script = "passes 2\nkey P\ntype NOCTIY\ntype\npasses 2\n"
                               "key P\ntype NOCTIY\ntype MAP31\ntype\npasses 2\nsnap x.png\n";
    const ClockRun run = runClock(files, {"NOCOPY"}, script);
    EXPECT_EQ(run.exitCode, 0);
    // The messages stand in the order in which they first arise: the place file at the start,
    // NOCTIY at the first prompt, MAP31 at the second. The later readings of the place file and
    // the second NOCTIY add nothing.
    EXPECT_EQ(run.err, "quivenal.dat:2: no zone NOSUCHKEY is defined: New York shows the time "
                       "in GMT\n"
                       "P prompt: unknown keyword \"NOCTIY\": ignored\n"
                       "P prompt: no Map31.EGA here: no map shown\n");
    EXPECT_FALSE(run.picture.empty());
}

// At P, what was wrong with a line shows on the row under it until the next line is typed,
// also after the screen has scrolled, and still goes to standard error.
TEST(Diagnostics, PromptShowsWhatWasWrongUnderTheTypedLineUntilTheNext) {
    // The program is run directly here because the test reads several text dumps from the
    // directory after the run, and runClock hands back just one picture.
    TempDir dir;
    // While the text screen is up, a snap to a.png also leaves its text in a.txt, and it is those
    // dumps that the test reads.
    std::string script = "key P\ntype NOCTIY\nsnap a.png\ntype LINEX\nsnap b.png\n";
    // Twelve entries are enough to scroll. Each entry takes two rows, the typed line and the
    // message row under it, so the two earlier entries and these twelve fill 28 rows, and the new
    // prompt makes 29. On 25 rows the top 4 are lost, which are exactly NOCTIY and LINEX.
    for (int line = 1; line <= 12; ++line) script += "type NOCTIY" + std::to_string(line) + "\n";
    // CITY is a valid keyword, so d.png shows what becomes of the last message when the next line
    // has nothing wrong with it. The empty "type" then leaves the prompt, and X ends the run.
    script += "snap c.png\ntype CITY\nsnap d.png\ntype\npasses 1\nkey X\n";
    testsupport::RunOptions options;
    options.directory = dir.path();
    options.env["TZ"] = "UTC";
    options.env["QUIVENAL_DATA"] = "";
    const auto ran =
        testsupport::run(testsupport::builtProgram("quivenal"),
                         {Clock, "--script=" + dir.write("p.txt", script), "NOCOPY"}, options);
    ASSERT_EQ(ran.exitCode, 0) << ran.err;
    const std::string prompt = "Enter parameter (null to end) -";
    const std::string unknown = "unknown keyword \"NOCTIY\": ignored";
    const std::string notANumber = "\"LINEX\": \"X\" is not a number: lines every 20 degrees";
    // The text screen's 25 lines, the empty ones at its foot left out.
    const auto screen = [&](const std::string& name) {
        // Removes line ends from the tail until a single one is left, so "-\n\n\n" becomes "-\n".
        // Blank rows between the prompts stay, and the expected texts below count on them.
        std::string text = dir.read(name);
        while (text.ends_with("\n\n")) text.pop_back();
        return text;
    };
    EXPECT_EQ(screen("a.txt"), prompt + " NOCTIY\n" + unknown + "\n" + prompt + "\n");
    // The message under NOCTIY is gone but its row remains as an empty line, so the rows below it
    // do not move up.
    EXPECT_EQ(screen("b.txt"),
              prompt + " NOCTIY\n\n" + prompt + " LINEX\n" + notANumber + "\n" + prompt + "\n");
    // Scrolled: the last of the twelve lines keeps its message on the next to last row.
    std::string scrolled;
    // The full screen adds up to 25 rows: eleven entries with an emptied message row make 22, the
    // twelfth with its message makes 24, and the waiting prompt is the last.
    for (int line = 1; line <= 11; ++line)
        scrolled += prompt + " NOCTIY" + std::to_string(line) + "\n\n";
    scrolled += prompt + " NOCTIY12\nunknown keyword \"NOCTIY12\": ignored\n" + prompt + "\n";
    EXPECT_EQ(screen("c.txt"), scrolled);
    EXPECT_EQ(screen("d.txt").find("unknown"), std::string::npos) << screen("d.txt");
    // Position 0 requires this message to be the very first thing on standard error. The LINEX
    // message is looked for anywhere, since it follows this one and twelve more come after it.
    EXPECT_EQ(ran.err.find("P prompt: " + unknown + "\n"), 0u) << ran.err;
    EXPECT_NE(ran.err.find("P prompt: " + notANumber + "\n"), std::string::npos) << ran.err;
}

// The counterpart of the MAP31 case above, which runs without a data folder and expects just
// "here". The wording has to tell the user which places were searched.
TEST(Diagnostics, AMapNotFoundNamesTheDataFolderWhenThereIsOne) {
    const ClockRun run =
        runClock({}, {"NOCOPY", "MAP31"}, "", std::string(QUIVENAL_SOURCE_DIR) + "/data");
    EXPECT_EQ(run.err, "command line: no Map31.EGA here or in the data folder: no map shown\n");
    EXPECT_EQ(run.exitCode, 0);
}

} // namespace

namespace {

namespace fs = std::filesystem;

// The same string is passed to the clock as its data folder and used to build the paths expected
// in its messages, so the two agree character for character.
const fs::path BundledData = fs::path(QUIVENAL_SOURCE_DIR) / "data";
// From the world map with the pointer on Greenwich, one step forward and Esc.
const std::string ZoomOnce =
    "key Z\nhold ctrl on\nkey Space\nhold ctrl off\nkey Space\nkey Esc\npasses 2\n"
    "snap x.png\nkey X\n";

// The clock in dir, its data folder data, with a script and the keywords NOCOPY and more.
ClockRun runIn(const TempDir& dir, const std::string& data, const std::string& script,
               std::vector<std::string> keywords = {}) {
    // Unlike runClock, this takes a directory that the caller has prepared and keeps, so damaged
    // or odd files can be placed in it first and other snapshots read from it later. The script is
    // stored there as script.txt, a name the caller's files must leave free.
    std::vector<std::string> all = {"--headless", Clock,
                                    "--script=" + dir.write("script.txt", script), "NOCOPY"};
    all.insert(all.end(), keywords.begin(), keywords.end());
    testsupport::RunOptions options;
    options.directory = dir.path();
    options.env["TZ"] = "UTC";
    options.env["QUIVENAL_DATA"] = data;
    const auto ran = testsupport::run(testsupport::builtProgram("quivenal"), all, options);
    // Scripts that take no snapshot named x.png come through here too. Their tests look at the
    // exit code and the streams, or read their own picture from the directory, and leave this one
    // alone.
    return {ran.exitCode, ran.err, ran.out, testsupport::readPng(dir.file("x.png"))};
}

// Binary mode and the stream buffer iterators keep each byte as it is, white space and NULs
// included, which the map files need because the tests cut and patch them at byte offsets. A file
// that cannot be opened gives an empty string.
std::string contentsOf(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

TEST(DamagedMaps, ZoomLeavesADamagedMapOutWithABeepAndGoesOnAsIfItWereNotListed) {
    // Map 4 (Europe) is the first map after the world to cover Greenwich. In the start
    // directory, cut short after 70 records but with its header, it is listed and passed
    // over; the run then shows what the bundled maps without map 4 show.
    TempDir faultyDir, plainDir, withoutMap4;
    // A map's header is its last 128 bytes. Keeping 70 records of 128 bytes and adding the header
    // gives 8960 + 128 = 9088 bytes, the length named in the expected message. With the header in
    // place the map still has bounds and gets into the zoom's list.
    const std::string europe = contentsOf(BundledData / "Map4.EGA");
    faultyDir.write("Map4.EGA", europe.substr(0, 70 * 128) + europe.substr(europe.size() - 128));
    // Copying a directory onto one that exists puts its entries straight into it, so the maps lie
    // at the top of the new folder, and removing one file leaves a data folder that lacks just map
    // 4.
    fs::copy(BundledData, withoutMap4.path(), fs::copy_options::recursive);
    fs::remove(fs::path(withoutMap4.path()) / "Map4.EGA");
    // The faulty run has an intact map 4 in its data folder, while the plain run has none
    // anywhere. Equal pictures therefore show that a damaged map in the start directory is not
    // replaced by the bundled one of the same name; a FIFO of that name, tested further down, is.
    const ClockRun faulty = runIn(faultyDir, BundledData.string(), ZoomOnce);
    const ClockRun plain = runIn(plainDir, withoutMap4.path(), ZoomOnce);
    EXPECT_EQ(faulty.exitCode, 0);
    EXPECT_EQ(faulty.err, "Map4.EGA: ends at byte 9088, inside plane 1: left out of the zoom\n");
    EXPECT_EQ(plain.err, "");
    ASSERT_FALSE(faulty.picture.empty());
    EXPECT_TRUE(faulty.picture.pixels == plain.picture.pixels);
}

TEST(DamagedMaps, ZoomListsTheMapsOfTheStartDirectoryAndOfTheDataFolderTogether) {
    // A map of one's own that does not cover Greenwich: the step still finds bundled map 4.
    TempDir own, direct;
    // The copy gets another number so that it stands beside the bundled maps and does not take the
    // place of one of them.
    fs::copy_file(BundledData / "Map7.EGA", fs::path(own.path()) / "Map40.EGA");
    const ClockRun zoomed = runIn(own, BundledData.string(), ZoomOnce);
    // Map 4 chosen by keyword, without any zoom. The zoomed run has to end on this same picture,
    // which shows both that the step found the bundled map and that Esc left it on view.
    const ClockRun europe =
        runIn(direct, BundledData.string(), "passes 2\nsnap x.png\nkey X\n", {"MAP4"});
    EXPECT_EQ(zoomed.exitCode, 0) << zoomed.err;
    ASSERT_FALSE(zoomed.picture.empty());
    EXPECT_TRUE(zoomed.picture.pixels == europe.picture.pixels);
}

// A damaged map met by the zoom is passed over, but here it is the map the clock starts with. The
// run then ends with exit code 100, the reason on standard error and the general error text on
// standard output.
TEST(DamagedMaps, TheClockEndsWithErrorOneHundredAndTheMapNamesItself) {
    struct Case {
        const char* what;
        std::string header; // bytes of the north and south bound fields, "" for a short file
        std::string err;
    };
    const std::string world = contentsOf(BundledData / "Map1.EGA");
    // Each bound takes 8 bytes: a length byte and 7 bytes of text, padded with NULs. An octal
    // escape has at most three digits, so "\0010" is the byte 1 followed by the character 0. The
    // explicit length 16 is needed because a string built from the literal alone would stop at its
    // first NUL.
    const Case cases[] = {
        {"short file", "", "Map1.EGA: ends at byte 9000, inside plane 1\n"},
        {"bounds not numbers", std::string("\3nan\0\0\0\0\3inf\0\0\0\0", 16),
         "Map1.EGA: its bounds enclose no area: north \"nan\" south \"inf\" west \"-180\" "
         "east \"180\"\n"},
        {"equal bounds", std::string("\0010\0\0\0\0\0\0\0010\0\0\0\0\0\0", 16),
         "Map1.EGA: its bounds enclose no area: north \"0\" south \"0\" west \"-180\" "
         "east \"180\"\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::string map = world.substr(0, 9000);
        // The other cases use the whole file and overwrite 16 bytes from the second header field
        // on, north and then south. The length of the file stays the same, and west and east keep
        // the -180 and 180 that the messages quote.
        if (!c.header.empty()) {
            map = world;
            map.replace(map.size() - 128 + 8, 16, c.header);
        }
        dir.write("Map1.EGA", map);
        // No data folder is given, so there is no second Map1.EGA that could be read in place of
        // the damaged one.
        const ClockRun run = runIn(dir, "", "passes 2\nkey X\n");
        EXPECT_EQ(run.exitCode, 100) << c.what;
        EXPECT_EQ(run.err, c.err) << c.what;
        EXPECT_NE(run.out.find("Abnormal end to Quivenal, Error 100, Disk read error"),
                  std::string::npos)
            << c.what << ": " << run.out;
    }
}

} // namespace

namespace {

// Runs the program with --check in a directory that the caller has filled. No picture is read, so
// that member of the result stays empty and tests can use the exit code and the two streams.
ClockRun runCheck(const TempDir& dir, const std::string& data,
                  std::vector<std::string> keywords = {}) {
    std::vector<std::string> all = {"--check"};
    all.insert(all.end(), keywords.begin(), keywords.end());
    testsupport::RunOptions options;
    options.directory = dir.path();
    options.env["QUIVENAL_DATA"] = data;
    const auto ran = testsupport::run(testsupport::builtProgram("quivenal"), all, options);
    return {ran.exitCode, ran.err, ran.out, {}};
}

TEST(Check, TheBundledDataIsClean) {
    TempDir dir;
    const ClockRun run = runCheck(dir, BundledData.string());
    EXPECT_EQ(run.err, "");
    // Standard output is compared as a whole, counts included, so adding a map or a place file to
    // the bundled data, or removing one, means changing this line as well.
    EXPECT_EQ(run.out, (BundledData / "quconfig.dat").string() +
                           ", 30 place files and 30 maps read: all clean\n");
    EXPECT_EQ(run.exitCode, 0);
}

TEST(Check, EachProblemIsOneLineNamingItsFileAndLine) {
    const std::string world = contentsOf(BundledData / "Map1.EGA");
    // The world map with another north bound: field 1 of the header, a length and the text.
    const auto withNorth = [&world](const std::string& north) {
        std::string map = world;
        // The header starts 128 bytes before the end, and its second 8-byte field is the north
        // bound. For "1e309" the length byte becomes 5 and the next five bytes are overwritten, so
        // the file keeps its size. The text may have at most 7 characters, or it would run into
        // the south bound.
        const std::size_t field = map.size() - 128 + 8;
        map[field] = static_cast<char>(north.size());
        map.replace(field + 1, north.size(), north);
        return map;
    };
    // The last two members are set just where the outcome does not follow from err. That is so for
    // letters missing from code page 437, which print a line but count as a warning: the summary
    // says so and the exit code stays 0.
    struct Case {
        const char* what;
        std::map<std::string, std::string> files;
        std::vector<std::string> keywords;
        std::string err;          // "" for a clean run
        const char* summary = ""; // "" for "all clean" or "1 problem", as err says
        int exitCode = -1;        // -1 for 0 or 1, as err says
    };
    // The two NYC cases belong together: the same place line is a problem on its own and clean
    // once the configuration defines the zone, so the configuration has to be known before the
    // place files are judged. The text with a NUL is given its length, 8, because it would
    // otherwise end after XYZ.
    const Case cases[] = {
        {"misspelt keyword",
         {{"quconfig.dat", "CITY\nNOCTIY\n"}},
         {},
         "quconfig.dat:2: unknown keyword \"NOCTIY\": ignored\n"},
        {"keyword on the command line",
         {},
         {"-h"},
         "command line: unknown keyword \"-h\": ignored (did you mean --help?)\n"},
        {"map that is not there",
         {{"quconfig.dat", "MAP31\n"}},
         {},
         "quconfig.dat:1: no Map31.EGA here: no map shown\n"},
        {"zone key of a map's place file",
         {{"qui2.dat", "GMT\n40.7 -74 New York ! NYC\n"}},
         {},
         "qui2.dat:2: no zone NYC is defined: New York shows the time in GMT\n"},
        {"zone key the configuration defines",
         {{"quconfig.dat", "ZONE NYC EST -5\n"}, {"qui2.dat", "GMT\n40.7 -74 New York ! NYC\n"}},
         {},
         ""},
        {"longitude of the general place file",
         {{"quivenal.dat", "GMT\n51.5 -0.1 London\n40.7 74W New York\n"}},
         {},
         "quivenal.dat:3: longitude \"74W\" of New York is not a number: 0 is used\n"},
        {"longitude beyond a turn and a half",
         {{"quivenal.dat", "GMT\n51.5 -0.1 London\n10 -600 Nowhere\n"}},
         {},
         "quivenal.dat:3: longitude -600 of Nowhere is beyond 540 degrees east or west: read as "
         "written\n"},
        {"short map",
         {{"Map3.EGA", world.substr(0, 300)}},
         {},
         "Map3.EGA: ends at byte 300, inside plane 0\n"},
        {"map whose bounds enclose no area",
         {{"Map3.EGA", world.substr(0, world.size() - 128) + std::string(128, '\0')}},
         {},
         "Map3.EGA: its bounds enclose no area: north \"\" south \"\" west \"\" east \"\"\n"},
        {"whole map", {{"Map3.EGA", world}}, {}, ""},
        {"letters of the glyph tables", {{"quivenal.dat", "GMT\n51.78 19.46 Łódź\n"}}, {}, ""},
        {"letter that no glyph table has",
         {{"quivenal.dat", "GMT\n50.45 30.52 Київ\n"}},
         {},
         "quivenal.dat:2: code page 437 lacks К (shown as \"?\"), и (shown as \"?\"), ї (shown "
         "as \"?\"), в (shown as \"?\")\n",
         ": no problem, 1 warning\n",
         0},
        {"zone key with letters beyond code page 437",
         {{"quconfig.dat", "ZONE LODZ CET 1\n"},
          {"quivenal.dat", "GMT\n51.78 19.46 Łódź ! ŁÓDŹ\n"}},
         {},
         "quivenal.dat:2: code page 437 lacks Ł (shown as \"L\"), Ó (shown as \"O\"), Ź (shown as "
         "\"Z\")\n",
         ": no problem, 1 warning\n",
         0},
        {"glyph table that ends inside a glyph",
         {{"8x9.glyphs", "height 9\nU+0105\n"}},
         {},
         "8x9.glyphs:2: the file ends after 0 of the 9 rows of U+0105: the file is not used\n"},
        {"map whose north bound is empty",
         {{"Map3.EGA", withNorth("")}},
         {},
         "Map3.EGA: its north bound \"\" is not a number\n"},
        {"map whose north bound is nan",
         {{"Map3.EGA", withNorth("nan")}},
         {},
         "Map3.EGA: its north bound \"nan\" is not a number\n"},
        {"map whose north bound is inf",
         {{"Map3.EGA", withNorth("inf")}},
         {},
         "Map3.EGA: its north bound \"inf\" is not a number\n"},
        {"map whose north bound is beyond a real",
         {{"Map3.EGA", withNorth("1e309")}},
         {},
         "Map3.EGA: its north bound \"1e309\" is not a number\n"},
        {"map whose north bound is hexadecimal",
         {{"Map3.EGA", withNorth("0x10")}},
         {},
         "Map3.EGA: its north bound \"0x10\" is not a number\n"},
        {"control characters in a line",
         {{"quconfig.dat", "10 10 \x1b[2J\n"}},
         {},
         "quconfig.dat:1: unknown keyword \"10 10 \\x1b[2J\": ignored\n"},
        {"a NUL in a line",
         {{"quconfig.dat", std::string("XYZ\0TIY\n", 8)}},
         {},
         "quconfig.dat:1: unknown keyword \"XYZ\\x00TIY\": ignored\n"},
        {"zone offset beyond a day",
         {{"quconfig.dat", "ZONE EST EST 1e308\n"}},
         {},
         "quconfig.dat:1: \"ZONE EST EST 1e308\": offset \"1e308\" is beyond 24 hours: 0 is "
         "used\n"},
        {"daylight offset beyond a day",
         {{"quconfig.dat", "ZONE EST EST -5 EDT -28 88/4/3/7 88/10/30/6\n"}},
         {},
         "quconfig.dat:1: \"ZONE EST EST -5 EDT -28 88/4/3/7 88/10/30/6\": offset \"-28\" is "
         "beyond 24 hours: 0 is used\n"},
        {"equinox hour beyond a day",
         {{"quconfig.dat", "EQUI 26/3/20 99:00:00\n"}},
         {},
         "quconfig.dat:1: \"EQUI 26/3/20 99:00:00\": hour \"99\" is beyond 24 hours: ignored\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        for (const auto& [name, contents] : c.files) dir.write(name, contents);
        // With no data folder, what is checked is the files just written and the keywords of the
        // case.
        const ClockRun run = runCheck(dir, "", c.keywords);
        EXPECT_EQ(run.err, c.err) << c.what;
        // For the misspelt keyword exitCode is -1 and err is not empty, so 1 is expected, together
        // with ": 1 problem". For the place with the zone key ŁÓDŹ the case gives 0 itself,
        // although err has a line.
        EXPECT_EQ(run.exitCode, c.exitCode >= 0 ? c.exitCode : c.err.empty() ? 0 : 1) << c.what;
        // A summary whose first character is the terminating NUL is empty, and the text is then
        // chosen from err. The leading colon and the line end are part of what is searched for, so
        // a count such as 11, or a plural, does not match ": 1 problem".
        const std::string summary = *c.summary      ? c.summary
                                    : c.err.empty() ? ": all clean\n"
                                                    : ": 1 problem\n";
        EXPECT_NE(run.out.find(summary), std::string::npos) << c.what << ": " << run.out;
    }
}

} // namespace

namespace {

// A FIFO, a directory or a dangling link named like a data file: never waited on, passed
// over with a line naming it, and the data folder's file read instead. The data folder's
// quconfig.dat is a layer of its own, read whatever the current directory holds.
TEST(UnusableFiles, AreTreatedAsAbsentAndTheSearchGoesOnToTheDataFolder) {
    TempDir data;
    fs::copy_file(BundledData / "Map1.EGA", data.file("Map1.EGA"));
    data.write("quconfig.dat", "CITY\nMARK\n");
    data.write("quivenal.dat", Places);
    struct Case {
        const char* what;
        std::string name;
        // A plain function pointer, which lambdas without captures convert to. The POSIX calls
        // inside return 0 on success, and the loop asserts that before it starts the clock.
        int (*make)(const std::string& path);
        std::string reason;
        // Marks the configuration, whose message ends in "not read". For a map or a place file the
        // message names the data folder's file that is read in its place.
        bool isLayer = false;
    };
    const Case cases[] = {
        {"FIFO map", "Map1.EGA", [](const std::string& p) { return ::mkfifo(p.c_str(), 0644); },
         "a FIFO, not a regular file"},
        {"FIFO configuration", "quconfig.dat",
         [](const std::string& p) { return ::mkfifo(p.c_str(), 0644); },
         "a FIFO, not a regular file", true},
        {"directory of places", "quivenal.dat",
         [](const std::string& p) { return ::mkdir(p.c_str(), 0755); }, "a directory, not a file"},
        {"dangling link as the map", "Map1.EGA",
         [](const std::string& p) { return ::symlink("nowhere", p.c_str()); },
         "a link to a file that is not there"},
    };
    // An empty start directory, so this picture comes wholly from the data folder. Each unusable
    // file has to leave exactly this picture, which shows that the data folder's file of that name
    // was used.
    TempDir plainDir;
    const ClockRun plain = runIn(plainDir, data.path(), "passes 2\nsnap x.png\nkey X\n");
    ASSERT_EQ(plain.err, "");
    ASSERT_FALSE(plain.picture.empty());
    for (const Case& c : cases) {
        TempDir dir;
        ASSERT_EQ(c.make(dir.file(c.name)), 0) << c.what;
        const ClockRun run = runIn(dir, data.path(), "passes 2\nsnap x.png\nkey X\n");
        EXPECT_EQ(run.exitCode, 0) << c.what;
        // For the FIFO map this gives "Map1.EGA: a FIFO, not a regular file: ", then the path of
        // Map1.EGA in the data folder and " is read instead". The bare name stands for the file in
        // the start directory.
        EXPECT_EQ(run.err, c.name + ": " + c.reason + ": " +
                               (c.isLayer ? "not read" : data.file(c.name) + " is read instead") +
                               "\n")
            << c.what;
        EXPECT_TRUE(run.picture.pixels == plain.picture.pixels) << c.what;
    }
}

TEST(UnusableFiles, AFifoMapMeetsTheZoomWithoutAWait) {
    TempDir fifoDir, plainDir;
    // Opening a FIFO for reading normally blocks until some process opens it for writing, and
    // nothing here does. The zoom therefore has to find out what kind of file it is without such
    // an open.
    ASSERT_EQ(::mkfifo(fifoDir.file("Map4.EGA").c_str(), 0644), 0);
    const ClockRun fifo = runIn(fifoDir, BundledData.string(), ZoomOnce);
    // The full bundled data, map 4 included, since an unusable file is replaced by the data
    // folder's map. The damaged map above is compared with a folder that lacks map 4.
    const ClockRun plain = runIn(plainDir, BundledData.string(), ZoomOnce);
    EXPECT_EQ(fifo.exitCode, 0);
    EXPECT_EQ(fifo.err, "Map4.EGA: a FIFO, not a regular file: " + BundledData.string() +
                            "/Map4.EGA is read instead\n");
    ASSERT_FALSE(fifo.picture.empty());
    EXPECT_TRUE(fifo.picture.pixels == plain.picture.pixels);
}

// Refused at once: a script is read only from a regular file, never waited on, and never
// beyond a few megabytes.
TEST(UnusableFiles, ADataFolderOrScriptThatIsNoneIsRefused) {
    TempDir dir;
    dir.write("plain.txt", "x");
    fs::create_directory(dir.file("scripts"));
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0644), 0);
    // The loop stops just past the limit: 4 << 20 is 4,194,304 bytes and a line has 25, so 167,773
    // lines make 4,194,325 bytes, 21 over. The lines look like ordinary commands, so size is what
    // should have the file refused.
    std::string large;
    while (large.size() <= 4 << 20) large += "ticks 1 # a large script\n";
    dir.write("large.script", large);
    dir.write("far.script", "passes 1\nclock +1e300\n");
    struct Case {
        const char* what;
        std::string data;
        std::vector<std::string> arguments;
        std::string err;
    };
    // Messages repeat the script's name as it was given: in full for the directory, and relative
    // for fifo, large.script and far.script, which are found because the run starts in dir.
    const Case cases[] = {
        {"missing data folder",
         dir.file("nothing"),
         {},
         "quivenal: QUIVENAL_DATA: " + dir.file("nothing") + " is not a directory\n"},
        {"data folder that is a file",
         dir.file("plain.txt"),
         {},
         "quivenal: QUIVENAL_DATA: " + dir.file("plain.txt") + " is not a directory\n"},
        {"script that is a directory",
         "",
         {"--script=" + dir.file("scripts")},
         "quivenal: the script " + dir.file("scripts") + " is a directory, not a file\n"},
        {"script that is a FIFO without a writer",
         "",
         {"--script=fifo"},
         "quivenal: cannot read the script fifo: a FIFO, not a regular file\n"},
        {"script that is a device",
         "",
         {"--script=/dev/zero"},
         "quivenal: cannot read the script /dev/zero: a device, not a regular file\n"},
        {"script whose read fails",
         "",
         {"--script=/proc/self/mem"},
         "quivenal: cannot read the script /proc/self/mem: Input/output error\n"},
        {"script over the size a script needs",
         "",
         {"--script=large.script"},
         "quivenal: the script large.script is over 4 MB, more than a script of commands "
         "needs: not read\n"},
        {"script that moves the clock too far",
         "",
         {"--script=far.script"},
         "quivenal: far.script:2: clock moves the clock by at most 1e12 seconds either way\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> all = {"--headless", "NOCOPY"};
        all.insert(all.end(), c.arguments.begin(), c.arguments.end());
        testsupport::RunOptions options;
        options.directory = dir.path();
        options.env["QUIVENAL_DATA"] = c.data;
        // A FIFO without a writer and the endless /dev/zero could hold a reader for good, so the
        // time a run may take is kept short.
        options.timeoutSeconds = 10;
        const auto ran = testsupport::run(testsupport::builtProgram("quivenal"), all, options);
        // The same exit code as for unknown host options: the run is refused before it starts,
        // unlike an unknown keyword, which is reported and leaves the code at 0.
        EXPECT_EQ(ran.exitCode, 2) << c.what;
        EXPECT_EQ(ran.err, c.err) << c.what;
    }
}

} // namespace

namespace {

// The script of the README's worked example: the indented block that starts with its name.
std::string readmeExample() {
    std::istringstream readme(contentsOf(fs::path(QUIVENAL_SOURCE_DIR) / "README.md"));
    std::string script;
    bool inBlock = false;
    for (std::string line; std::getline(readme, line);) {
        // The marker line belongs to the block and is copied with it. If the README has no such
        // line the result is empty, and the caller's search for "key P" then fails with a clear
        // cause.
        if (line.starts_with("    # p-key.txt")) inBlock = true;
        if (!inBlock) continue;
        // The first line without four leading blanks ends the block, and an empty line is one of
        // those, so the example in the README has to be written without empty lines.
        if (!line.starts_with("    ")) break;
        script += line.substr(4) + "\n";
    }
    return script;
}

TEST(ScriptDocumentation, TheWorkedExampleShowsThePictureTheReadmePromises) {
    const std::string script = readmeExample();
    ASSERT_NE(script.find("key P"), std::string::npos) << script;
    TempDir scripted, direct;
    const ClockRun afterP = runIn(scripted, BundledData.string(), script);
    // The example names its own snapshot, after-p.png, so it is read here and the picture in
    // afterP is not used. Renaming it in the README means renaming it here.
    const auto snap = testsupport::readPng(scripted.file("after-p.png"));
    // The reference picture gets the same settings as keywords at the start, without the prompt,
    // so equality shows that typing them at P has the full effect of giving them on the command
    // line.
    const ClockRun typed =
        runIn(direct, BundledData.string(), "passes 1\nsnap x.png\nkey X\n", {"LINE30", "CITY"});
    EXPECT_EQ(afterP.exitCode, 0) << afterP.err;
    ASSERT_FALSE(snap.empty());
    EXPECT_TRUE(snap.pixels == typed.picture.pixels);
}

// However many problems a file has, the first 20 are named and one line counts the rest; the
// count on standard output counts them all.
TEST(Check, AFileOfManyProblemsIsNamedTwentyTimesAndCounted) {
    TempDir dir;
    std::string places = "GMT\n";
    constexpr int Lines = 100000;
    for (int line = 0; line < Lines; ++line) places += "10 10 Somewhere ! NOWHERE\n";
    dir.write("qui1.dat", places);
    const ClockRun run = runCheck(dir, "");
    EXPECT_EQ(run.exitCode, 1);
    std::vector<std::string> lines;
    std::istringstream err(run.err);
    for (std::string line; std::getline(err, line);) lines.push_back(line);
    // One line for each problem named and one that counts the rest: 20 + 1 = 21. This is an ASSERT
    // because the checks below index the list, and the error text is cut to 2000 characters in
    // case the limit fails and a great many lines come out.
    ASSERT_EQ(lines.size(), MaxWarningsPerFile + 1) << run.err.substr(0, 2000);
    EXPECT_EQ(lines[0], "qui1.dat:2: no zone NOWHERE is defined: Somewhere shows the time in GMT");
    // With 100000 faulty lines and 20 of them named, the closing line counts 99980, while the
    // summary on standard output gives the full 100000.
    EXPECT_EQ(lines.back(), "qui1.dat: " + std::to_string(Lines - MaxWarningsPerFile) +
                                " more problems, not shown");
    EXPECT_TRUE(run.out.ends_with(": " + std::to_string(Lines) + " problems\n")) << run.out;
}

} // namespace
