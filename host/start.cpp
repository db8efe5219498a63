// The start of a run: the host options, the choice of backend, and what the options tell the
// program and the PC.
#include "host/start.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sys/stat.h>

#include "base/ascii.h"
#include "host/bundled_data.h"
#include "host/headless.h"
#include "host/options.h"
#include "host/pictures.h"
#include "host/window.h"
#include "pc/backend.h"
#include "pc/clock.h"
#include "pc/files.h"
#include "pc/program.h"
#include "pc/textscreen.h"

namespace platform {

namespace {

// stat follows symbolic links, so a link to a directory counts. A path that is missing or cannot
// be examined gives false.
bool isDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Set at the top of start, before any message is printed; resetPlatform leaves it alone.
std::string programName = "quivenal";
bool isCheck = false;
int legendRowCount = 0;
bool isSettings = false;

} // namespace

void resetPlatform() {
    resetPc();
    isCheck = false;
    isSettings = false;
    legendRowCount = 0;
    headless::useHeadless({}, {}, false);
}

std::string programCommandName() {
    return programName;
}

std::string programTitle() {
    return asciiUpperCopy(programName);
}

// Everything that can be refused is checked before resetPlatform, and the options are applied only
// after it. The window is tried before the headless backend, which also serves as the fallback for
// programs that are headless by default.
int start(int argc, char** argv, const ProgramInfo& info) {
    programName = info.name;
    dos::setDataPathDefault("QUIVENAL_DATA", bundledDataFolders("quivenal"));
    // A write past the file size limit then fails with EFBIG and is reported as any failed
    // write is, instead of killing the program without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    // With an argc of 0 there is no program name to skip, and the range is empty instead of
    // running backwards.
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    HostOptions options;
    std::vector<std::string> programParameters;
    const std::string error = parseHostOptions(arguments, options, programParameters);
    if (!error.empty()) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", info.name,
                     error.c_str(), info.name);
        return 2;
    }
    // Help is answered before the checks below, so a bad --data does not get in its way; --version
    // comes after them and does fail on one.
    if (options.isHelp) {
        std::fputs(helpText(info).c_str(), stdout);
        return 0;
    }
    // Covers more than the clock: pictures, scripts, data, coprocessor, checks and size too.
    // Several are recognised by differing from their default, so asking for the i80387 explicitly
    // looks the same as not asking.
    const bool hasClockOption = options.clock || options.clockStepSeconds != 0 ||
                                !options.snapshotPath.empty() || !options.scriptPath.empty() ||
                                options.coprocessor != fpu::Coprocessor::i80387 ||
                                options.dataDirectory || options.isCheck || options.isSettings ||
                                !options.size.isScreen() || options.everySeconds > 0;
    if (hasClockOption && !info.hasClockOptions) {
        std::fprintf(stderr, "%s: %.*s\n", info.name, int(ClockOptionsRefusal.size()),
                     ClockOptionsRefusal.data());
        return 2;
    }
    // An empty --data is allowed through: it means no data path at all, set further down.
    if (options.dataDirectory && !options.dataDirectory->empty() &&
        !isDirectory(*options.dataDirectory)) {
        std::fprintf(stderr, "%s: --data: %s is not a directory\n", info.name,
                     options.dataDirectory->c_str());
        return 2;
    }
    // The data path from the environment is held to the same rule as --data.
    if (!options.dataDirectory && info.hasClockOptions && std::getenv("QUIVENAL_DATA") != nullptr)
        for (const std::string& directory : dos::dataPath())
            if (!isDirectory(directory)) {
                std::fprintf(stderr, "%s: QUIVENAL_DATA: %s is not a directory\n", info.name,
                             directory.c_str());
                return 2;
            }
    // Tried before the run starts, so a picture that cannot be written is refused at once. The
    // path serves both --snapshot and --every, and the message names the one in use.
    if (!options.snapshotPath.empty()) {
        std::string pictureError;
        if (!canWritePicture(options.snapshotPath, pictureError)) {
            std::fprintf(stderr, "%s: %s: %s\n", info.name,
                         options.everySeconds > 0 ? "--every" : "--snapshot", pictureError.c_str());
            return 2;
        }
    }
    if (options.isVersion) {
        std::printf("%s %s\n", info.name, QUIVENAL_VERSION);
        return 0;
    }

    headless::Script script;
    if (!options.scriptPath.empty()) {
        std::string text;
        // Caught here to give a directory its own message before readScript tries to open it.
        if (isDirectory(options.scriptPath)) {
            std::fprintf(stderr, "%s: the script %s is a directory, not a file\n", info.name,
                         options.scriptPath.c_str());
            return 2;
        }
        if (const std::string readError = headless::readScript(options.scriptPath, text);
            !readError.empty()) {
            std::fprintf(stderr, "%s: %s\n", info.name, readError.c_str());
            return 2;
        }
        const std::string scriptError = headless::parseScript(text, options.scriptPath, script);
        if (!scriptError.empty()) {
            std::fprintf(stderr, "%s: %s\n", info.name, scriptError.c_str());
            return 2;
        }
    }

    // Must come before the options are applied: it clears isCheck and isSettings and resets the
    // PC, which would undo them.
    resetPlatform();
    setParameters(programParameters);
    setCoprocessor(options.coprocessor);
    setClockStep(options.clockStepSeconds);
    if (options.dataDirectory) {
        if (options.dataDirectory->empty())
            dos::setDataPath({});
        else
            dos::setDataPath({*options.dataDirectory});
    }
    if (options.clock) setClock(*options.clock);

    isCheck = options.isCheck;
    isSettings = options.isSettings;
    // A check, settings listing, snapshot or script keeps the run headless even if a window was
    // asked for. Otherwise a program that is headless by default needs that request, and the
    // others get a window unless told not to.
    bool isWindow = !options.isHeadless && !isCheck && !isSettings &&
                    options.snapshotPath.empty() && options.scriptPath.empty() &&
                    (!info.isHeadlessByDefault || options.isWindow);
    if (isWindow) {
        // Stays as the reason when window support is not compiled in; otherwise openWindow
        // replaces it on failure.
        std::string windowError = "this build has no window support";
#ifdef QUIVENAL_HAVE_WINDOW
        // On success the window has installed its own backend, so start returns before useHeadless
        // would replace it.
        if (openWindow(options, windowError)) return -1;
#endif
        // A tool asked to show its work goes on without; a program whose window is the point
        // does nothing for nobody, and says how to run it without one.
        if (info.isHeadlessByDefault) {
            std::fprintf(stderr, "%s: cannot open a window (%s); running headless\n", info.name,
                         windowError.c_str());
        } else {
            std::fprintf(stderr, "%s: cannot open a window: %s; to run without one, use %s\n",
                         info.name, windowError.c_str(),
                         info.hasClockOptions ? "--headless, --snapshot=FILE.png or --script=FILE"
                                              : "--headless");
            return 2;
        }
    }
    // The script is moved away here, so nothing below may read it. Without --script it is simply
    // empty.
    headless::useHeadless(std::move(script), options.snapshotPath, true);
    headless::headlessState.pictureSize = options.size;
    headless::headlessState.scriptPath = options.scriptPath;
    if (options.everySeconds > 0) {
        headless::useWallpaper(options.everySeconds);
        // A wallpaper keeps time: a set clock runs on from where it was set.
        if (pcClock.isSet) {
            // Elapsed time is measured from this moment, so the clock starts at the value set
            // above.
            pcClock.followsRealTime = true;
            pcClock.realStartNs = monotonicNs();
        }
    }
    return -1;
}

bool isCheckRun() {
    return isCheck;
}

bool isSettingsRun() {
    return isSettings;
}

void setLegendRows(int rows) {
    // Out-of-range values are pulled in: -3 becomes 0, and more than ScreenHeight becomes
    // ScreenHeight.
    legendRowCount = std::clamp(rows, 0, ScreenHeight);
}

int legendRows() {
    return legendRowCount;
}

// Asks the installed backend, not the options, so it also holds after a window failed to open. The
// string_view makes this a comparison of characters, not of pointers.
bool isHeadless() {
    return std::string_view(backend.name) == "headless";
}

} // namespace platform
