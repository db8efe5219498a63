/*
 * Turns the text of a script into checked commands for a headless run. readScript loads the file
 * as one bounded string, and parseScript then walks it line by line, strips comments and hands
 * what is left to parseCommand. That fills in one Command and puts the text of type and snap lines
 * into the script's own list. Errors travel as strings, an empty one meaning success, and the
 * first bad line ends the parse.
 */
#include "host/script.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "base/numbers.h"
#include "host/keystrokes.h"
#include "host/pictures.h"
#include "pc/clock.h"
#include "pc/files.h"

namespace platform::headless {

namespace {

const std::string ClockUsage = "clock needs YYYY-MM-DDTHH:MM:SS or +SECONDS";

// Writes value only when the text is accepted, so a refused argument leaves the caller's variable
// as it was.
bool parseLong(std::string_view text, long low, long high, long& value) {
    const std::optional<long> parsed = wholeNumberIn(text, low, high);
    if (parsed) value = *parsed;
    return parsed.has_value();
}

// Splits at runs of white space, so no word is ever empty; a line without words gives an empty
// vector.
std::vector<std::string> wordsOf(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream stream(line);
    for (std::string word; stream >> word;) words.push_back(word);
    return words;
}

// Returns an index, not a reference, because the vector may move its strings as it grows. The
// first text kept gets 0, the second 1.
uint32_t keepText(Script& script, std::string text) {
    script.texts.push_back(std::move(text));
    return static_cast<uint32_t>(script.texts.size() - 1);
}

// clock's argument: a moment, or seconds to move on by, no more than --clock-step may.
std::string parseClock(const std::string& value, Command& command) {
    // The sign decides the meaning: "+90" moves the clock, while a bare "90" is tried as a moment.
    if (value[0] != '+' && value[0] != '-') {
        dos::DateTime moment;
        if (!parseDateTime(value, moment)) return ClockUsage;
        command.kind = CommandKind::setClock;
        command.count = secondsFromCivil(moment);
        return {};
    }
    // Only a plus is dropped; a minus stays as part of the number, so "-90" moves the clock back.
    const std::string number = value[0] == '+' ? value.substr(1) : value;
    if (!isWholeRealText(number)) return ClockUsage;
    // The form was checked above, so a failure here is about size and gets its own message instead
    // of the usage line.
    const std::optional<double> seconds =
        wholeRealIn(number, -MaxClockStepSeconds, MaxClockStepSeconds);
    if (!seconds) return "clock moves the clock by at most 1e12 seconds either way";
    command.kind = CommandKind::advanceClock;
    command.seconds = *seconds;
    return {};
}

// One command line (comment and blanks removed); "" or what is wrong.
std::string parseCommand(const std::string& line, const std::string& rest, Command& command,
                         Script& script) {
    const std::vector<std::string> words = wordsOf(line);
    const std::string& verb = words[0];
    const std::size_t argumentCount = words.size() - 1;
    if (verb == "key") {
        if (argumentCount != 1) return "key needs one character or key name";
        const auto key = keyStrokeNamed(words[1]);
        if (!key) return "unknown key name '" + words[1] + "'";
        command.kind = CommandKind::key;
        command.key = *key;
        return {};
    }
    // Takes the text from rest, not from words, so its blanks survive. There is no argument check:
    // a bare "type" keeps an empty text.
    if (verb == "type") {
        command.kind = CommandKind::type;
        command.text = keepText(script, rest);
        return {};
    }
    if (verb == "passes" || verb == "ticks") {
        long count = 0;
        if (argumentCount != 1 || !parseLong(words[1], 0, 1'000'000'000, count))
            return verb + " needs a whole number";
        command.kind = verb == "passes" ? CommandKind::passes : CommandKind::ticks;
        command.count = count;
        return {};
    }
    if (verb == "hold") {
        if (argumentCount != 2 || (words[1] != "ctrl" && words[1] != "alt") ||
            (words[2] != "on" && words[2] != "off"))
            return "hold needs ctrl or alt, then on or off";
        command.kind = CommandKind::hold;
        command.shiftFlag = words[1] == "ctrl" ? bios::CtrlFlag : bios::AltFlag;
        command.isOn = words[2] == "on";
        return {};
    }
    if (verb == "mouse") {
        long x = 0, y = 0;
        // The count is tested first, so words[1] and words[2] exist when they are read. The bounds
        // also let both values fit an int in the casts below.
        if (argumentCount < 2 || !parseLong(words[1], -100000, 100000, x) ||
            !parseLong(words[2], -100000, 100000, y))
            return "mouse needs X and Y, then any of left, right, middle";
        command.kind = CommandKind::mouse;
        command.x = static_cast<int>(x);
        command.y = static_cast<int>(y);
        // Button names start after the verb, X and Y. Their bits add up: "mouse 10 20 left right"
        // gives 1 | 2 = 3, a repeated name changes nothing, and no name leaves 0.
        for (std::size_t i = 3; i < words.size(); ++i) {
            if (words[i] == "left")
                command.buttons |= 1;
            else if (words[i] == "right")
                command.buttons |= 2;
            else if (words[i] == "middle")
                command.buttons |= 4;
            else
                return "unknown mouse button '" + words[i] + "'";
        }
        return {};
    }
    if (verb == "clock") {
        if (argumentCount != 1) return ClockUsage;
        return parseClock(words[1], command);
    }
    if (verb == "snap") {
        if (argumentCount != 1) return "snap needs one file name";
        if (!isPngName(words[1])) return "snap needs a file name that ends in .png";
        command.kind = CommandKind::snap;
        command.text = keepText(script, words[1]);
        return {};
    }
    return "unknown command '" + verb + "'";
}

} // namespace

std::string parseScript(std::string_view text, const std::string& fileName, Script& script) {
    // Drops whatever the caller's script held. After an error it holds the commands that came
    // before the bad line.
    script = Script{};
    // At most a command a line, held once: no vector grows to twice its size on the way.
    script.commands.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) +
                            1);
    int lineNumber = 0;
    while (!text.empty()) {
        // Without a newline, find gives npos and min turns that into the remaining size, so an
        // unterminated last line is still parsed.
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string line(text.substr(0, end));
        // Takes the newline too, but never more than is left: for a final "ab", end is 2 and 2
        // characters go, not 3.
        text.remove_prefix(std::min(end + 1, text.size()));
        // Counted before any line is skipped, so blank and comment lines count in error messages.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // "type" takes the rest of its line as it stands, "#" included.
        std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        std::string rest;
        if (line.compare(first, 5, "type ") == 0 || line.compare(first, 5, "type\t") == 0 ||
            line.substr(first) == "type") {
            // Skips the verb and exactly one separator; further blanks belong to the text, so
            // "type", two blanks and "a" types a blank and "a".
            rest = line.size() > first + 5 ? line.substr(first + 5) : std::string();
            line = "type";
        } else {
            // "key #" types the character; any other "#" starts a comment.
            std::size_t hash = line.find('#');
            const std::vector<std::string> words = wordsOf(line);
            // In "key # # note" the first "#" is the argument, so the search goes on to the second
            // and the line is cut to "key # ". In "key #" there is no second one and nothing is
            // cut.
            if (words.size() >= 2 && words[0] == "key" && words[1] == "#")
                hash = line.find('#', hash + 1);
            if (hash != std::string::npos) line.resize(hash);
            if (line.find_first_not_of(" \t") == std::string::npos) continue;
        }
        // A new Command for each line: the mouse buttons are ORed into a field that must start at
        // 0.
        Command command;
        command.line = lineNumber;
        const std::string error = parseCommand(line, rest, command, script);
        if (!error.empty()) return fileName + ":" + std::to_string(lineNumber) + ": " + error;
        script.commands.push_back(command);
    }
    return {};
}

std::string readScript(const std::string& path, std::string& text) {
    std::FILE* stream = nullptr;
    std::string why;
    if (dos::openRegularFile(path, stream, why) != 0)
        return "cannot read the script " + path + ": " + why;
    text.clear();
    char buffer[1 << 16];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, stream)) > 0) {
        // Tested before appending, so text never grows past the limit; a file of exactly
        // MaxScriptBytes is accepted.
        if (text.size() + count > MaxScriptBytes) {
            std::fclose(stream);
            text.clear();
            return "the script " + path + " is over " + std::to_string(MaxScriptBytes >> 20) +
                   " MB, more than a script of commands needs: not read";
        }
        text.append(buffer, count);
    }
    // Saved before the calls below, which may change errno. fread returns 0 both at the end of the
    // file and on an error; ferror tells them apart.
    const int error = errno;
    const bool isFailed = std::ferror(stream) != 0;
    std::fclose(stream);
    if (isFailed) return "cannot read the script " + path + ": " + dos::reasonOfErrno(error);
    return {};
}

} // namespace platform::headless
