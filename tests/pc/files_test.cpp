/*
 * Checks the DOS-style file layer against real files in temporary folders: name lookup, record and
 * text access, wild-card searches and the order in which folders are consulted. Files are opened
 * or created into a dos::File and then read, written, closed or abandoned, with failures seen as
 * returned DOS codes or as a thrown RunError. A file being written shows up under its name when it
 * is closed, so several tests list the folder before and after. The data path, user folder and
 * environment variables outlive a single test, so whoever changes them puts them back.
 */
#include "pc/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "pc/exitchain.h"
#include "support/support.h"

namespace {

using testsupport::TempDir;

// The tests write through dir and then open bare names, so dir has to be the current directory.
// The data path starts empty, which keeps lookups from finding files outside the folders a test
// made.
class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override { dos::setDataPath({}); }
    // Runs before the member dir is destroyed, so files left open by a failed assertion are closed
    // while their folder still exists.
    void TearDown() override {
        dos::closeAllFiles();
        dos::resetDataPath();
    }
    TempDir dir{true};
};

TEST_F(FilesTest, NamesResolveWithoutRegardToCaseAndWithBackslashes) {
    dir.write("Maps/Map1.EGA", "one");
    struct Case {
        const char* name;
        int expected;
    };
    // The code tells which part of the name failed: a missing last part gives FileNotFound, while
    // an earlier part that is missing or is not a directory gives PathNotFound. So
    // "maps/map1.ega/x" fails on its path, as map1.ega is a file.
    const Case cases[] = {
        {"Maps/Map1.EGA", 0},
        {"MAPS\\MAP1.EGA", 0},
        {"maps/map1.ega", 0},
        {"maps\\map1.ega.", 0}, // a trailing dot names the same file, as on DOS
        {"maps/map2.ega", dos::FileNotFound},
        {"nothere/map1.ega", dos::PathNotFound},
        {"maps/map1.ega/x", dos::PathNotFound},
        {"maps", dos::AccessDenied}, // a directory is not a file
        {"", dos::FileNotFound},
    };
    for (const auto& c : cases) {
        dos::File file;
        EXPECT_EQ(dos::openForReading(file, c.name, dos::FileMode::readText), c.expected) << c.name;
        if (c.expected == 0) {
            std::string line;
            EXPECT_TRUE(dos::readLine(file, line, 80));
            EXPECT_EQ(line, "one");
            // Whatever spelling was asked for, hostPath carries the one on disk.
            EXPECT_EQ(file.hostPath, "Maps/Map1.EGA");
        }
        // Also reached after a failed open, so closing a file that never opened must be harmless.
        dos::closeFile(file);
    }
}

TEST_F(FilesTest, DataPathServesReadsButNeverWrites) {
    TempDir data;
    data.write("quivenal.dat", "bundled");
    data.write("sub/font.fon", "font");
    // The first folder does not exist, and the lookup has to pass over it to reach the second.
    dos::setDataPath({"/no/such/dir", data.path()});

    dos::File file;
    ASSERT_EQ(dos::openForReading(file, "QUIVENAL.DAT", dos::FileMode::readText), 0);
    std::string line;
    dos::readLine(file, line, 80);
    EXPECT_EQ(line, "bundled");
    dos::closeFile(file);
    // Parts below a data folder are matched like any other name, backslash and case included.
    EXPECT_EQ(dos::openForReading(file, "SUB\\FONT.FON", dos::FileMode::readRecords), 0);
    dos::closeFile(file);

    // The user's own file in the current directory wins.
    dir.write("quivenal.dat", "mine");
    ASSERT_EQ(dos::openForReading(file, "quivenal.dat", dos::FileMode::readText), 0);
    dos::readLine(file, line, 80);
    EXPECT_EQ(line, "mine");
    dos::closeFile(file);

    // Created files go where they are named.
    ASSERT_EQ(dos::createForWriting(file, "sub/new.map"), dos::PathNotFound);
    // The folder sub exists in the data folder but not here, which is why creating sub/new.map
    // failed just before: creation does not consult the data path.
    ASSERT_EQ(dos::createForWriting(file, "new.map"), 0);
    dos::closeFile(file);
    EXPECT_TRUE(dir.exists("new.map"));
    EXPECT_FALSE(data.exists("new.map"));

    // An empty path turns it off.
    dos::setDataPath({});
    // With no data path there is no sub to be found, so the path is at fault and the code is not
    // FileNotFound.
    EXPECT_EQ(dos::openForReading(file, "sub/font.fon", dos::FileMode::readRecords),
              dos::PathNotFound);
}

// The default the host gives: its variable's directories when it is set (set but empty: none),
// else its folders; a path set by name stands until it is reset.
TEST_F(FilesTest, DataPathDefaultIsTheVariableElseTheFolders) {
    const char* variable = "PC_FILES_TEST_DATA";
    struct Case {
        const char* value; // nullptr: unset
        std::vector<std::string> path;
    };
    // Empty pieces are dropped: ":/one::/two:" splits into five pieces, of which /one and /two
    // remain. A variable that is set but empty therefore yields no folders, and does not fall back
    // to the default ones.
    const Case cases[] = {
        {nullptr, {"/bundled", "/installed"}},
        {"/one:/two", {"/one", "/two"}},
        {":/one::/two:", {"/one", "/two"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        if (c.value == nullptr)
            ::unsetenv(variable);
        else
            ::setenv(variable, c.value, 1);
        dos::setDataPathDefault(variable, {"/bundled", "/installed"});
        // SetUp named an empty path, and a named path hides the default, so it must be reset
        // before the default shows.
        dos::resetDataPath();
        EXPECT_EQ(dos::dataPath(), c.path) << (c.value ? c.value : "(unset)");
    }
    ::unsetenv(variable);
    dos::setDataPath({"/named"});
    // Changing the default does not disturb the path named just before; the new default appears
    // after the reset.
    dos::setDataPathDefault(variable, {"/bundled"});
    EXPECT_EQ(dos::dataPath(), std::vector<std::string>{"/named"});
    dos::resetDataPath();
    EXPECT_EQ(dos::dataPath(), std::vector<std::string>{"/bundled"});
    // Leaves no default folders behind for later tests, since TearDown would otherwise go back to
    // them.
    dos::setDataPathDefault("", {});
}

TEST_F(FilesTest, RecordsRoundTripAndErrorsCarryDosCodes) {
    uint8_t records[3 * dos::RecordBytes];
    // Gives neighbouring bytes different values; the cast wraps at 256, so i = 37 stores 259 - 256
    // = 3.
    for (int i = 0; i < 3 * dos::RecordBytes; ++i) records[i] = static_cast<uint8_t>(i * 7);
    dos::File out;
    ASSERT_EQ(dos::createForWriting(out, "DATA.BIN"), 0);
    dos::writeRecords(out, records, 3);
    // The count is already right while the file is still being written.
    EXPECT_EQ(dos::recordCount(out), 3);
    // Not in place until closed: a failed run leaves no half file.
    EXPECT_FALSE(dir.exists("DATA.BIN"));
    dos::closeFile(out);
    // The folder holds exactly one entry, so closing also left no temporary file beside the
    // finished one.
    EXPECT_EQ(dir.list(), std::vector<std::string>{"DATA.BIN"});

    dos::File in;
    ASSERT_EQ(dos::openForReading(in, "data.bin", dos::FileMode::readRecords), 0);
    EXPECT_EQ(dos::recordCount(in), 3);
    // Records count from 0, so 2 is the third and last. Reading it leaves the position at the end,
    // and the next read must raise DiskReadError.
    dos::seekRecord(in, 2);
    uint8_t record[dos::RecordBytes];
    dos::readRecords(in, record, 1);
    EXPECT_EQ(record[0], records[2 * dos::RecordBytes]);
    try {
        dos::readRecords(in, record, 1);
        // FAIL returns from the test and does not throw, so the catch below cannot swallow it.
        FAIL() << "read past the end";
    } catch (const dos::RunError& error) {
        EXPECT_EQ(error.dosCode, dos::DiskReadError);
    }
    try {
        dos::writeRecords(in, record, 1);
        FAIL() << "wrote to a file open for reading";
    } catch (const dos::RunError& error) {
        EXPECT_EQ(error.dosCode, dos::FileNotOpenForOutput);
    }
    dos::closeFile(in);
    try {
        dos::readRecords(in, record, 1);
        FAIL() << "read a closed file";
    } catch (const dos::RunError& error) {
        EXPECT_EQ(error.dosCode, dos::FileNotOpen);
    }
    try {
        // Unlike openForReading, which returns its code, openOrFail throws it as a RunError.
        dos::openOrFail(in, "missing.bin", dos::FileMode::readRecords);
        FAIL() << "opened a missing file";
    } catch (const dos::RunError& error) {
        EXPECT_EQ(error.dosCode, dos::FileNotFound);
    }
}

// Tries the three ways a replacement can finish: abandonFile and closeAllFiles keep the old
// contents, closeFile puts the new ones in place. Asking for MAP2.EGA each time still leaves the
// entry spelled Map2.EGA, with no second file beside it.
TEST_F(FilesTest, ReplacingKeepsTheExistingNameAndAbandonLeavesTheOldFile) {
    dir.write("Map2.EGA", "old contents");
    const uint8_t record[dos::RecordBytes] = {1, 2, 3};
    dos::File out;
    ASSERT_EQ(dos::createForWriting(out, "MAP2.EGA"), 0);
    dos::writeRecords(out, record, 1);
    dos::abandonFile(out);
    EXPECT_EQ(dir.read("Map2.EGA"), "old contents");
    EXPECT_EQ(dir.list(), std::vector<std::string>{"Map2.EGA"});

    ASSERT_EQ(dos::createForWriting(out, "MAP2.EGA"), 0);
    dos::writeRecords(out, record, 1);
    dos::closeAllFiles(); // the end of a run: writes in progress are dropped
    EXPECT_EQ(dir.list(), std::vector<std::string>{"Map2.EGA"});

    // The same File is used again straight after closeAllFiles, which must therefore have left it
    // ready for a new create.
    ASSERT_EQ(dos::createForWriting(out, "MAP2.EGA"), 0);
    dos::writeRecords(out, record, 1);
    dos::closeFile(out);
    // One record replaces the whole old text; nothing of the longer or shorter contents before it
    // remains.
    EXPECT_EQ(dir.read("Map2.EGA").size(), static_cast<std::size_t>(dos::RecordBytes));
    EXPECT_EQ(dir.list(), std::vector<std::string>{"Map2.EGA"});

    // Wild cards never become a file name.
    EXPECT_EQ(dos::createForWriting(out, "NEW*.MAP"), dos::PathNotFound);
}

TEST_F(FilesTest, TextLinesKeepTheirFirstCharactersAndEndAtCtrlZ) {
    // The literal is split after \x1A because a hex escape takes as many hex digits as follow, and
    // the "af" of "after" would be read into it.
    dir.write("lines.txt", "short\r\n0123456789abc\nlast without end\rcr\n\x1A"
                           "after the end\n");
    dos::File file;
    ASSERT_EQ(dos::openForReading(file, "LINES.TXT", dos::FileMode::readText), 0);
    std::string line;
    std::vector<std::string> lines;
    while (dos::readLine(file, line, 10)) lines.push_back(line);
    // With a limit of 10, "0123456789abc" yields its first ten characters and the "abc" is
    // dropped, not returned as the next line. A lone carriage return ends a line too, while the
    // pair after "short" counts as one ending and yields no empty line.
    const std::vector<std::string> expected = {"short", "0123456789", "last witho", "cr"};
    EXPECT_EQ(lines, expected);
    // The end is reported at the Ctrl-Z, although more bytes follow it in the file.
    EXPECT_TRUE(dos::isAtEnd(file));

    dir.write("empty.txt", "");
    dir.write("noend.txt", "one\n\ntwo");
    ASSERT_EQ(dos::openForReading(file, "empty.txt", dos::FileMode::readText), 0);
    EXPECT_FALSE(dos::readLine(file, line, 80));
    // The File is opened anew without a close in between, so an open has to cope with one already
    // in use.
    ASSERT_EQ(dos::openForReading(file, "noend.txt", dos::FileMode::readText), 0);
    lines.clear();
    while (dos::readLine(file, line, 80)) lines.push_back(line);
    // An empty line in the middle is kept, and a last line without an ending still counts. A
    // caller must go by the return value, not by an empty string, to know when to stop.
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "", "two"}));
}

// Name and extension are compared apart, ignoring case. "*" has no extension and so refuses
// MAP5.EGA, while "*.*" accepts a name without a dot. "?" may also match nothing at the end of a
// part, so MAP?.EGA takes MAP.EGA but not MAP12.EGA.
TEST(PatternTest, WildCardsMatchNameAndExtensionSeparately) {
    struct Case {
        const char* pattern;
        const char* name;
        bool expected;
    };
    const Case cases[] = {
        {"MAP*.EGA", "Map1.EGA", true},
        {"MAP*.EGA", "map12.ega", true},
        {"MAP*.EGA", "MAP.EGA", true},
        {"MAP*.EGA", "Map1.EGB", false},
        {"MAP*.EGA", "XMAP1.EGA", false},
        {"MAP?.EGA", "MAP1.EGA", true},
        {"MAP?.EGA", "MAP.EGA", true},
        {"MAP?.EGA", "MAP12.EGA", false},
        {"*.*", "anything", true},
        {"*.*", "a.b", true},
        {"*", "MAP5", true},
        {"*", "MAP5.EGA", false},
        {"MAP?", "MAP5", true},
        {"M*X.EGA", "MAP.EGA", true}, // "*" takes the rest
        {"*.", "README", true},
        {"qui1.dat", "QUI1.DAT", true},
        {"qui1.dat", "qui10.dat", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dos::matchesPattern(c.pattern, c.name), c.expected)
            << c.pattern << " vs " << c.name;
}

// The attribute mask adds kinds of entries to the ordinary files, which are found with a mask of
// 0. HiddenAttribute adds .map3.ega but not the directory map4.ega, while AnyFileAttributes adds
// the directory.
TEST_F(FilesTest, SearchHonoursTheAttributeMaskAndTheDataPath) {
    dir.write("Map1.EGA", "1");
    dir.write("MAP2.EGA", "22");
    dir.write(".map3.ega", "hidden");
    dir.write("map4.ega/inside", "a directory named like a map");
    dir.write("NEW/keep", "");

    // Collects a whole search: findFirst gives the first entry, findNext the others, and any code
    // but 0 ends it.
    const auto names = [](std::string_view pattern, uint8_t attributes) {
        std::vector<std::string> found;
        dos::Search search;
        dos::SearchEntry entry;
        for (int code = dos::findFirst(search, pattern, attributes, entry); code == 0;
             code = dos::findNext(search, entry))
            found.push_back(entry.name);
        return found;
    };
    // The order is by byte value, not by letter: "MAP2" comes before "Map1" because 'A' sorts
    // before 'a'.
    EXPECT_EQ(names("MAP*.EGA", 0), (std::vector<std::string>{"MAP2.EGA", "Map1.EGA"}));
    EXPECT_EQ(names("map*.ega", dos::AnyFileAttributes),
              (std::vector<std::string>{"MAP2.EGA", "Map1.EGA", "map4.ega"}));
    EXPECT_EQ(names("*.ega", dos::HiddenAttribute),
              (std::vector<std::string>{".map3.ega", "MAP2.EGA", "Map1.EGA"}));

    dos::Search search;
    dos::SearchEntry entry;
    ASSERT_EQ(dos::findFirst(search, "map2.ega", 0, entry), 0);
    EXPECT_EQ(entry.size, 2u);
    EXPECT_EQ(entry.attributes & dos::DirectoryAttribute, 0);
    // Running out of matches gives NoMoreFiles, the same code as a pattern that matches nothing. A
    // directory that does not exist is told apart as PathNotFound.
    EXPECT_EQ(dos::findNext(search, entry), dos::NoMoreFiles);
    EXPECT_EQ(dos::findFirst(search, "*.xyz", 0, entry), dos::NoMoreFiles);
    EXPECT_EQ(dos::findFirst(search, "nowhere\\*.EGA", 0, entry), dos::PathNotFound);

    // Matches come from the first directory that has any.
    TempDir first, second;
    first.write("Map7.EGA", "7");
    second.write("Map8.EGA", "8");
    second.write("qui1.dat", "q");
    dos::setDataPath({first.path(), second.path()});
    // The current directory has matches, so Map7.EGA and Map8.EGA are not listed. The next pattern
    // matches nothing here or in first, so second answers it.
    EXPECT_EQ(names("map*.ega", 0), (std::vector<std::string>{"MAP2.EGA", "Map1.EGA"}));
    EXPECT_EQ(names("QUI*.DAT", 0), std::vector<std::string>{"qui1.dat"});
    EXPECT_EQ(names("new\\*.*", 0), std::vector<std::string>{"keep"});
}

// The user's folder lies between the current directory and the data path: the nearest file
// is opened, and a search with the data lists all three, the ones further on marked.
TEST_F(FilesTest, TheUserFolderIsSearchedBetweenHereAndTheData) {
    TempDir user, data;
    // Each name's contents say which folder it came from: qui1.dat is in all three, qui2.dat in
    // two and qui3.dat in the data alone.
    dir.write("qui1.dat", "here");
    user.write("QUI1.DAT", "user");
    user.write("qui2.dat", "user");
    data.write("qui1.dat", "data");
    data.write("qui2.dat", "data");
    data.write("qui3.dat", "data");
    dos::setDataPath({data.path()});
    dos::setUserFolder(user.path());
    for (const auto& [name, from] :
         {std::pair{"qui1.dat", "here"}, {"qui2.dat", "user"}, {"qui3.dat", "data"}}) {
        dos::File file;
        ASSERT_EQ(dos::openForReading(file, name, dos::FileMode::readText), 0) << name;
        std::string line;
        dos::readLine(file, line, 80);
        EXPECT_EQ(line, from) << name;
        dos::closeFile(file);
    }
    // Puts "+" before entries marked isInSearchPath, that is, those from beyond the current
    // directory. findNext carries on either kind of search, as the Search remembers how it began.
    const auto listed = [](bool withData) {
        std::vector<std::string> found;
        dos::Search search;
        dos::SearchEntry entry;
        const int first = withData ? dos::findFirstWithData(search, "QUI*.DAT", 0, entry)
                                   : dos::findFirst(search, "QUI*.DAT", 0, entry);
        for (int code = first; code == 0; code = dos::findNext(search, entry))
            found.push_back((entry.isInSearchPath ? "+" : "") + entry.name);
        return found;
    };
    // Nothing is merged: one entry from here, two from the user folder and three from the data, in
    // folder order, so a name that is in several folders is listed several times.
    EXPECT_EQ(listed(true), (std::vector<std::string>{"qui1.dat", "+QUI1.DAT", "+qui2.dat",
                                                      "+qui1.dat", "+qui2.dat", "+qui3.dat"}));
    // Without the data, the first folder that has any.
    EXPECT_EQ(listed(false), std::vector<std::string>{"qui1.dat"});
    // With the last match here gone, the user folder becomes the first that has any, and its
    // entries carry the mark.
    std::filesystem::remove(dir.file("qui1.dat"));
    EXPECT_EQ(listed(false), (std::vector<std::string>{"+QUI1.DAT", "+qui2.dat"}));
    // TearDown resets the data path but not the user folder, so it is cleared here.
    dos::setUserFolder("");
}

// XDG_CONFIG_HOME when it is an absolute path, else HOME/.config; nothing without either.
TEST(UserConfigFolder, FollowsTheBaseDirectoryRules) {
    struct Case {
        const char* config; // nullptr: unset
        const char* home;
        std::string folder;
    };
    // A relative or empty XDG_CONFIG_HOME counts as unset and HOME decides; a relative HOME gives
    // no folder at all. A trailing slash is not doubled, so "/x/config/" and "/x/config" lead to
    // the same result.
    const Case cases[] = {
        {"/x/config", "/home/u", "/x/config/quivenal"},
        {"/x/config/", "/home/u", "/x/config/quivenal"},
        {"relative/config", "/home/u", "/home/u/.config/quivenal"},
        {"", "/home/u", "/home/u/.config/quivenal"},
        {nullptr, "/home/u", "/home/u/.config/quivenal"},
        {nullptr, "home", ""},
        {nullptr, nullptr, ""},
        {"", "", ""},
    };
    const auto setOrUnset = [](const char* name, const char* value) {
        if (value == nullptr)
            ::unsetenv(name);
        else
            ::setenv(name, value, 1);
    };
    // Copies the value, since the text getenv points to may change once setenv runs. An empty
    // optional keeps "unset" apart from "set to nothing".
    const auto saved = [](const char* name) {
        const char* value = std::getenv(name);
        return value == nullptr ? std::optional<std::string>() : std::string(value);
    };
    const std::optional<std::string> config = saved("XDG_CONFIG_HOME"), home = saved("HOME");
    for (const Case& c : cases) {
        setOrUnset("XDG_CONFIG_HOME", c.config);
        setOrUnset("HOME", c.home);
        EXPECT_EQ(dos::userConfigFolder("quivenal"), c.folder)
            << (c.config ? c.config : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
    // Puts the real environment back for the tests that follow in this process.
    setOrUnset("XDG_CONFIG_HOME", config ? config->c_str() : nullptr);
    setOrUnset("HOME", home ? home->c_str() : nullptr);
}

// Only regular files are read, and no open waits: a FIFO with no writer would block a plain
// open forever, a device would be read without end.
TEST_F(FilesTest, ReadsOnlyRegularFilesAndNeverWaits) {
    dir.write("Map1.EGA", "a map");
    dir.write("Maps/inside", "");
    ASSERT_EQ(::mkfifo(dir.file("PIPE.EGA").c_str(), 0644), 0);
    // Links are followed before the kind is judged: the entry is a link, but it leads to a device
    // and is refused.
    ASSERT_EQ(::symlink("/dev/zero", dir.file("ZERO.EGA").c_str()), 0);
    struct Case {
        const char* name;
        int expected;
        const char* why;
    };
    const Case cases[] = {
        {"map1.ega", 0, ""},
        {"pipe.ega", dos::AccessDenied, "a FIFO, not a regular file"},
        {"ZERO.EGA", dos::AccessDenied, "a device, not a regular file"},
        {"maps", dos::AccessDenied, "a directory, not a file"},
        {"none.ega", dos::FileNotFound, "no such file"},
        {"nodir/x.ega", dos::PathNotFound, "no such directory"},
    };
    // A steady clock is not moved when the system time is set, so the limit measures just the time
    // the opens took.
    const auto start = std::chrono::steady_clock::now();
    for (const auto& c : cases) {
        dos::File file;
        EXPECT_EQ(dos::openForReading(file, c.name, dos::FileMode::readRecords), c.expected)
            << c.name;
        // The reason belongs to the latest open: it is empty after a success and must not linger
        // from an earlier failure.
        EXPECT_EQ(dos::lastOpenFailure(), c.why) << c.name;
        dos::closeFile(file);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// A name spelled exactly as given wins over its case twins; only without one is the case
// ignored.
TEST_F(FilesTest, TheExactSpellingComesFirst) {
    dir.write("out/new.ega", "lower");
    dir.write("OUT/NEW.EGA", "upper");
    dir.write("OUT/Only.Ega", "only");
    struct Case {
        const char* name;
        const char* hostPath;
        bool exists;
    };
    // Each part is settled before the next is looked at. In "out/ONLY.EGA" the exact out is taken,
    // and Only.Ega in OUT is not considered, so the name stays as given and does not exist. In
    // "OUT/new.ega" the folder is exact and its NEW.EGA is the twin.
    const Case cases[] = {
        {"out/new.ega", "out/new.ega", true},   {"OUT/NEW.EGA", "OUT/NEW.EGA", true},
        {"OUT/new.ega", "OUT/NEW.EGA", true},   {"out/ONLY.EGA", "out/ONLY.EGA", false},
        {"Out/only.ega", "OUT/Only.Ega", true},
    };
    for (const auto& c : cases) {
        std::string hostPath;
        bool exists = false;
        // A missing last part is not an error here: the call still returns 0 with a usable host
        // path, and exists tells the difference. A missing folder is an error, as the last check
        // shows.
        ASSERT_EQ(dos::resolveName(c.name, hostPath, exists), 0) << c.name;
        EXPECT_EQ(hostPath, c.hostPath) << c.name;
        EXPECT_EQ(exists, c.exists) << c.name;
    }
    std::string hostPath;
    bool exists = false;
    EXPECT_EQ(dos::resolveName("gone/x.ega", hostPath, exists), dos::PathNotFound);
}

// A file being written has no name that a search lists; a replaced file keeps its mode, and
// one that may not be written is left alone.
TEST_F(FilesTest, AFileBeingWrittenIsUnseenAndAReplaceKeepsTheMode) {
    const uint8_t record[dos::RecordBytes] = {7};
    // Asks for every attribute, so a temporary file cannot be missing merely because the mask left
    // it out.
    const auto listed = [] {
        std::vector<std::string> found;
        dos::Search search;
        dos::SearchEntry entry;
        for (int code = dos::findFirst(search, "*.*", dos::AnyFileAttributes, entry); code == 0;
             code = dos::findNext(search, entry))
            found.push_back(entry.name);
        return found;
    };
    dir.write("PRIVATE.EGA", "old");
    ::chmod(dir.file("PRIVATE.EGA").c_str(), 0600);
    // Root can give the file to someone else, and the replacement must keep that owner.
    const uid_t owner = ::geteuid() == 0 ? 1234 : ::geteuid();
    // Changing ownership to another user needs privilege; with its own ids, an ordinary user's
    // chown succeeds and changes nothing.
    const gid_t group = ::geteuid() == 0 ? 1234 : ::getegid();
    ASSERT_EQ(::chown(dir.file("PRIVATE.EGA").c_str(), owner, group), 0);
    // Stands for a file from a run that never finished; the listings below must skip it because of
    // its prefix.
    dir.write(std::string(dos::TemporaryPrefix) + "LEFT.EGA.1", "left by a killed run");
    for (const char* name : {"PRIVATE.EGA", "NEW.EGA"}) {
        dos::File out;
        ASSERT_EQ(dos::createForWriting(out, name), 0) << name;
        dos::writeRecords(out, record, 1);
        // The list is the same in both rounds: PRIVATE.EGA is the old file during its replacement,
        // and NEW.EGA does not appear before its close.
        EXPECT_EQ(listed(), std::vector<std::string>{"PRIVATE.EGA"}) << name;
        dos::closeFile(out);
    }
    EXPECT_EQ(listed(), (std::vector<std::string>{"NEW.EGA", "PRIVATE.EGA"}));
    struct stat info {};
    ASSERT_EQ(::stat(dir.file("PRIVATE.EGA").c_str(), &info), 0);
    // The mask strips the file type from st_mode and leaves the permission bits to compare.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(info.st_uid, owner);
    EXPECT_EQ(info.st_gid, group);
    EXPECT_EQ(dir.read("PRIVATE.EGA").size(), std::size_t{dos::RecordBytes});

    dir.write("LOCKED.EGA", "keep");
    ::chmod(dir.file("LOCKED.EGA").c_str(), 0444);
    dos::File out;
    // For root the system itself would allow this write, so the refusal has to come from looking
    // at the file's write bits.
    EXPECT_EQ(dos::createForWriting(out, "locked.ega"), dos::AccessDenied);
    EXPECT_EQ(dos::lastOpenFailure(), "write-protected");
    EXPECT_EQ(dir.read("LOCKED.EGA"), "keep");
}

} // namespace
