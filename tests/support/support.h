// Helpers for tests that work with files and run programs: a temporary directory, running a
// built program in it with arguments and environment, and reading the pixels of a PNG.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

// True in continuous integration (CI=true in the environment), where every tool and part the
// tests use must be present.
bool isContinuousIntegration();

// For a test that needs what this machine may lack (a program, the built-in font, a tool of
// the build): without it the test is skipped and says why, and under CI it fails.
#define SKIP_OR_FAIL_UNLESS(condition, reason)                                                     \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            if (::testsupport::isContinuousIntegration())                                          \
                FAIL() << reason << " (CI=true: every part must be present)";                      \
            else                                                                                   \
                GTEST_SKIP() << reason;                                                            \
        }                                                                                          \
    } while (false)

// A fresh directory under the system's temporary directory, removed with everything in it
// when the object goes. With enter, the current directory is moved into it meanwhile.
class TempDir {
  public:
    explicit TempDir(bool enter = false);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Writes a file (directories on the way are made); returns its path.
    std::string write(const std::string& name, const std::string& contents) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;
    // The names in the directory (not recursive), sorted.
    std::vector<std::string> list(const std::string& subdirectory = "") const;

  private:
    std::string path_;
    std::string previous_;
};

struct RunResult {
    int exitCode = -1; // the program's exit code, or 128 + signal when it was killed
    std::string out;   // standard output
    std::string err;   // standard error
    bool timedOut = false;
};

// The started program inherits the environment, except that XDG_CONFIG_HOME names a folder
// that is not there, so that no user's files reach it; env and unsetEnv may change that too.
struct RunOptions {
    std::string directory;                  // working directory ("" = current)
    std::map<std::string, std::string> env; // set (added to the inherited environment)
    std::vector<std::string> unsetEnv;      // removed from it
    std::string input;                      // fed to standard input
    int timeoutSeconds = 60;                // killed after this long
};

// Runs program (a path) with arguments and waits for it.
RunResult run(const std::string& program, const std::vector<std::string>& arguments,
              const RunOptions& options = {});

// A program started in the background, its output going to files; killed (if still running)
// when the object goes.
class BackgroundProcess {
  public:
    BackgroundProcess(const std::string& program, const std::vector<std::string>& arguments,
                      const RunOptions& options = {});
    ~BackgroundProcess();
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;

    int pid() const { return pid_; }
    bool isRunning();
    // Waits up to timeoutSeconds for the end; the exit code, or -1 if it is still running.
    int wait(double timeoutSeconds);
    void kill();
    std::string out() const; // what it wrote so far
    std::string err() const;

  private:
    int pid_ = -1;
    int exitCode_ = -1;
    std::string outPath_, errPath_;
};

// The full path of a program found on PATH, or "" when there is none.
std::string findOnPath(const std::string& name);

// A built program of this project: QUIVENAL_BINARY_DIR/name.
std::string builtProgram(const std::string& name);

struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels; // 0xRRGGBB, row by row
    // The pixel at (x, y); 0 (black) outside the image.
    uint32_t at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return pixels[static_cast<std::size_t>(y) * width + x];
    }
    bool empty() const { return pixels.empty(); }
};

// Any PNG (palette, grey, RGB, RGBA, 16-bit) as 0xRRGGBB pixels, or with withAlpha as
// 0xAARRGGBB; empty when it cannot be read.
Image readPng(const std::string& path, bool withAlpha = false);

// How many pixels of the image have the colour.
long countColour(const Image& image, uint32_t colour);

// The EGA colour of a 6-bit palette code (two bits a channel), and the default palette's
// 16 colours as they show.
uint32_t egaColour(uint8_t code);
uint32_t defaultColour(int index);

// Reads text drawn in the bundled 8 x 14 font on an opaque background from (x, y): one
// character per 8-pixel cell whose pixels are all fg or bg and whose fg pixels form a glyph
// exactly; stops at the first cell that is not such a character.
std::string readText(const Image& image, int x, int y, uint32_t fg, uint32_t bg,
                     int maxLength = 80);

// A headless run of the clock in a directory of its own, in universal time.
struct ClockRun {
    TempDir dir;
    RunResult result;

    // Runs the clock with these arguments (and a script written to the directory); the
    // bundled data is used only when asked for.
    void start(const std::vector<std::string>& arguments, const std::string& script = "",
               bool withBundledData = false);
    // A snapshot the run wrote to its directory.
    Image snap(const std::string& name) const { return readPng(dir.file(name)); }
};

} // namespace testsupport
