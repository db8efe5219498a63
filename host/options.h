// The host options: every argument that begins with "--", taken out of the command line
// before the program sees its parameters.
#pragma once

#include <optional>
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
