#include "host/options.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/numbers.h"
#include "host/pictures.h"
#include "pc/clock.h"

namespace platform {

namespace {

// A wallpaper rewritten less often than once a day would show the wrong day.
constexpr int MaxEverySeconds = 86400;

bool parseInt(std::string_view text, int low, int high, int& value) {
    const std::optional<int> parsed = wholeNumberIn(text, low, high);
    if (parsed) value = *parsed;
    return parsed.has_value();
}

bool parseSeconds(std::string_view text, double& value) {
    const std::optional<double> parsed =
        wholeRealIn(text, -MaxClockStepSeconds, MaxClockStepSeconds);
    if (parsed) value = *parsed;
    return parsed.has_value();
}

// "WIDTHxHEIGHT", each side a whole number from 1 to MaxPictureSide.
bool parseSize(const std::string& text, PictureSize& size) {
    const std::size_t by = text.find_first_of("xX");
    if (by == std::string::npos) return false;
    return parseInt(text.substr(0, by), 1, MaxPictureSide, size.width) &&
           parseInt(text.substr(by + 1), 1, MaxPictureSide, size.height);
}

// The options that only mean something beside others; "" or what is missing.
std::string checkCombination(const HostOptions& options) {
    if (!options.snapshotPath.empty() && !isPngName(options.snapshotPath))
        return "option --snapshot needs a file name that ends in .png";
    if (options.size.mode == FitMode::fill &&
        (options.size.isScreen() || (options.snapshotPath.empty() && options.scriptPath.empty())))
        return "option --fill needs --size=WIDTHxHEIGHT and --snapshot or --script";
    if (options.everySeconds > 0 && options.snapshotPath.empty())
        return "option --every needs --snapshot=FILE.png";
    if (options.everySeconds > 0 && !options.scriptPath.empty())
        return "option --every cannot be used with --script";
    if (options.isSettings && options.isCheck)
        return "option --settings cannot be used with --check";
    return {};
}

// One option; returns "" or what is wrong with it.
std::string parseOption(const std::string& argument, HostOptions& options) {
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    const bool hasValue = equals != std::string::npos;
    const std::string value = hasValue ? argument.substr(equals + 1) : std::string();
    const auto flag = [&](bool& target) {
        if (hasValue) return "option " + name + " takes no value";
        target = true;
        return std::string();
    };
    const auto needValue = [&]() {
        return hasValue ? std::string() : "option " + name + " needs a value (" + name + "=...)";
    };
    if (name == "--help") return flag(options.isHelp);
    if (name == "--version") return flag(options.isVersion);
    if (name == "--headless") return flag(options.isHeadless);
    if (name == "--window") return flag(options.isWindow);
    if (name == "--fullscreen") return flag(options.isFullscreen);
    if (name == "--check") return flag(options.isCheck);
    if (name == "--settings") return flag(options.isSettings);
    if (name == "--fill") {
        bool isFill = false;
        const std::string error = flag(isFill);
        if (isFill) options.size.mode = FitMode::fill;
        return error;
    }
    if (name == "--aspect") {
        if (hasValue && value == "4:3")
            options.size.aspect = Aspect::crt;
        else if (hasValue && value == "square")
            options.size.aspect = Aspect::square;
        else
            return "option --aspect needs 4:3 or square";
        return {};
    }
    if (name == "--size") {
        PictureSize size;
        if (!hasValue || !parseSize(value, size))
            return "option --size needs WIDTHxHEIGHT, each a whole number from 1 to " +
                   std::to_string(MaxPictureSide);
        options.size.width = size.width;
        options.size.height = size.height;
        return {};
    }
    if (name == "--every") {
        if (!hasValue || !parseInt(value, 1, MaxEverySeconds, options.everySeconds))
            return "option --every needs a whole number of seconds from 1 to " +
                   std::to_string(MaxEverySeconds);
        return {};
    }
    if (name == "--snapshot" || name == "--script") {
        if (!hasValue || value.empty()) return "option " + name + " needs a file name";
        (name == "--snapshot" ? options.snapshotPath : options.scriptPath) = value;
        return {};
    }
    if (name == "--data") {
        if (const std::string error = needValue(); !error.empty()) return error;
        options.dataDirectory = value;
        return {};
    }
    if (name == "--clock") {
        dos::DateTime moment;
        if (!hasValue || !parseDateTime(value, moment))
            return "option --clock needs a date and time as YYYY-MM-DDTHH:MM:SS";
        options.clock = moment;
        return {};
    }
    if (name == "--clock-step") {
        if (!hasValue || !parseSeconds(value, options.clockStepSeconds))
            return "option --clock-step needs a number of seconds";
        return {};
    }
    if (name == "--scale") {
        if (!hasValue || !parseInt(value, 1, 16, options.scale))
            return "option --scale needs a whole number from 1 to 16";
        return {};
    }
    if (name == "--fps") {
        if (!hasValue || !parseInt(value, 0, 1000, options.fps))
            return "option --fps needs a whole number from 0 to 1000";
        return {};
    }
    if (name == "--fpu") {
        const struct {
            const char* name;
            fpu::Coprocessor kind;
        } kinds[] = {{"none", fpu::Coprocessor::none},
                     {"8087", fpu::Coprocessor::i8087},
                     {"80287", fpu::Coprocessor::i80287},
                     {"80387", fpu::Coprocessor::i80387}};
        for (const auto& kind : kinds)
            if (hasValue && value == kind.name) {
                options.coprocessor = kind.kind;
                return {};
            }
        return "option --fpu needs one of none, 8087, 80287, 80387";
    }
    return "unknown option " + name;
}

} // namespace

std::string parseHostOptions(const std::vector<std::string>& arguments, HostOptions& options,
                             std::vector<std::string>& parameters) {
    bool isPastOptions = false;
    for (const std::string& argument : arguments) {
        if (isPastOptions || argument.rfind("--", 0) != 0) {
            parameters.push_back(argument);
            continue;
        }
        if (argument == "--") {
            isPastOptions = true;
            continue;
        }
        if (const std::string error = parseOption(argument, options); !error.empty()) return error;
    }
    return checkCombination(options);
}

std::string hostOptionLike(std::string_view parameter) {
    if (parameter.size() < 2 || (parameter.front() != '-' && parameter.front() != '/')) return {};
    std::string_view rest = parameter.substr(1);
    if (parameter.front() == '-' && rest.front() == '-') rest.remove_prefix(1);
    std::string option(rest);
    const std::size_t nameEnd = std::min(option.find('='), option.size());
    for (std::size_t i = 0; i < nameEnd; ++i) option[i] = asciiLower(option[i]);
    if (option == "h" || option == "?") return "--help";
    if (option == "v") return "--version";
    HostOptions scratch;
    if (nameEnd == 0 || parseOption("--" + option, scratch).starts_with("unknown option"))
        return {};
    return "--" + option;
}

std::string helpText(const ProgramInfo& info) {
    std::string text;
    text += std::string("Usage: ") + info.name + " [OPTION]... " + info.parameters + "\n";
    text += std::string(info.synopsis) + "\n\n";
    text += "Options (they begin with --; everything else goes to the program):\n"
            "  --help                 show this help and exit\n"
            "  --version              show the version and exit\n"
            "  --headless             run without a window\n"
            "  --window               open a window (for a program that runs without one)\n"
            "  --scale=N              window size: N times 640 x 480, or 640 x 350 with\n"
            "                         --aspect=square (default: fit the screen)\n"
            "  --fullscreen           fill the screen\n"
            "  --aspect=4:3|square    the screen's shape in the window and in pictures: 4:3\n"
            "                         as a monitor showed it (the default), or square\n"
            "                         pixels, 640:350, the world map's true proportions\n"
            "  --fps=N                display refreshes a second (default 60; 0 unpaced)\n";
    if (info.hasClockOptions)
        text +=
            "  --size=WxH             window size in pixels; for pictures, see --snapshot\n"
            "  --clock=YYYY-MM-DDTHH:MM:SS\n"
            "                         set the PC clock's local time at start\n"
            "  --clock-step=SECONDS   move the clock by SECONDS at every display pass\n"
            "  --check                read the quconfig.dat files, place files and maps as the\n"
            "                         clock would, name every problem as FILE:LINE: message\n"
            "                         and exit (0 when all is clean, 1 otherwise)\n"
            "  --settings             list the files the settings come from, in the order\n"
            "                         they apply, each with its path and whether it is\n"
            "                         there, and the folders files are looked for in; exit\n"
            "  --snapshot=FILE.png    write the first full picture to FILE.png and exit\n"
            "                         (runs headless); with --size=WxH the picture is\n"
            "                         W x H, the screen in the middle on black\n"
            "  --fill                 with --size, cover W x H and cut off the overflow:\n"
            "                         the map's top and bottom rows, never the legend\n"
            "  --every=SECONDS        with --snapshot, replace the picture every SECONDS\n"
            "                         with the clock running, until stopped by a signal\n"
            "  --script=FILE          feed keys, mouse and snapshots from FILE (runs headless)\n"
            "  --fpu=none|8087|80287|80387\n"
            "                         the numeric coprocessor reported (default 80387)\n"
            "  --data=DIR             where bundled files are looked for (empty: nowhere);\n"
            "                         the default is $QUIVENAL_DATA or the installed data\n";
    text += "  --                     the arguments after it are all parameters\n";
    if (info.hasClockOptions)
        text += "\nA script (--script=FILE) holds one command a line; # starts a comment:\n"
                "  key K                  one key: a character, or Esc Enter Backspace Tab Space\n"
                "                         F1..F10 Up Down Left Right Home End Ctrl+Left\n"
                "                         Ctrl+Right Ctrl+Home Ctrl+End\n"
                "  type TEXT              the characters of TEXT, then Enter (alone: Enter)\n"
                "  passes N               let N display passes go by\n"
                "  ticks N                move the timer on by N ticks (18.2 a second)\n"
                "  hold ctrl|alt on|off   hold Ctrl or Alt down, or let it go\n"
                "  mouse X Y [left] [right] [middle]\n"
                "                         the pointer to X, Y with those buttons down\n"
                "  clock YYYY-MM-DDTHH:MM:SS, clock +SECONDS\n"
                "                         set the PC clock, or move it on\n"
                "  snap FILE.png          write the screen on view (a text screen also as\n"
                "                         FILE.txt)\n"
                "Commands are fed in order whenever the program waits: for a key or a line, at\n"
                "a pointer poll, or at the end of a display pass. A key or typed line waits\n"
                "until the program reads it; the run ends when the script is used up and the\n"
                "program waits again. For example, the picture after P and two keywords:\n"
                "  key P\n  type LINE30\n  type CITY\n  type\n  passes 1\n"
                "  snap after-p.png\n  key X\n";
    return text;
}

} // namespace platform
