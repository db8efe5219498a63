/*
 * Gives tests scratch directories, started programs and decoded images. run feeds and drains a
 * child's pipes until both outputs close or the deadline passes, while BackgroundProcess sends
 * output to files so that the test can go on beside the program. Both call setEnvironment after
 * the fork, which leaves the test's own environment as it was. ClockRun::start joins a scratch
 * directory to run. readPng packs each pixel into one integer, which countColour and readText
 * compare exactly with colours such as those egaColour makes.
 */
#include "support/support.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <png.h>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

namespace fs = std::filesystem;

TempDir::TempDir(bool enter) {
    std::string pattern = (fs::temp_directory_path() / "quivenal-test-XXXXXX").string();
    // mkdtemp replaces the X characters in the string's own buffer, so the pattern holds the real
    // name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    if (enter) {
        // previous_ is filled only when the directory is entered, and tells the destructor whether
        // to go back. The current directory belongs to the whole process, so entered directories
        // have to be left in reverse order.
        previous_ = fs::current_path().string();
        fs::current_path(path_);
    }
}

TempDir::~TempDir() {
    std::error_code error;
    // Goes back first, so the process does not stand in a directory being removed. The error_code
    // forms keep failures from throwing out of the destructor.
    if (!previous_.empty()) fs::current_path(previous_, error);
    fs::remove_all(path_, error);
}

// The name may hold subdirectories, which are created as needed. The stream closes on return, so
// the contents are in the file by the time the caller has the full path.
std::string TempDir::write(const std::string& name, const std::string& contents) const {
    const fs::path target = fs::path(path_) / name;
    fs::create_directories(target.parent_path());
    std::ofstream stream(target, std::ios::binary);
    stream << contents;
    return target.string();
}

// A file that cannot be opened reads as an empty string, like an empty file; exists tells the two
// apart.
std::string TempDir::read(const std::string& name) const {
    std::ifstream stream(fs::path(path_) / name, std::ios::binary);
    std::ostringstream contents;
    contents << stream.rdbuf();
    return contents.str();
}

bool TempDir::exists(const std::string& name) const {
    return fs::exists(fs::path(path_) / name);
}

std::vector<std::string> TempDir::list(const std::string& subdirectory) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(path_) / subdirectory))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order; sorting lets a test compare against a literal list.
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

void setNonBlocking(int descriptor) {
    // The present flags are read first so that setting O_NONBLOCK keeps the others.
    const int flags = fcntl(descriptor, F_GETFL);
    fcntl(descriptor, F_SETFL, flags | O_NONBLOCK);
}

// In the started program: the environment the options ask for. A user folder of the machine's
// own never reaches a test: the programs look for theirs in a folder that is not there unless
// a test names one.
void setEnvironment(const RunOptions& options) {
    // Comes before the options so that a test can unset or replace it. Names are unset before
    // values are set, so a name given in both ends up set.
    setenv("XDG_CONFIG_HOME", QUIVENAL_BINARY_DIR "/no-user-folder", 1);
    for (const auto& name : options.unsetEnv) unsetenv(name.c_str());
    for (const auto& [name, value] : options.env) setenv(name.c_str(), value.c_str(), 1);
}

} // namespace

// Runs a program to its end and collects its output. Input and both outputs are served in one poll
// loop, because a child blocked on a full output pipe would stop reading its input, and writing
// that input first could then hang both sides.
RunResult run(const std::string& program, const std::vector<std::string>& arguments,
              const RunOptions& options) {
    int inPipe[2], outPipe[2], errPipe[2];
    if (pipe(inPipe) != 0 || pipe(outPipe) != 0 || pipe(errPipe) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        dup2(inPipe[0], 0);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        // The originals go once they are duplicated: if the child kept the write end of its own
        // input pipe, it would never see the end of its input.
        for (int descriptor :
             {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
            close(descriptor);
        // The directory changes before execv, so a relative program path is looked up from the new
        // one. Exit code 126 reports a failed change and 127 a failed start; _exit skips the exit
        // handlers and buffered output copied from the test process.
        if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(126);
        setEnvironment(options);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // The parent must drop the child's ends: with a write end still open here, reading the outputs
    // would never report their end.
    close(inPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    // POLLOUT promises room for some bytes, not for all the remaining input; a blocking write of a
    // long rest could stall the loop while the outputs fill up.
    setNonBlocking(inPipe[1]);
    RunResult result;
    std::size_t written = 0;
    // With no input the child sees the end of its standard input at once.
    if (options.input.empty()) close(inPipe[1]);
    bool inOpen = !options.input.empty(), outOpen = true, errOpen = true;
    // One deadline covers the whole run; output arriving does not extend it.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
    char buffer[65536];
    while (outOpen || errOpen) {
        std::vector<pollfd> descriptors;
        if (outOpen) descriptors.push_back({outPipe[0], POLLIN, 0});
        if (errOpen) descriptors.push_back({errPipe[0], POLLIN, 0});
        if (inOpen) descriptors.push_back({inPipe[1], POLLOUT, 0});
        const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Tested before poll, since a negative timeout would make poll wait without limit. A rest
        // below one millisecond is cut to 0 and counts as expired.
        if (rest.count() <= 0) {
            result.timedOut = true;
            kill(child, SIGKILL);
            break;
        }
        poll(descriptors.data(), descriptors.size(), static_cast<int>(rest.count()));
        for (const pollfd& descriptor : descriptors) {
            // Any event is acted on, not just POLLIN: a closed pipe may report a hang-up alone,
            // and the read below then returns 0 and ends that stream.
            if (descriptor.revents == 0) continue;
            if (descriptor.fd == inPipe[1]) {
                const ssize_t n = ::write(inPipe[1], options.input.data() + written,
                                          options.input.size() - written);
                // A write may be partial: if 65536 of 100000 bytes are taken, the next one starts
                // there with 34464 left.
                if (n > 0) written += static_cast<std::size_t>(n);
                if (n < 0 || written == options.input.size()) {
                    // Closing is what tells the child that its input is complete.
                    close(inPipe[1]);
                    inOpen = false;
                }
                continue;
            }
            const ssize_t n = ::read(descriptor.fd, buffer, sizeof buffer);
            std::string& target = descriptor.fd == outPipe[0] ? result.out : result.err;
            if (n > 0) {
                target.append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EAGAIN) {
                (descriptor.fd == outPipe[0] ? outOpen : errOpen) = false;
            }
        }
    }
    // The input can still be open after a timeout, or when the child closed its outputs without
    // reading everything.
    if (inOpen) close(inPipe[1]);
    close(outPipe[0]);
    close(errPipe[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // Death by a signal is reported the way shells do, as 128 plus its number: a run killed at the
    // deadline gives 128 + 9 = 137.
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.exitCode = 128 + WTERMSIG(status);
    return result;
}

// Output goes to temporary files rather than pipes, so the child cannot stall on a full pipe that
// nobody drains, and out and err can be read while it runs. Standard input is /dev/null and ends
// at once.
BackgroundProcess::BackgroundProcess(const std::string& program,
                                     const std::vector<std::string>& arguments,
                                     const RunOptions& options) {
    char outPattern[] = "/tmp/quivenal-out-XXXXXX";
    char errPattern[] = "/tmp/quivenal-err-XXXXXX";
    const int outFile = mkstemp(outPattern);
    const int errFile = mkstemp(errPattern);
    if (outFile < 0 || errFile < 0) throw std::runtime_error("mkstemp failed");
    outPath_ = outPattern;
    errPath_ = errPattern;
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        const int nullInput = open("/dev/null", O_RDONLY);
        dup2(nullInput, 0);
        dup2(outFile, 1);
        dup2(errFile, 2);
        if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(126);
        setEnvironment(options);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // The child has its own copies of these descriptors; the parent reads the files again by path.
    close(outFile);
    close(errFile);
}

BackgroundProcess::~BackgroundProcess() {
    // The process is stopped and reaped before its output files are removed.
    kill();
    std::remove(outPath_.c_str());
    std::remove(errPath_.c_str());
}

bool BackgroundProcess::isRunning() {
    // wait(0) looks once without sleeping and sets pid_ to -1 if the process has ended, so pid_
    // has to be tested after it.
    return wait(0) < 0 && pid_ > 0;
}

// Returns the exit code, or -1 if the process is still running at the deadline. Once it has been
// reaped, later calls return the stored code without asking the system again.
int BackgroundProcess::wait(double timeoutSeconds) {
    if (pid_ <= 0) return exitCode_;
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<long>(timeoutSeconds * 1000));
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            // A reaped process id may be reused by the system, so it is forgotten here and kill
            // can no longer signal it.
            pid_ = -1;
            return exitCode_;
        }
        // The deadline is checked after waitpid, so even a timeout of 0 notices a process that has
        // already ended.
        if (std::chrono::steady_clock::now() >= deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void BackgroundProcess::kill() {
    // The guard matters beyond saving work: the system call takes 0 as the caller's process group
    // and -1 as every process it may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    // Reaps the killed process so that no zombie stays behind, and records 137 as its exit code.
    wait(10);
}

std::string BackgroundProcess::out() const {
    std::ifstream stream(outPath_, std::ios::binary);
    std::ostringstream contents;
    contents << stream.rdbuf();
    return contents.str();
}

std::string BackgroundProcess::err() const {
    std::ifstream stream(errPath_, std::ios::binary);
    std::ostringstream contents;
    contents << stream.rdbuf();
    return contents.str();
}

bool isContinuousIntegration() {
    const char* ci = std::getenv("CI");
    // Only the exact text "true" counts; "1" or "TRUE" does not. The null test has to come first,
    // as a string_view cannot be built from a null pointer.
    return ci != nullptr && std::string_view(ci) == "true";
}

// Returns the first executable match in PATH order, or an empty string. For "/a::/b" and the name
// x it tries /a/x and /b/x.
std::string findOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string directories = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= directories.size()) {
        std::size_t end = directories.find(':', start);
        if (end == std::string::npos) end = directories.size();
        const std::string candidate = directories.substr(start, end - start) + "/" + name;
        // An empty entry has end equal to start and is skipped; otherwise it would turn into "/"
        // plus the name.
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

std::string builtProgram(const std::string& name) {
#ifdef QUIVENAL_BINARY_DIR
    return std::string(QUIVENAL_BINARY_DIR) + "/" + name;
#else
    return name;
#endif
}

Image readPng(const std::string& path, bool withAlpha) {
    Image image;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return image;
    // The format must be set before PNG_IMAGE_SIZE, which works out the buffer size from it.
    png.format = withAlpha ? PNG_FORMAT_ARGB : PNG_FORMAT_RGB;
    const std::size_t channels = withAlpha ? 4 : 3;
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, bytes.data(), 0, nullptr)) {
        png_image_free(&png);
        return image;
    }
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        uint32_t pixel = 0;
        // The first byte ends up highest: RGB bytes 0xAA, 0x55, 0x00 become 0xAA5500. With alpha
        // the pixel is 0xAARRGGBB, so colours compared with it must carry the alpha byte too.
        for (std::size_t c = 0; c < channels; ++c) pixel = pixel << 8 | bytes[i * channels + c];
        image.pixels[i] = pixel;
    }
    return image;
}

long countColour(const Image& image, uint32_t colour) {
    return static_cast<long>(std::count(image.pixels.begin(), image.pixels.end(), colour));
}

// Each channel takes 170 from its primary bit (0 to 2) and 85 from its secondary bit (3 to 5).
// Code 0x14 has bits 2 and 4 set, so red is 170, green 85 and blue 0: 0xAA5500.
uint32_t egaColour(uint8_t code) {
    const auto channel = [code](int primary, int secondary) {
        return static_cast<uint32_t>(((code >> primary) & 1) * 170 +
                                     ((code >> secondary) & 1) * 85);
    };
    return channel(2, 5) << 16 | channel(1, 4) << 8 | channel(0, 3);
}

uint32_t defaultColour(int index) {
    static const uint8_t codes[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                      0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
    // The index wraps at 16, so 17 gives the same colour as 1.
    return egaColour(codes[index & 15]);
}

// Reads text back from pixels by matching cells of 8 by 14 against the font, starting at x, y. It
// stops at the image edge, at maxLength cells, or at the first cell that is not a glyph in exactly
// these two colours, and returns what it has read so far.
std::string readText(const Image& image, int x, int y, uint32_t fg, uint32_t bg, int maxLength) {
    constexpr int GlyphRows = 14;
    // Loaded on the first call and kept for the later ones.
    static const std::vector<uint8_t> font = [] {
        std::ifstream file(std::string(QUIVENAL_SOURCE_DIR) + "/data/14x9.fon", std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
    }();
    if (font.size() < 256 * GlyphRows) return "(no font)";
    std::string text;
    for (int cell = 0; cell < maxLength && x >= 0 && x + 8 <= image.width && y >= 0 &&
                       y + GlyphRows <= image.height;
         ++cell, x += 8) {
        uint8_t rows[GlyphRows] = {};
        for (int r = 0; r < GlyphRows; ++r)
            for (int c = 0; c < 8; ++c) {
                const uint32_t pixel = image.at(x + c, y + r);
                // Packs a pixel row into a byte with the leftmost pixel in the high bit, as the
                // glyph rows are compared: foreground at both ends only gives 0x81.
                if (pixel == fg)
                    rows[r] |= static_cast<uint8_t>(0x80 >> c);
                else if (pixel != bg)
                    return text;
            }
        int found = -1;
        // The lowest matching code from 32 up wins where glyphs look alike, so codes below 32 are
        // never reported.
        for (int code = 32; code < 256 && found < 0; ++code)
            if (std::equal(rows, rows + GlyphRows, font.begin() + code * GlyphRows)) found = code;
        if (found < 0) break;
        text += static_cast<char>(found);
    }
    return text;
}

// Runs the clock to its end in the scratch directory, so the result is complete on return. The
// script is written first and passed by its full path, and the caller's arguments follow the
// built-in ones.
void ClockRun::start(const std::vector<std::string>& arguments, const std::string& script,
                     bool withBundledData) {
    std::vector<std::string> all = {"--headless"};
    if (!script.empty()) all.push_back("--script=" + dir.write("script.txt", script));
    all.insert(all.end(), arguments.begin(), arguments.end());
    RunOptions options;
    options.directory = dir.path();
    // A fixed time zone keeps local times independent of the machine.
    options.env["TZ"] = "UTC";
    if (withBundledData)
        options.unsetEnv = {"QUIVENAL_DATA"};
    else
        options.env["QUIVENAL_DATA"] = "";
    result = run(builtProgram("quivenal"), all, options);
}

} // namespace testsupport
