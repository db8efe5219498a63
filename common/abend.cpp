// The abnormal-end handler: text mode again and, for a real failure, the exit code and its
// meaning looked up in one constant message text.
#include "common/abend.h"

#include <cstdio>
#include <string_view>

#include "ega/ega.h"
#include "pc/diagnostics.h"
#include "pc/pc.h"

namespace common {

namespace {

// Entries of a three-digit code, the message and CR LF; "000" and end-of-text close it.
constexpr std::string_view MessageTable = "002File not found\r\n"
                                          "003Path not found\r\n"
                                          "004Too many open files\r\n"
                                          "005File access denied\r\n"
                                          "006Invalid file handle\r\n"
                                          "012Invalid file access code\r\n"
                                          "015Invalid drive number\r\n"
                                          "016Cannot remove current directory\r\n"
                                          "017Cannot rename across drives\r\n"
                                          "100Disk read error\r\n"
                                          "101Disk write error\r\n"
                                          "102File not assigned\r\n"
                                          "103File not open\r\n"
                                          "104File not open for input\r\n"
                                          "105File not open for output\r\n"
                                          "106Invalid numeric format\r\n"
                                          "150Disk is write protected\r\n"
                                          "151Unknown unit\r\n"
                                          "152Drive not ready\r\n"
                                          "153Unknown command\r\n"
                                          "154CRC error in data\r\n"
                                          "155Bad drive request structure length\r\n"
                                          "156Disk seek error\r\n"
                                          "157Unknown media type\r\n"
                                          "158Sector not found\r\n"
                                          "159Printer out of paper\r\n"
                                          "160Device write fault\r\n"
                                          "161Device read fault\r\n"
                                          "162Hardware failure\r\n"
                                          "200Division by zero\r\n"
                                          "201Range check error\r\n"
                                          "202Stack overflow error\r\n"
                                          "203Heap overflow error\r\n"
                                          "204Invalid pointer operation\r\n"
                                          "205Floating point overflow\r\n"
                                          "206Floating point underflow\r\n"
                                          "207Invalid floating point operation\r\n"
                                          "000\x1A";

// Compared with a whole key, so it has to stay three characters long, like the keys of the
// entries.
constexpr std::string_view TableEnd = "000";
constexpr std::string_view LineEnd = "\r\n";
constexpr uint8_t YellowOnBlack = 14;

// What the handler needs to know, kept here because the exit chain calls it without arguments.
struct AbendState {
    common::ProgramName program = common::ProgramName::quivenal;
    dos::ExitHandler previousExitProc = nullptr;
    std::string cause;
};

AbendState abendState;

// The message of the entry whose key is `key`, or an empty view when the table has none.
std::string_view findMessage(std::string_view key) {
    // The position stands at the start of an entry on every pass, so digits inside a message
    // cannot match. For "003" the first entry ends at 17, the next starts at 19 and its line ends
    // at 36, which leaves 36 - 19 - 3 = 14 characters: "Path not found".
    std::size_t position = 0;
    while (position + key.size() <= MessageTable.size()) {
        const std::string_view entryKey = MessageTable.substr(position, key.size());
        // Tested before the key itself, so a search for "000" finds nothing rather than the
        // closing mark.
        if (entryKey == TableEnd) break;
        const std::size_t lineEnd = MessageTable.find(LineEnd, position);
        if (lineEnd == std::string_view::npos) break;
        if (entryKey == key)
            return MessageTable.substr(position + key.size(), lineEnd - position - key.size());
        position = lineEnd + LineEnd.size();
    }
    return {};
}

} // namespace

std::string errorText(int code) {
    // The key is the code in three digits with leading zeros. A code of four digits or more
    // has no entry: its last three digits would name another error.
    std::string_view message;
    // Zero is left out too, since its key would be the one that closes the table.
    if (code > 0 && code < 1000) {
        // Adding 10000 supplies the leading zeros: 5 becomes "10005", whose last three digits are
        // "005". The message found is a view into the constant table, not into these digits, so it
        // outlives this block.
        const std::string digits = std::to_string(code + 10000);
        message = findMessage(std::string_view(digits).substr(digits.size() - 3));
    }
    if (message.empty()) return "Error " + std::to_string(code) + " ????";
    return "Error " + std::to_string(code) + ", " + std::string(message);
}

// The old handler has to be saved before exitProc is overwritten. A second call with no restore
// between would save abnormalEnd as its own predecessor, and the earlier handler would be lost.
void installAbnormalEnd(ProgramName program) {
    abendState.program = program;
    abendState.cause.clear();
    abendState.previousExitProc = dos::exitProc;
    dos::exitProc = abnormalEnd;
}

// A later call replaces the line, and installing the handler clears it. Only the converter's
// report uses it.
void setAbnormalEndCause(std::string line) {
    abendState.cause = std::move(line);
}

void restorePreviousExitHandler() {
    dos::exitProc = abendState.previousExitProc;
}

void abnormalEnd() {
    const bool isQuivenal = abendState.program == ProgramName::quivenal;
    // Cleared before leaveGraphics is called, so that a value set earlier does not carry over into
    // the return to text mode.
    ega::egaState.keepVideoMemory = false;
    // Done ahead of the early returns below, so exitProc names the earlier handler whichever way
    // this one ends.
    restorePreviousExitHandler();
    ega::leaveGraphics();
    // The colour is set before the exit code is looked at, so it applies to the clock's normal end
    // and user break as well.
    if (isQuivenal) console::setTextAttribute(YellowOnBlack);
    const int code = dos::exitCode;
    // Zero, a negative code and a user break are not failures to report: the screen is back in
    // text mode and nothing is written.
    if (code <= 0 || code == dos::UserBreakCode) return;
    if (!isQuivenal) {
        // The converter's report is on standard output, so its failure is told apart.
        std::string text = "Abnormal end to Regrid, " + errorText(code) + "\n";
        // Control characters in the cause are escaped first; the line break is added afterwards,
        // so it stays a real one.
        if (!abendState.cause.empty()) text += escapedControls(abendState.cause) + "\n";
        // Standard output is buffered, so it is flushed first: where both streams go to one place,
        // the failure then follows the report.
        std::fflush(stdout);
        std::fputs(text.c_str(), stderr);
        std::fflush(stderr);
        return;
    }
    console::clearScreen();
    // No line end here, so the error text completes the line: "Abnormal end to Quivenal, Error
    // 200, Division by zero".
    console::write("Abnormal end to Quivenal, ");
    console::writeLine(errorText(code));
    console::writeLine("Please note conditions and contact author");
}

} // namespace common
