// Pictures on disk as a user meets them: a link where the picture goes, a file size limit, a
// folder that is not there, a run killed while it writes, and a script that snaps its own name.
// Each run is checked by its exit code, what it says and every file it leaves.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/support.h"

namespace {

using testsupport::RunResult;
using testsupport::TempDir;

const std::string Clock = "--clock=1988-06-21T12:00:00";

// The clock run in dir with NOCOPY after the options; shell is a prefix such as "ulimit -f 12;".
RunResult runClock(const TempDir& dir, const std::vector<std::string>& options,
                   const std::string& shell = "", bool withCopyright = false) {
    std::vector<std::string> arguments = {"-c", shell + " exec \"$0\" \"$@\"",
                                          testsupport::builtProgram("quivenal"), Clock};
    arguments.insert(arguments.end(), options.begin(), options.end());
    if (!withCopyright) arguments.push_back("NOCOPY");
    testsupport::RunOptions run;
    run.directory = dir.path();
    run.env["QUIVENAL_DATA"] = std::string(QUIVENAL_SOURCE_DIR) + "/data";
    run.env["TZ"] = "UTC";
    return testsupport::run("/bin/sh", arguments, run);
}

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The three ways a picture is written, each given the file name.
struct Writer {
    const char* what;
    std::vector<std::string> (*options)(const TempDir& dir, const std::string& name);
};
const Writer Writers[] = {
    {"--snapshot",
     [](const TempDir&, const std::string& name) -> std::vector<std::string> {
         return {"--snapshot=" + name};
     }},
    {"a script's snap",
     [](const TempDir& dir, const std::string& name) -> std::vector<std::string> {
         return {"--script=" + dir.write("s.script", "snap " + name + "\n")};
     }},
    {"--every",
     [](const TempDir&, const std::string& name) -> std::vector<std::string> {
         return {"--snapshot=" + name, "--every=60"};
     }},
};

// A link where the picture goes is replaced by the picture; the file it led to stays.
TEST(PictureFiles, ALinkIsReplacedNotWrittenThrough) {
    for (const Writer& writer : {Writers[0], Writers[1]}) {
        TempDir dir;
        dir.write("other.txt", "keep");
        ASSERT_EQ(::symlink("other.txt", dir.file("link.png").c_str()), 0);
        const RunResult ran = runClock(dir, writer.options(dir, "link.png"));
        EXPECT_EQ(ran.exitCode, 0) << writer.what << ": " << ran.err;
        EXPECT_EQ(dir.read("other.txt"), "keep") << writer.what;
        EXPECT_TRUE(isRegularFile(dir.file("link.png"))) << writer.what;
        EXPECT_EQ(testsupport::readPng(dir.file("link.png")).width, 640) << writer.what;
    }
}

// A picture that cannot be completed (here at a file size limit) leaves the old one as it was
// and nothing else, and says so in one line naming the file and the cause.
TEST(PictureFiles, AFailedPictureLeavesTheOldOneWhole) {
    for (const Writer& writer : Writers) {
        TempDir dir;
        const std::string old = dir.write("pic.png", std::string(4000, 'o'));
        std::vector<std::string> options = writer.options(dir, "pic.png");
        options.push_back("--size=1920x1080");
        const RunResult ran = runClock(dir, options, "ulimit -f 12;");
        EXPECT_EQ(ran.exitCode, 101) << writer.what << ": " << ran.err;
        EXPECT_EQ(ran.err,
                  "quivenal: cannot write pic.png: the file would outgrow the size limit\n")
            << writer.what;
        EXPECT_EQ(dir.read("pic.png"), std::string(4000, 'o')) << writer.what;
        for (const std::string& name : dir.list())
            EXPECT_TRUE(name == "pic.png" || name == "s.script") << writer.what << ": " << name;
    }
}

// A picture for a folder that is not there, or that takes no new files, is refused at start in
// one line that names the folder, for a script at the snap that names it, with the script's
// line.
TEST(PictureFiles, AFolderThatIsNotThereIsRefusedInOneLine) {
    // A folder the user may not write in: root may write in any of its own, not in /sys.
    const TempDir readOnly;
    ::chmod(readOnly.path().c_str(), 0555);
    const std::string unwritable = ::geteuid() == 0 ? "/sys" : readOnly.path();
    struct Case {
        std::vector<std::string> options;
        std::string script;
        std::string message;
    };
    const Case cases[] = {
        {{"--snapshot=no/such/pic.png"},
         "",
         "quivenal: --snapshot: cannot write in no/such: no such folder\n"},
        {{"--snapshot=no/such/pic.png", "--every=60"},
         "",
         "quivenal: --every: cannot write in no/such: no such folder\n"},
        {{"--script=s.script"},
         "passes 1\nsnap ok.png\nsnap no/such/pic.png\nsnap never.png\n",
         "quivenal: s.script:3: cannot write in no/such: no such folder\n"},
        {{"--snapshot=ok.txt/pic.png"},
         "",
         "quivenal: --snapshot: cannot write in ok.txt: not a folder\n"},
        {{"--snapshot=" + unwritable + "/pic.png"},
         "",
         "quivenal: --snapshot: cannot write in " + unwritable + ": permission denied\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.write("ok.txt", "a file");
        if (!c.script.empty()) dir.write("s.script", c.script);
        const RunResult ran = runClock(dir, c.options);
        EXPECT_EQ(ran.exitCode, 2) << c.message;
        EXPECT_EQ(ran.err, c.message);
        EXPECT_EQ(ran.out, "") << c.message;
        EXPECT_FALSE(dir.exists("never.png")) << c.message;
        EXPECT_EQ(dir.exists("ok.png"), !c.script.empty()) << c.message;
    }
}

// The text screen of a snap goes beside the picture, except over the script being run, even
// through a link.
TEST(PictureFiles, TheTextScreenIsNeverWrittenOverTheScript) {
    struct Case {
        const char* snap;
        const char* message;
    };
    const Case cases[] = {
        {"p.png", "quivenal: p.txt:1: p.txt is the script being run, so the text screen is not "
                  "written\n"},
        {"q.png", "quivenal: p.txt:1: q.txt is the script being run, so the text screen is not "
                  "written\n"},
        {"r.png", ""},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string script = std::string("snap ") + c.snap + "\n";
        dir.write("p.txt", script);
        ASSERT_EQ(::symlink("p.txt", dir.file("q.txt").c_str()), 0);
        // The help screen, shown first, is a text screen.
        const RunResult ran = runClock(dir, {"--script=p.txt"}, "", true);
        EXPECT_EQ(ran.exitCode, 0) << c.snap << ": " << ran.err;
        EXPECT_EQ(ran.err, c.message);
        EXPECT_EQ(dir.read("p.txt"), script) << c.snap;
        EXPECT_EQ(testsupport::readPng(dir.file(c.snap)).width, 640) << c.snap;
    }
    TempDir dir;
    dir.write("p.txt", "snap r.png\n");
    runClock(dir, {"--script=p.txt"}, "", true);
    EXPECT_NE(dir.read("r.txt").find("QUIVENAL"), std::string::npos) << dir.read("r.txt");
}

// A run killed between linking a complete picture and renaming it over the old one leaves it
// under a temporary name; the next picture written in that folder takes it away.
TEST(PictureFiles, WhatAKilledRunLeftGoesWithTheNextPicture) {
    const std::string strace = testsupport::findOnPath("strace");
    SKIP_OR_FAIL_UNLESS(!strace.empty(), "strace is not installed");
    TempDir dir;
    dir.write("s.script", "snap a.png\nsnap a.png\n");
    const RunResult killed = runClock(
        dir, {"--script=s.script"},
        "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" exec " + strace +
            " -f -o /dev/null -e trace=rename,renameat,renameat2 "
            "-e inject=rename,renameat,renameat2:signal=SIGKILL:when=1 \"$0\" \"$@\"; exit $?;");
    const std::vector<std::string> left = dir.list();
    ASSERT_EQ(left.size(), 3u) << killed.err;
    EXPECT_TRUE(left[0].starts_with(".~part.")) << left[0];
    const RunResult next = runClock(dir, {"--snapshot=b.png"});
    EXPECT_EQ(next.exitCode, 0) << next.err;
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"a.png", "b.png", "s.script"}));
}

// A name as long as a folder entry may be is replaced: the temporary name is cut to fit.
TEST(PictureFiles, TheLongestNameIsReplaced) {
    TempDir dir;
    const std::string name = std::string(251, 'n') + ".png";
    dir.write(name, "old");
    // The wallpaper is stopped once its first picture is there.
    const RunResult ran = runClock(dir, {"--snapshot=" + name, "--every=60"},
                                   "exec timeout --preserve-status 2 \"$0\" \"$@\"; exit $?;");
    EXPECT_EQ(ran.exitCode, 0) << ran.err;
    EXPECT_EQ(testsupport::readPng(dir.file(name)).width, 640) << ran.err;
    EXPECT_EQ(dir.list(), std::vector<std::string>{name});
}

} // namespace
