// REGRID given what would lose, misplace or silently skip a file: two inputs on one output,
// long and case-twin names, protected files, missing files, inputs that are no maps, special
// files, leftovers of killed runs, a run killed at random moments and a full disk. Each run is
// checked by its exit code, its messages and every file it leaves.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <random>
#include <thread>

#include "e2e/regrid_fixture.h"
#include "support/support.h"

namespace {

using namespace regridtest;

// Runs the converter on prepared directories and compares the whole tree afterwards with the tree
// expected. A table of cases takes a state before the run, applies the change the case allows and
// demands exactly that result, along with the exit code and messages. A second test kills runs
// after random delays, several at once, and then checks the maps and a following run. A third lets
// a file size limit stop a batch in the middle. The tests share the maps from makeMaps, whose
// converted form is the yardstick for the converter's output.
struct FileState {
    Bytes bytes; // of a regular file
    unsigned mode = 0;
    bool operator==(const FileState&) const = default;
};
// Every entry under a directory by its relative path: directories, FIFOs and files.
using DirectoryState = std::map<std::string, FileState>;

// Uses lstat so that a link is recorded as itself, and reads the contents of regular files alone,
// since opening a FIFO without a writer would block the test. An entry that cannot be examined is
// left out.
DirectoryState stateOf(const fs::path& directory) {
    DirectoryState state;
    for (const auto& entry : fs::recursive_directory_iterator(directory)) {
        struct stat info {};
        if (::lstat(entry.path().c_str(), &info) != 0) continue;
        FileState file;
        // Keeps the file type bits too, so a file replaced by a directory or a FIFO shows up as a
        // difference.
        file.mode = info.st_mode;
        if (S_ISREG(info.st_mode)) file.bytes = readBytes(entry.path());
        state[fs::relative(entry.path(), directory).string()] = file;
    }
    return state;
}

std::string describe(const DirectoryState& state) {
    std::string text;
    // Prints permissions and sizes, not contents: two states that look alike here can still differ
    // in their bytes.
    for (const auto& [name, file] : state)
        text += name + " mode " + std::to_string(file.mode & 07777) + " " +
                std::to_string(file.bytes.size()) + " bytes\n";
    return text;
}

unsigned newFileMode() {
    // The mask can be read this way only by setting it, so it is put back at once. With a mask of
    // 022 the result is a regular file of mode 0644. The converter inherits the same mask from the
    // test.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return S_IFREG | (0666 & ~mask);
}

// A map of the old kind, a second picture of the new kind, and what the converter makes of
// each: the old one recoloured and marked "!1", the new one byte for byte the same.
struct Maps {
    Bytes oldKind, converted, newKind, random, flat;
};

Maps makeMaps(const fs::path& scratch) {
    Maps maps;
    maps.oldKind = mapBytes(stripes("!0"), scratch);
    // Built here pixel by pixel, without running the converter, so it is an independent statement
    // of the right result.
    Picture converted = recoloured(stripes("!0"));
    mapfile::setHeaderField(converted.header, mapfile::MarkerField, "!1");
    maps.converted = mapBytes(converted, scratch);
    Picture other = stripes("!1");
    // A full row of colour 5 makes this map differ from the converted one, so a test can tell an
    // untouched new map from one that was overwritten.
    for (int x = 0; x < 640; ++x) setPixelColour(other, x, 100, 5);
    maps.newKind = mapBytes(other, scratch);
    // The fixed seed gives the same 1 MiB of bytes in each run.
    std::mt19937 random(15);
    maps.random.resize(1 << 20);
    for (uint8_t& b : maps.random) b = uint8_t(random());
    Picture flat = stripes("!0");
    mapfile::setHeaderField(flat.header, 2, "90"); // south the same as north
    maps.flat = mapBytes(flat, scratch);
    return maps;
}

class RegridSafety : public RegridRun {
  protected:
    void put(const std::string& name, const Bytes& bytes, unsigned mode = 0) {
        // Makes the parent directories first, so a name may contain a path.
        fs::create_directories((work / name).parent_path());
        writeBytes(work / name, bytes);
        // The mode is set after writing, since a file that is already read-only could refuse the
        // bytes. Mode 0 stands for leaving the default.
        if (mode != 0) ::chmod((work / name).c_str(), mode);
    }
};

// Closes the error output of each case in which two inputs share an output.
const std::string NothingConverted =
    "regrid: two maps would meet in one file, so nothing was converted";
// With "/MAP1.EGA" or "/KEEP.EGA" added, a path in this directory is 71 + 9 = 80 characters long.
const std::string LongDirectory(71, 'L');

TEST_F(RegridSafety, EachFaultEndsWithAClearMessageAndLeavesTheOtherFiles) {
    const Maps maps = makeMaps(base / "scratch");
    const auto same = [](DirectoryState&) {};
    struct Case {
        const char* what;
        std::function<void()> setUp;
        std::vector<std::string> arguments;
        int exitCode;
        // Standard error line by line; a line ending in "*" is matched up to there.
        std::vector<std::string> errors;
        std::function<void(DirectoryState&)> change; // what the run does to the directory
    };
    const Case cases[] = {
        {"two inputs, one output",
         [&] { put("MAP1.EGA", maps.newKind), put("MAP1.OLD", maps.oldKind); },
         {"MAP1.*", "*.EGA"},
         1,
         {"MAP1.EGA: both MAP1.EGA and MAP1.OLD would be written here", NothingConverted},
         same},
        {"names cut at their first dot",
         [&] { put("MAP1.A.EGA", maps.newKind), put("MAP1.B.EGA", maps.oldKind); },
         {"*.EGA", "*.EGA"},
         1,
         {"MAP1.EGA: both MAP1.A.EGA and MAP1.B.EGA would be written here", NothingConverted},
         same},
        {"case twins",
         [&] { put("MAP1.EGA", maps.newKind), put("map1.ega", maps.oldKind); },
         {"MAP1.*", "*.EGA"},
         1,
         {"MAP1.EGA: both MAP1.EGA and map1.ega would be written here", NothingConverted},
         same},
        {"an output that is an input still to be read",
         [&] { put("MAP1.A", maps.oldKind), put("MAP1.EGA", maps.newKind); },
         {"MAP1.*", "*.EGA"},
         1,
         {"MAP1.EGA: the output of MAP1.A would replace the input MAP1.EGA",
          "MAP1.EGA: both MAP1.A and MAP1.EGA would be written here", NothingConverted},
         same},
        {"a long path is taken whole",
         [&] {
             put(LongDirectory + "/MAP1.EGA", maps.oldKind);
             put(LongDirectory + "/KEEP.EGA", maps.newKind);
         },
         {LongDirectory + "/MAP1.EGA", LongDirectory + "/KEEP.EGA.new"},
         0,
         {},
         [&](DirectoryState& s) {
             s[LongDirectory + "/KEEP.EGA.NEW"] = {maps.converted, newFileMode()};
         }},
        {"a name too long for the host",
         [&] { put("MAP1.EGA", maps.oldKind); },
         {"MAP1.EGA", std::string(300, 'n') + ".ega"},
         3,
         {"Abnormal end to Regrid, Error 3, Path not found",
          std::string(300, 'n') + ".ega: a name longer than this system allows"},
         same},
        {"the directory spelled as typed",
         [&] {
             put("MAP000.EGA", maps.oldKind);
             fs::create_directories(work / "out");
             put("OUT/NEW.EGA", maps.newKind);
         },
         {"MAP000.EGA", "out/new.ega"},
         0,
         {},
         [&](DirectoryState& s) {
             s["out/NEW.EGA"] = {maps.converted, newFileMode()};
         }},
        {"the file spelled as typed",
         [&] {
             put("MAP000.EGA", maps.oldKind);
             put("out/new.ega", maps.newKind);
             put("out/NEW.EGA", maps.newKind);
         },
         {"MAP000.EGA", "out/new.ega"},
         0,
         {},
         [&](DirectoryState& s) { s["out/new.ega"].bytes = maps.converted; }},
        {"a read-only map",
         [&] { put("MAP1.EGA", maps.oldKind, 0444); },
         {"MAP1.EGA", "MAP1.EGA"},
         5,
         {"Abnormal end to Regrid, Error 5, File access denied",
          "MAP1.EGA: write-protected, so not replaced"},
         same},
        {"a read-only map late in a batch",
         [&] { put("A.EGA", maps.oldKind), put("B.EGA", maps.oldKind, 0444); },
         {"*.EGA", "*.EGA"},
         5,
         {"Abnormal end to Regrid, Error 5, File access denied",
          "B.EGA: write-protected, so not replaced"},
         same},
        {"a private map stays private",
         [&] { put("MAP1.EGA", maps.oldKind, 0600); },
         {"MAP1.EGA", "MAP1.EGA"},
         0,
         {},
         [&](DirectoryState& s) { s["MAP1.EGA"].bytes = maps.converted; }},
        {"a set-user, set-group map loses those bits",
         [&] { put("MAP1.EGA", maps.oldKind, 06755); },
         {"MAP1.EGA", "MAP1.EGA"},
         0,
         {},
         [&](DirectoryState& s) {
             s["MAP1.EGA"] = {maps.converted, S_IFREG | 0755};
         }},
        {"a link to a set-user file is replaced by a new file",
         [&] {
             put("MAP1.EGA", maps.oldKind), put("SUID", maps.newKind, 04755);
             fs::create_directories(work / "OUT");
             fs::create_symlink("../SUID", work / "OUT/MAP1.EGA");
         },
         {"MAP1.EGA", "OUT/MAP1.EGA"},
         0,
         {},
         [&](DirectoryState& s) {
             s["OUT/MAP1.EGA"] = {maps.converted, newFileMode()};
         }},
        {"a name as long as the host takes converted onto itself",
         [&] { put(std::string(251, 'n') + ".EGA", maps.oldKind); },
         {std::string(251, 'n') + ".EGA", std::string(251, 'n') + ".EGA"},
         0,
         {},
         [&](DirectoryState& s) { s[std::string(251, 'n') + ".EGA"].bytes = maps.converted; }},
        {"a plain name that is not there",
         [&] { put("MAP1.EGA", maps.oldKind); },
         {"NOPE.EGA", "X.EGA"},
         2,
         {"Abnormal end to Regrid, Error 2, File not found", "NOPE.EGA: no such file"},
         same},
        {"a pattern in a directory that is not there",
         [&] { put("MAP1.EGA", maps.oldKind); },
         {"NODIR/*.EGA", "*.NEW"},
         3,
         {"Abnormal end to Regrid, Error 3, Path not found", "NODIR/*.EGA: no such directory"},
         same},
        {"an output directory that is not there",
         [&] { put("MAP1.EGA", maps.oldKind); },
         {"MAP1.EGA", "GONE/X.EGA"},
         3,
         {"Abnormal end to Regrid, Error 3, Path not found",
          "GONE/X.EGA: no such directory (an output directory must exist)"},
         same},
        {"a pattern that matches nothing",
         [&] { put("MAP1.EGA", maps.oldKind); },
         {"X*.EGA", "*.NEW"},
         0,
         {"X*.EGA: no file matches, so nothing was converted"},
         same},
        {"random bytes in a batch",
         [&] {
             put("A.EGA", maps.oldKind), put("B.EGA", maps.random);
             put("C.EGA", maps.oldKind), fs::create_directories(work / "OUT");
         },
         {"*.EGA", "OUT/*.EGA"},
         100,
         {"Abnormal end to Regrid, Error 100, Disk read error", "B.EGA: not a map: *"},
         [&](DirectoryState& s) {
             s["OUT/A.EGA"] = {maps.converted, newFileMode()};
         }},
        {"bounds that enclose nothing",
         [&] { put("FLAT.EGA", maps.flat); },
         {"FLAT.EGA", "NEW.EGA"},
         100,
         {"Abnormal end to Regrid, Error 100, Disk read error",
          "FLAT.EGA: not a map: its bounds enclose no area: north \"90\" south \"90\" west "
          "\"-180\" east \"180\""},
         same},
        {"a device",
         [&] {},
         {"/dev/zero", "ZERO.EGA"},
         5,
         {"Abnormal end to Regrid, Error 5, File access denied",
          "/dev/zero: a device, not a regular file"},
         same},
        {"a FIFO named",
         [&] { ::mkfifo((work / "PIPE.EGA").c_str(), 0644); },
         {"PIPE.EGA", "OUT.EGA"},
         5,
         {"Abnormal end to Regrid, Error 5, File access denied",
          "PIPE.EGA: a FIFO, not a regular file"},
         same},
        {"a FIFO matched",
         [&] {
             put("A.EGA", maps.oldKind), fs::create_directories(work / "OUT");
             ::mkfifo((work / "P.EGA").c_str(), 0644);
         },
         {"*.EGA", "OUT/*.EGA"},
         5,
         {"Abnormal end to Regrid, Error 5, File access denied",
          "P.EGA: a FIFO, not a regular file"},
         [&](DirectoryState& s) {
             s["OUT/A.EGA"] = {maps.converted, newFileMode()};
         }},
        {"what a killed run left, removed from the folder written in",
         [&] {
             put("MAP1.EGA", maps.oldKind);
             put(std::string(dos::TemporaryPrefix) + "MAP1.EGA.4321",
                 Bytes(maps.converted.begin(), maps.converted.begin() + 300), 0600);
             put("OTHER/" + std::string(dos::TemporaryPrefix) + "MAP1.EGA.4321", maps.newKind);
         },
         {"*.E*", "*.NEW"},
         0,
         {},
         [&](DirectoryState& s) {
             s.erase(std::string(dos::TemporaryPrefix) + "MAP1.EGA.4321");
             s["MAP1.NEW"] = {maps.converted, newFileMode()};
         }},
    };
    for (const auto& c : cases) {
        fs::remove_all(work);
        fs::create_directories(work);
        c.setUp();
        DirectoryState expected = stateOf(work);
        c.change(expected);
        const RegridResult run = regrid(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what << "\n" << run.output;
        // The report alone is on standard output: the six lines, then From and To.
        ASSERT_GE(run.lines.size(), 6u) << c.what;
        std::string inputSpec = c.arguments[0];
        for (char& ch : inputSpec) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(run.lines[0], "Input Spec =" + inputSpec) << c.what;
        for (const auto& line : run.lines)
            EXPECT_TRUE(line.find(": ") == std::string::npos && !line.starts_with("Abnormal"))
                << c.what << ": " << line;
        ASSERT_EQ(run.errors.size(), c.errors.size()) << c.what << "\n" << run.output;
        for (std::size_t i = 0; i < c.errors.size(); ++i) {
            const std::string& want = c.errors[i];
            if (want.ends_with('*'))
                EXPECT_TRUE(run.errors[i].starts_with(want.substr(0, want.size() - 1)))
                    << c.what << ": " << run.errors[i];
            else
                EXPECT_EQ(run.errors[i], want) << c.what;
        }
        const DirectoryState after = stateOf(work);
        EXPECT_TRUE(after == expected) << c.what << "\nexpected:\n"
                                       << describe(expected) << "found:\n"
                                       << describe(after);
    }
}

// Starts build/regrid in directory with its output thrown away; returns its process id.
pid_t startRegrid(const fs::path& directory, const std::vector<std::string>& arguments) {
    const std::string program = std::string(QUIVENAL_BINARY_DIR) + "/regrid";
    // The words are complete before pointers into them are taken, as a growing vector would move
    // the strings. This also happens before the fork: other threads may be running, so the child
    // should do no more than make system calls.
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1), ::dup2(null, 2);
        // The directory changes before the program is started, so the program's path must be
        // absolute. If either step fails the child leaves with 127, by _exit, so that it does not
        // run the test program's own exit handlers.
        if (::chdir(directory.c_str()) == 0) ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    return pid;
}

std::string mapName(int n) {
    // Adding 1000 and dropping the first digit pads with zeros: 7 gives "1007" and then
    // MAP007.EGA. This holds for n from 0 to 999.
    const std::string digits = std::to_string(1000 + n);
    return "MAP" + digits.substr(1) + ".EGA";
}

constexpr int KilledRunMaps = 200;

// One killed run in its own directory: IN holds the maps of the old kind, OUT receives them
// when they are not converted in place. Returns what is wrong afterwards, one line each.
std::vector<std::string> killAndCheck(const fs::path& root, bool inPlace, long delayUs,
                                      const Maps& maps, bool& wasKilledWhileRunning) {
    const fs::path in = root / "IN", out = root / "OUT";
    fs::remove_all(root);
    fs::create_directories(in);
    fs::create_directories(out);
    for (int n = 0; n < KilledRunMaps; ++n) writeBytes(in / mapName(n), maps.oldKind);
    const std::string outputSpec = inPlace ? "*.EGA" : "../OUT/*.EGA";
    const pid_t pid = startRegrid(in, {"*.EGA", outputSpec});
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    wasKilledWhileRunning = WIFSIGNALED(status);

    std::vector<std::string> problems;
    for (int n = 0; n < KilledRunMaps; ++n) {
        const std::string name = mapName(n);
        const Bytes input = readBytes(in / name);
        if (inPlace && input != maps.oldKind && input != maps.converted)
            problems.push_back(name + " is neither the original nor its conversion");
        if (!inPlace && input != maps.oldKind) problems.push_back(name + " changed");
        if (!inPlace && fs::exists(out / name) && readBytes(out / name) != maps.converted)
            problems.push_back("OUT/" + name + " is not a whole conversion");
    }
    // Nothing but the maps under final names; a file caught between being complete and
    // taking its name may be left under a name that no search lists.
    for (const fs::path& directory : {in, out})
        for (const auto& entry : fs::directory_iterator(directory)) {
            const std::string name = entry.path().filename();
            if (!name.starts_with("MAP") && !name.starts_with(dos::TemporaryPrefix))
                problems.push_back("left behind: " + name);
        }

    // A following run over everything converts cleanly.
    const fs::path log = root / "log";
    const std::string command = "cd " + shellQuoted(in.string()) + " && exec " +
                                shellQuoted(std::string(QUIVENAL_BINARY_DIR) + "/regrid") +
                                " '*.*' " + shellQuoted(outputSpec) + " > /dev/null 2> " +
                                shellQuoted(log.string());
    const int again = std::system(("sh -c " + shellQuoted(command)).c_str());
    const Bytes errors = readBytes(log);
    if (again != 0 || !errors.empty())
        problems.push_back("the following run: " + std::string(errors.begin(), errors.end()));
    for (int n = 0; n < KilledRunMaps; ++n)
        if (readBytes((inPlace ? in : out) / mapName(n)) != maps.converted)
            problems.push_back("after the following run " + mapName(n) + " is not converted");
    // The following run takes away what the killed one left in the folder it writes to.
    for (const auto& entry : fs::directory_iterator(inPlace ? in : out))
        if (entry.path().filename().string().starts_with(dos::TemporaryPrefix))
            problems.push_back("left after the following run: " + entry.path().filename().string());
    return problems;
}

// A run killed at any moment leaves every map whole: the original or its complete conversion
// under each final name, and nothing that a later run over "*.*" trips over or leaves. The runs are
// in memory where the host has it (a replace waits for the disk), a few at a time.
TEST_F(RegridSafety, AKilledRunLeavesEveryMapWhole) {
    // Four rounds of five kills for each of the two modes.
    constexpr int KillCount = 20, AtATime = 5;
    const Maps maps = makeMaps(base / "scratch");
    const fs::path root = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : base;
    std::string pattern = (root / "regrid-kill-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path scratch = pattern;
    // Removes the directory even when an ASSERT leaves the test early. It may lie outside base,
    // where TearDown would not reach it.
    struct Cleanup {
        fs::path path;
        ~Cleanup() { fs::remove_all(path); }
    } cleanup{scratch};

    std::random_device device;
    // Printed with a failure, so the same series of random numbers can be drawn again.
    const unsigned seed = device();
    std::mt19937 random(seed);
    for (const bool inPlace : {true, false}) {
        const std::string mode = inPlace ? "in place" : "to OUT";
        // How long a whole run takes here (the shorter of two, as the machine may be busy),
        // so that the kills fall inside one.
        const fs::path in = scratch / "whole" / "IN";
        fs::create_directories(in);
        fs::create_directories(in.parent_path() / "OUT");
        long wholeRunUs = std::numeric_limits<long>::max();
        for (int measure = 0; measure < 2; ++measure) {
            // Written anew for each measurement, because an in-place run has turned the maps into
            // converted ones.
            for (int n = 0; n < KilledRunMaps; ++n) writeBytes(in / mapName(n), maps.oldKind);
            const auto start = std::chrono::steady_clock::now();
            int status = 0;
            ::waitpid(startRegrid(in, {"*.EGA", inPlace ? "*.EGA" : "../OUT/*.EGA"}), &status, 0);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << mode;
            wholeRunUs =
                std::min(wholeRunUs, long(std::chrono::duration_cast<std::chrono::microseconds>(
                                              std::chrono::steady_clock::now() - start)
                                              .count()));
        }

        int killedWhileRunning = 0;
        for (int first = 0; first < KillCount; first += AtATime) {
            std::vector<std::future<std::vector<std::string>>> runs;
            // An array of real bools, since each thread needs a reference to its own element,
            // which a vector of bool cannot give.
            std::array<bool, AtATime> wasKilled{};
            for (int k = 0; k < AtATime; ++k) {
                // Drawn on this thread, so the generator is not shared. If a whole run takes
                // 500000 microseconds, the delays lie between 0 and 400000, which leaves a margin
                // before its end.
                const long delayUs =
                    std::uniform_int_distribution<long>(0, wholeRunUs * 4 / 5)(random);
                // Each of the five has its own directory. Maps are passed by reference, as async
                // would otherwise copy them for each call.
                runs.push_back(std::async(std::launch::async, killAndCheck,
                                          scratch / std::to_string(k), inPlace, delayUs,
                                          std::cref(maps), std::ref(wasKilled[size_t(k)])));
            }
            for (int k = 0; k < AtATime; ++k) {
                // get waits for the thread to finish, so the wasKilled flag may be read after it.
                const std::vector<std::string> problems = runs[size_t(k)].get();
                for (const std::string& problem : problems)
                    ADD_FAILURE() << mode << ", kill " << first + k << ", seed " << seed << ": "
                                  << problem;
                killedWhileRunning += wasKilled[size_t(k)];
            }
        }
        // The kills landed during runs, not after them (a busy machine may still finish a
        // few runs early).
        EXPECT_GE(killedWhileRunning, KillCount / 4) << mode;
    }
}

// A full disk (here the file size limit) ends the run at the map that does not fit: the maps
// before it are converted, it and the ones after are as they were, and a run with room
// converts the rest.
TEST_F(RegridSafety, AFullDiskLosesNothing) {
    const Maps maps = makeMaps(base / "scratch");
    Picture big = stripes("!0");
    for (Bytes& plane : big.planes)
        for (int i = 0; i < PlaneSize; ++i) plane[size_t(i)] = i % 2 ? 0x55 : 0x00;
    const Bytes bigMap = mapBytes(big, base / "scratch");
    for (const bool inPlace : {true, false}) {
        fs::remove_all(work);
        fs::create_directories(work / "OUT");
        put("A.EGA", maps.oldKind), put("B.EGA", bigMap), put("C.EGA", maps.oldKind);
        DirectoryState expected = stateOf(work);
        expected[inPlace ? "A.EGA" : "OUT/A.EGA"] = {
            maps.converted, inPlace ? expected["A.EGA"].mode : newFileMode()};
        const RegridResult run =
            regrid({"*.EGA", inPlace ? "*.EGA" : "OUT/*.EGA"}, "ulimit -f 64;");
        EXPECT_EQ(run.exitCode, 101) << run.output;
        EXPECT_EQ(run.errors,
                  (std::vector<std::string>{
                      "Abnormal end to Regrid, Error 101, Disk write error",
                      std::string(inPlace ? "" : "OUT/") +
                          "B.EGA: cannot write: the file would outgrow the size limit"}))
            << run.output;
        EXPECT_TRUE(stateOf(work) == expected) << describe(stateOf(work));
        const RegridResult roomy = regrid({"*.EGA", inPlace ? "*.EGA" : "OUT/*.EGA"});
        EXPECT_EQ(roomy.exitCode, 0) << roomy.output;
    }
}

// strace with a fault injected into the run, or "" when the machine has no strace. The leak
// checker of a sanitizer build cannot work under a tracer, so it is off for the run traced.
std::string stracing(const std::string& injection) {
    const std::string strace = testsupport::findOnPath("strace");
    if (strace.empty()) return "";
    return "env ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" " + strace +
           " -f -o /dev/null " + injection;
}

// A run killed between linking a complete map and renaming it over the old one leaves it under
// a temporary name, which the next run that writes in that folder takes away.
TEST_F(RegridSafety, WhatAKilledRunLeftGoesWithTheNextRun) {
    const std::string tracer =
        stracing("-e trace=rename,renameat,renameat2 "
                 "-e inject=rename,renameat,renameat2:signal=SIGKILL:when=3");
    SKIP_OR_FAIL_UNLESS(!tracer.empty(), "strace is not installed");
    const Maps maps = makeMaps(base / "scratch");
    for (const char* name : {"MAP1.EGA", "MAP2.EGA", "MAP3.EGA", "MAP4.EGA"})
        put(name, maps.oldKind);
    const RegridResult killed = regrid({"MAP*.EGA", "*.EGA"}, "", tracer);
    EXPECT_EQ(killed.exitCode, 128 + SIGKILL) << killed.output;
    const auto isLeftover = [](const std::string& name) {
        return name.starts_with(dos::TemporaryPrefix);
    };
    const std::set<std::string> left = names(work);
    EXPECT_EQ(std::count_if(left.begin(), left.end(), isLeftover), 1) << describe(stateOf(work));
    const RegridResult next = regrid({"MAP*.EGA", "*.EGA"});
    EXPECT_EQ(next.exitCode, 0) << next.output;
    EXPECT_EQ(names(work), (std::set<std::string>{"MAP1.EGA", "MAP2.EGA", "MAP3.EGA", "MAP4.EGA"}));
}

// Every map goes into the output folder checked when the run was planned: a folder put in its
// place while the batch runs (here a link to another one) receives nothing.
TEST_F(RegridSafety, AFolderSwappedDuringTheRunReceivesNothing) {
    // Each link of a map into place is followed by half a second's rest, time to swap.
    const std::string tracer = stracing("-e trace=linkat -e inject=linkat:delay_exit=500000");
    SKIP_OR_FAIL_UNLESS(!tracer.empty(), "strace is not installed");
    const Maps maps = makeMaps(base / "scratch");
    for (const char* name : {"A.EGA", "B.EGA", "C.EGA"}) put(name, maps.oldKind);
    fs::create_directories(work / "OUT");
    fs::create_directories(work / "OTHER");
    auto run = std::async(std::launch::async, [&] {
        return regrid({"*.EGA", "OUT/*.EGA"}, "", tracer);
    });
    const auto start = std::chrono::steady_clock::now();
    while (!fs::exists(work / "OUT/A.EGA") &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    fs::rename(work / "OUT", work / "PLANNED");
    fs::create_directory_symlink("OTHER", work / "OUT");
    const RegridResult result = run.get();
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(names(work / "PLANNED"), (std::set<std::string>{"A.EGA", "B.EGA", "C.EGA"}));
    EXPECT_EQ(names(work / "OTHER"), std::set<std::string>{});
}

} // namespace
