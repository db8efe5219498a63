// The host options: every argument that begins with "--", taken out of the command line
// before the program sees its parameters.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/program_info.h"
#include "host/scaler.h"
#include "pc/types.h"

namespace platform {

struct HostOptions {
    bool isHelp = false;
    bool isVersion = false;
    bool isHeadless = false;
    bool isWindow = false; // --window
    bool isFullscreen = false;
    bool isCheck = false;    // --check: read the data, report its problems and end
    bool isSettings = false; // --settings: list where the settings come from and end
    int scale = 0;           // 0: fit the desktop
    int fps = 60;            // page selects wait for the next of these refreshes; 0 unpaced
    // --size and --fill: the size of the pictures written headless, or of the window.
    PictureSize size;
    std::string snapshotPath;
    std::string scriptPath;
    std::optional<dos::DateTime> clock;
    double clockStepSeconds = 0;
    fpu::Coprocessor coprocessor = fpu::Coprocessor::i80387;
    std::optional<std::string> dataDirectory; // "" turns the data path off
    int everySeconds = 0;                     // --every: rewrite --snapshot's picture
};

// An option as typed: its name ("--fps"), and its value after "=", if any.
struct OptionValue {
    std::string_view name, value;
    bool hasValue = false;
};

// One host option: its row in --help and what it does. A flag sets a member; an option with a
// value is read by its apply, which returns "" or the fault.
struct HostOption {
    std::string_view name;      // "--fps"
    std::string_view argument;  // "N" in --help; "" for a flag
    std::string_view help;      // its lines in --help, one "\n" between lines
    bool isClockOption = false; // listed only for a program with clock options
    bool HostOptions::*flag = nullptr;
    std::string (*apply)(const OptionValue&, HostOptions&) = nullptr;
};

// Every host option, in the order of --help ("--" among them, which ends the options).
extern const std::span<const HostOption> hostOptions;

// The sentence that refuses the clock options to a program without them.
extern const std::string_view ClockOptionsRefusal;

// Splits the arguments (without the program name) into options and the program's
// parameters. Returns an empty string, or the message for a bad option or a bad
// combination of them.
std::string parseHostOptions(const std::vector<std::string>& arguments, HostOptions& options,
                             std::vector<std::string>& parameters);

// The host option a parameter that is none was likely meant to be ("-h" and "/?" --help, "-v"
// --version, "-snapshot=a.png" --snapshot=a.png), or "" when it looks like none.
std::string hostOptionLike(std::string_view parameter);

// The text of --help.
std::string helpText(const ProgramInfo& info);

} // namespace platform
