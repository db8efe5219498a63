/*
 * Exercises the module that writes a file under a temporary name and then puts it in the place of
 * the named entry. A caller opens the folder, creates the new file in it, writes to its stream and
 * then either completes it or abandons it. The tests compare the folder before and after: what the
 * entry became, what a link's target kept, and whether temporary files were left. They also check
 * which leftovers of unfinished writes are removed.
 */
#include "pc/newfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "support/support.h"

namespace {

using testsupport::TempDir;

// The umask can be read just by setting it, so it is set to 0 and put straight back. A mask of 022
// gives 0666 & ~022 = 0644.
unsigned newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Root can give files away; anyone else checks the same with its own ids.
const uid_t OtherOwner = ::geteuid() == 0 ? 1234 : ::geteuid();

// What a test compares of a directory entry; the defaults describe a name that is not there.
struct Entry {
    bool isThere = false;
    unsigned mode = 0;
    uid_t owner = 0;
    std::string contents;
};

Entry entryOf(const TempDir& dir, const std::string& name) {
    struct stat info {};
    // Uses lstat so that a link is reported as a link, not as the file it leads to.
    if (::lstat(dir.file(name).c_str(), &info) != 0) return {};
    Entry entry{true, static_cast<unsigned>(info.st_mode), info.st_uid, ""};
    // Contents are read for regular files alone; a link to nothing would have none to give.
    if (S_ISREG(info.st_mode)) entry.contents = dir.read(name);
    return entry;
}

// Makes "new" in the folder through the module, written with text.
int writeNew(const TempDir& dir, const std::string& name, const std::string& text) {
    const int folder = platform::openFolder(dir.path());
    platform::NewFile file;
    // The folder's descriptor is closed right after this, so the new file must not need the
    // caller's copy to be completed.
    int error = platform::createNewFile(folder, name, file);
    ::close(folder);
    if (error != 0) return error;
    std::fputs(text.c_str(), file.stream);
    // The entry changes at this point; until then the text is in the temporary file.
    return platform::completeNewFile(file);
}

// Whatever the entry was, it becomes the new regular file: a link is replaced, not written
// through, and only a regular file's permissions and owner pass on, never its set-id bits.
TEST(NewFileTest, TheNewFileTakesTheEntrysPlace) {
    struct Case {
        const char* what;
        std::function<void(const TempDir&)> setUp;
        unsigned mode;
        uid_t owner;
    };
    // Makes the file a link points to, with a mode and, for root, an owner that differ from a new
    // file's, so that taking them over by mistake would show.
    const auto otherFile = [](const TempDir& dir, unsigned mode) {
        dir.write("other", "keep");
        ::chmod(dir.file("other").c_str(), mode);
        ASSERT_EQ(::chown(dir.file("other").c_str(), OtherOwner, ::getegid()), 0);
    };
    // The set-id and sticky bits fall away: 07755 becomes 0755. For the links, the result has the
    // mode and owner of a fresh file, not those of the target.
    const Case cases[] = {
        {"no entry", [](const TempDir&) {}, newFileMode(), ::geteuid()},
        {"a private file",
         [](const TempDir& dir) {
             dir.write("map", "old");
             ::chmod(dir.file("map").c_str(), 0600);
             ASSERT_EQ(::chown(dir.file("map").c_str(), OtherOwner, ::getegid()), 0);
         },
         0600, OtherOwner},
        {"a set-user, set-group, sticky file",
         [](const TempDir& dir) {
             dir.write("map", "old");
             ::chmod(dir.file("map").c_str(), 07755);
         },
         0755, ::geteuid()},
        {"a link to someone else's set-user file",
         [&](const TempDir& dir) {
             otherFile(dir, 04700);
             ASSERT_EQ(::symlink("other", dir.file("map").c_str()), 0);
         },
         newFileMode(), ::geteuid()},
        {"a link to nothing",
         [](const TempDir& dir) { ASSERT_EQ(::symlink("gone", dir.file("map").c_str()), 0); },
         newFileMode(), ::geteuid()},
    };
    for (const Case& c : cases) {
        TempDir dir;
        c.setUp(dir);
        // Taken after setUp, as the state to compare with. Where a case makes no other file, both
        // snapshots are the default Entry and still agree.
        const Entry other = entryOf(dir, "other");
        ASSERT_EQ(writeNew(dir, "map", "new"), 0) << c.what;
        const Entry map = entryOf(dir, "map");
        EXPECT_TRUE(S_ISREG(map.mode)) << c.what;
        EXPECT_EQ(map.mode & 07777, c.mode) << c.what;
        EXPECT_EQ(map.owner, c.owner) << c.what;
        EXPECT_EQ(map.contents, "new") << c.what;
        const Entry otherAfter = entryOf(dir, "other");
        EXPECT_EQ(otherAfter.contents, other.contents) << c.what;
        EXPECT_EQ(otherAfter.mode, other.mode) << c.what;
        // Counts the entries, so a temporary file left behind would fail every case: map alone is
        // 1, map with other is 2.
        EXPECT_EQ(dir.list().size(), other.isThere ? 2u : 1u) << c.what;
    }
}

TEST(NewFileTest, AnAbandonedFileLeavesTheEntryAsItWas) {
    TempDir dir;
    dir.write("map", "old");
    const int folder = platform::openFolder(dir.path());
    platform::NewFile file;
    ASSERT_EQ(platform::createNewFile(folder, "map", file), 0);
    ::close(folder);
    std::fputs("half", file.stream);
    // Takes the place of completeNewFile: the temporary file goes, and the half-written text never
    // reaches map.
    platform::abandonNewFile(file);
    EXPECT_EQ(dir.read("map"), "old");
    EXPECT_EQ(dir.list(), std::vector<std::string>{"map"});
}

// A name as long as the host takes is replaced: the temporary name is cut to fit.
TEST(NewFileTest, TheLongestNameIsReplaced) {
    TempDir dir;
    // The name already fills the limit, so adding a prefix and a number without cutting would give
    // a name the host refuses.
    const std::string name(platform::MaxNameBytes, 'n');
    dir.write(name, "old");
    ASSERT_EQ(writeNew(dir, name, "new"), 0);
    EXPECT_EQ(dir.read(name), "new");
    const std::string temporary = platform::temporaryNameFor(name, 99);
    EXPECT_LE(temporary.size(), platform::MaxNameBytes);
    EXPECT_TRUE(temporary.starts_with(platform::TemporaryPrefix));
}

// Leftovers are regular files with the prefix that no writer holds; anything else stays.
TEST(NewFileTest, OnlyAbandonedLeftoversAreRemoved) {
    TempDir dir;
    const std::string prefix(platform::TemporaryPrefix);
    dir.write(prefix + "dead", "killed while being written");
    dir.write(prefix + "held", "being written");
    dir.write("part.kept", "the user's");
    ::mkdir(dir.file(prefix + "folder").c_str(), 0755);
    ASSERT_EQ(::symlink("part.kept", dir.file(prefix + "link").c_str()), 0);
    // A flock belongs to the open file, not to the process, so the module's own open of this file
    // meets the lock even though both are in this test.
    const int held = ::open(dir.file(prefix + "held").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    const int folder = platform::openFolder(dir.path());
    platform::removeLeftovers(folder);
    ::close(folder);
    ::close(held);
    // Of the five entries, dead alone is gone. held is locked, folder and link are not regular
    // files, and part.kept lacks the prefix.
    EXPECT_EQ(dir.list(), (std::vector<std::string>{prefix + "folder", prefix + "held",
                                                    prefix + "link", "part.kept"}));
}

} // namespace
