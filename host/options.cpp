/*
 * Turns the command line into HostOptions and a list of parameters, and builds the text of --help.
 * parseHostOptions passes each argument that begins with -- to parseOption, which finds its row in
 * the option table and either sets the row's flag or calls its apply function. Rules between
 * options are checked last, by checkCombination, so the order on the command line does not matter
 * to them. The functions that check or apply return "" for success and otherwise the message to
 * show. The same table feeds helpText and hostOptionLike.
 */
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

// value is written only on success, so a default already there survives a bad number.
bool parseInt(std::string_view text, int low, int high, int& value) {
    const std::optional<int> parsed = wholeNumberIn(text, low, high);
    if (parsed) value = *parsed;
    return parsed.has_value();
}

// The range is the same on both sides of zero, so a step may also move the clock back.
bool parseSeconds(std::string_view text, double& value) {
    const std::optional<double> parsed =
        wholeRealIn(text, -MaxClockStepSeconds, MaxClockStepSeconds);
    if (parsed) value = *parsed;
    return parsed.has_value();
}

// "WIDTHxHEIGHT", each side a whole number from 1 to MaxPictureSide.
bool parseSize(std::string_view text, PictureSize& size) {
    // Splits at the first x or X, so "1920x1080" gives 1920 and 1080. The width is stored before
    // the height is read, so size can be half changed when this returns false.
    const std::size_t by = text.find_first_of("xX");
    if (by == std::string_view::npos) return false;
    return parseInt(text.substr(0, by), 1, MaxPictureSide, size.width) &&
           parseInt(text.substr(by + 1), 1, MaxPictureSide, size.height);
}

// The options that only mean something beside others; "" or what is missing.
std::string checkCombination(const HostOptions& options) {
    if (!options.snapshotPath.empty() && !isPngName(options.snapshotPath))
        return "option --snapshot needs a file name that ends in .png";
    // isScreen is true here when no --size was given. Filling also needs something that writes
    // pictures, hence a snapshot or a script.
    if (options.size.mode == FitMode::fill &&
        (options.size.isScreen() || (options.snapshotPath.empty() && options.scriptPath.empty())))
        return "option --fill needs --size=WIDTHxHEIGHT and --snapshot or --script";
    // 0 stands for "not given", which works because applyEvery accepts nothing below 1.
    if (options.everySeconds > 0 && options.snapshotPath.empty())
        return "option --every needs --snapshot=FILE.png";
    if (options.everySeconds > 0 && !options.scriptPath.empty())
        return "option --every cannot be used with --script";
    if (options.isSettings && options.isCheck)
        return "option --settings cannot be used with --check";
    return {};
}

// "--fill=" counts as having a value, an empty one, and is refused like "--fill=1".
std::string noValue(const OptionValue& option) {
    return option.hasValue ? "option " + std::string(option.name) + " takes no value" : "";
}

// Goes through an apply function because it sets a mode inside size, while a table flag can only
// set a bool of HostOptions itself.
std::string applyFill(const OptionValue& option, HostOptions& options) {
    if (option.hasValue) return noValue(option);
    options.size.mode = FitMode::fill;
    return {};
}

std::string applyAspect(const OptionValue& option, HostOptions& options) {
    // Values are matched exactly. When the option is missing, the aspect HostOptions starts with
    // stays.
    if (option.hasValue && option.value == "4:3")
        options.size.aspect = Aspect::crt;
    else if (option.hasValue && option.value == "square")
        options.size.aspect = Aspect::square;
    else
        return "option --aspect needs 4:3 or square";
    return {};
}

std::string applySize(const OptionValue& option, HostOptions& options) {
    // Parsed into a local first, since parseSize may have set the width before it finds the height
    // wrong.
    PictureSize size;
    if (!option.hasValue || !parseSize(option.value, size))
        return "option --size needs WIDTHxHEIGHT, each a whole number from 1 to " +
               std::to_string(MaxPictureSide);
    // Only the two sides are copied. Assigning the whole of size would undo a --fill or --aspect
    // that came earlier on the command line.
    options.size.width = size.width;
    options.size.height = size.height;
    return {};
}

std::string applyEvery(const OptionValue& option, HostOptions& options) {
    if (!option.hasValue || !parseInt(option.value, 1, MaxEverySeconds, options.everySeconds))
        return "option --every needs a whole number of seconds from 1 to " +
               std::to_string(MaxEverySeconds);
    return {};
}

std::string applySnapshot(const OptionValue& option, HostOptions& options) {
    // An empty name has to be refused here, because everywhere else an empty snapshotPath means
    // that no snapshot was asked for.
    if (!option.hasValue || option.value.empty()) return "option --snapshot needs a file name";
    options.snapshotPath = option.value;
    return {};
}

std::string applyScript(const OptionValue& option, HostOptions& options) {
    // As with --snapshot, an empty path would read as the option not being given.
    if (!option.hasValue || option.value.empty()) return "option --script needs a file name";
    options.scriptPath = option.value;
    return {};
}

std::string applyData(const OptionValue& option, HostOptions& options) {
    // An empty value is allowed, unlike for the file options: "--data=" means that bundled files
    // are looked for nowhere, while "--data" without the sign is an error.
    if (!option.hasValue) return "option --data needs a value (--data=...)";
    options.dataDirectory = option.value;
    return {};
}

std::string applyClock(const OptionValue& option, HostOptions& options) {
    // The moment is parsed into a local, so a bad date leaves options.clock as it was.
    dos::DateTime moment;
    if (!option.hasValue || !parseDateTime(std::string(option.value), moment))
        return "option --clock needs a date and time as YYYY-MM-DDTHH:MM:SS";
    options.clock = moment;
    return {};
}

std::string applyClockStep(const OptionValue& option, HostOptions& options) {
    if (!option.hasValue || !parseSeconds(option.value, options.clockStepSeconds))
        return "option --clock-step needs a number of seconds";
    return {};
}

std::string applyScale(const OptionValue& option, HostOptions& options) {
    if (!option.hasValue || !parseInt(option.value, 1, 16, options.scale))
        return "option --scale needs a whole number from 1 to 16";
    return {};
}

std::string applyFps(const OptionValue& option, HostOptions& options) {
    // 0 is a valid value and means unpaced, so the range starts there and not at 1.
    if (!option.hasValue || !parseInt(option.value, 0, 1000, options.fps))
        return "option --fps needs a whole number from 0 to 1000";
    return {};
}

std::string applyFpu(const OptionValue& option, HostOptions& options) {
    const struct {
        const char* name;
        fpu::Coprocessor kind;
    } kinds[] = {{"none", fpu::Coprocessor::none},
                 {"8087", fpu::Coprocessor::i8087},
                 {"80287", fpu::Coprocessor::i80287},
                 {"80387", fpu::Coprocessor::i80387}};
    // The names must match exactly. A missing value matches no row and so ends at the same message
    // as an unknown name.
    for (const auto& kind : kinds)
        if (option.hasValue && option.value == kind.name) {
            options.coprocessor = kind.kind;
            return {};
        }
    return "option --fpu needs one of none, 8087, 80287, 80387";
}

// Gives the fourth column of the table a readable name. Rows marked with it are left out of --help
// for programs without clock options, but findOption finds them all the same.
constexpr bool Clock = true;

// The rows stand in the order --help prints them. Each row but the last has either a flag to set
// or an apply function to call; the other is null. A new option needs one of the two, or
// findOption will pass over it. A line break inside a help text starts a new indented line.
const HostOption HostOptionTable[] = {
    {"--help", "", "show this help and exit", false, &HostOptions::isHelp},
    {"--version", "", "show the version and exit", false, &HostOptions::isVersion},
    {"--headless", "", "run without a window", false, &HostOptions::isHeadless},
    {"--window", "", "open a window (for a program that runs without one)", false,
     &HostOptions::isWindow},
    {"--scale", "N",
     "window size: N times 640 x 480, or 640 x 350 with\n"
     "--aspect=square (default: fit the screen)",
     false, nullptr, applyScale},
    {"--fullscreen", "", "fill the screen", false, &HostOptions::isFullscreen},
    {"--aspect", "4:3|square",
     "the screen's shape in the window and in pictures: 4:3\n"
     "as a monitor showed it (the default), or square\n"
     "pixels, 640:350, the world map's true proportions",
     false, nullptr, applyAspect},
    {"--fps", "N", "display refreshes a second (default 60; 0 unpaced)", false, nullptr, applyFps},
    {"--size", "WxH", "window size in pixels; for pictures, see --snapshot", Clock, nullptr,
     applySize},
    {"--clock", "YYYY-MM-DDTHH:MM:SS", "set the PC clock's local time at start", Clock, nullptr,
     applyClock},
    {"--clock-step", "SECONDS", "move the clock by SECONDS at every display pass", Clock, nullptr,
     applyClockStep},
    {"--check", "",
     "read the quconfig.dat files, place files and maps as the\n"
     "clock would, name every problem as FILE:LINE: message\n"
     "and exit (0 when all is clean, 1 otherwise)",
     Clock, &HostOptions::isCheck},
    {"--settings", "",
     "list the files the settings come from, in the order\n"
     "they apply, each with its path and whether it is\n"
     "there, and the folders files are looked for in; exit",
     Clock, &HostOptions::isSettings},
    {"--snapshot", "FILE.png",
     "write the first full picture to FILE.png and exit\n"
     "(runs headless); with --size=WxH the picture is\n"
     "W x H, the screen in the middle on black",
     Clock, nullptr, applySnapshot},
    {"--fill", "",
     "with --size, cover W x H and cut off the overflow:\n"
     "the map's top and bottom rows, never the legend",
     Clock, nullptr, applyFill},
    {"--every", "SECONDS",
     "with --snapshot, replace the picture every SECONDS\n"
     "with the clock running, until stopped by a signal",
     Clock, nullptr, applyEvery},
    {"--script", "FILE", "feed keys, mouse and snapshots from FILE (runs headless)", Clock, nullptr,
     applyScript},
    {"--fpu", "none|8087|80287|80387", "the numeric coprocessor reported (default 80387)", Clock,
     nullptr, applyFpu},
    {"--data", "DIR",
     "where bundled files are looked for (empty: nowhere);\n"
     "the default is $QUIVENAL_DATA or the installed data",
     Clock, nullptr, applyData},
    {"--", "", "the arguments after it are all parameters"},
};

// The row of an option's name; "--" is no option to apply.
const HostOption* findOption(std::string_view name) {
    // The test for a flag or an apply function skips the "--" row, which is there for --help
    // alone. So "--=x", whose name part is "--", is reported as unknown instead of reaching a null
    // apply.
    for (const HostOption& option : hostOptions)
        if (option.name == name && (option.flag || option.apply)) return &option;
    return nullptr;
}

// One option; returns "" or what is wrong with it.
std::string parseOption(std::string_view argument, HostOptions& options) {
    // Only the first = splits, so "--data=a=b" has the value "a=b". hasValue keeps "--data=" apart
    // from "--data", whose value is empty as well.
    const std::size_t equals = argument.find('=');
    const OptionValue value{argument.substr(0, equals),
                            equals == std::string_view::npos ? std::string_view()
                                                             : argument.substr(equals + 1),
                            equals != std::string_view::npos};
    const HostOption* option = findOption(value.name);
    if (!option) return "unknown option " + std::string(value.name);
    if (!option->flag) return option->apply(value, options);
    // A flag is refused with any value, even an empty one, so "--check=0" is an error and does not
    // turn the check off.
    if (value.hasValue) return noValue(value);
    options.*option->flag = true;
    return {};
}

// A row of --help: the option and its argument, its help from column 26, or on the lines
// below when the option is too wide.
std::string helpRow(const HostOption& option) {
    constexpr std::size_t HelpColumn = 25;
    std::string row = "  " + std::string(option.name);
    if (!option.argument.empty()) row += "=" + std::string(option.argument);
    // At least two spaces must part the option from its help. "  --scale=N" is 11 characters long
    // and gets 14 spaces, while "  --clock=YYYY-MM-DDTHH:MM:SS" is 29 long, so its help starts on
    // the next line.
    row += row.size() + 2 > HelpColumn ? "\n" + std::string(HelpColumn, ' ')
                                       : std::string(HelpColumn - row.size(), ' ');
    // Line breaks in the help text are followed by the same indent, which keeps all its lines in
    // one column.
    for (const char c : option.help)
        row += c == '\n' ? "\n" + std::string(HelpColumn, ' ') : std::string(1, c);
    return row + "\n";
}

} // namespace

const std::span<const HostOption> hostOptions = HostOptionTable;

const std::string_view ClockOptionsRefusal =
    "--clock, --clock-step, --snapshot, --script, --fpu, --data, --check, --settings, --size and "
    "--every are not options of this program (see --help)";

std::string parseHostOptions(const std::vector<std::string>& arguments, HostOptions& options,
                             std::vector<std::string>& parameters) {
    // Set by the first "--", which is itself dropped. From then on each argument is a parameter, a
    // second "--" included.
    bool isPastOptions = false;
    for (const std::string& argument : arguments) {
        // A single dash is not enough for an option: "-x" goes to the program as a parameter, in
        // its place among the others.
        if (isPastOptions || argument.rfind("--", 0) != 0) {
            parameters.push_back(argument);
            continue;
        }
        if (argument == "--") {
            isPastOptions = true;
            continue;
        }
        // Stops at the first error, with the options and parameters before it already stored, so
        // neither should be used when a message comes back. When an option with a value is given
        // twice, the later one wins.
        if (const std::string error = parseOption(argument, options); !error.empty()) return error;
    }
    return checkCombination(options);
}

// Finds the option someone may have meant by a parameter written in another style, and returns it
// in the -- form, or "" when nothing fits. "/Snapshot=A.PNG" gives "--snapshot=A.PNG".
std::string hostOptionLike(std::string_view parameter) {
    if (parameter.size() < 2 || (parameter.front() != '-' && parameter.front() != '/')) return {};
    std::string_view rest = parameter.substr(1);
    // The size test above ensures that rest has a first character. A bare "--" is left empty here
    // and gives "" further down.
    if (parameter.front() == '-' && rest.front() == '-') rest.remove_prefix(1);
    std::string option(rest);
    // Without an = find returns npos, and min turns that into the full length. Only the name is
    // put in lower case, since a value may be a file name in which case matters.
    const std::size_t nameEnd = std::min(option.find('='), option.size());
    for (std::size_t i = 0; i < nameEnd; ++i) option[i] = asciiLower(option[i]);
    if (option == "h" || option == "?") return "--help";
    if (option == "v") return "--version";
    // Only the name is looked up, but the result keeps the value; whether that value is valid is
    // not checked here.
    if (nameEnd == 0 || !findOption("--" + option.substr(0, nameEnd))) return {};
    return "--" + option;
}

std::string helpText(const ProgramInfo& info) {
    std::string text;
    text += std::string("Usage: ") + info.name + " [OPTION]... " + info.parameters + "\n";
    text += std::string(info.synopsis) + "\n\n";
    text += "Options (they begin with --; everything else goes to the program):\n";
    // Clock options are listed only for programs that take them, and the script commands below
    // follow the same rule.
    for (const HostOption& option : hostOptions)
        if (!option.isClockOption || info.hasClockOptions) text += helpRow(option);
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
