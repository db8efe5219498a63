/*
 * Prints warnings and notices to stderr, each distinct line once, with a limit per file. Both
 * kinds pass through say, which escapes the text, drops repeats, and then prints the line or
 * counts it as left out. The counts wait in the shared diagnostics record until sayWarningsLeftOut
 * reports them.
 */
#include "pc/diagnostics.h"

#include <cstdio>
#include <map>
#include <unordered_set>

namespace {

struct FileWarnings {
    std::size_t said = 0;
    std::size_t leftOut = 0;
    std::size_t leftOutCounted = 0; // of leftOut, said in a count already
};

struct Diagnostics {
    std::unordered_set<std::string> met; // every distinct line, said or left out
    std::vector<std::string> said;
    std::size_t noticeCount = 0; // of the lines met
    std::map<std::string, FileWarnings, std::less<>> files;
};
Diagnostics diagnostics;

// The file a warning is about: where without a line number after it.
std::string_view fileOf(std::string_view where) {
    const std::size_t colon = where.rfind(':');
    if (colon == std::string_view::npos || colon + 1 == where.size()) return where;
    for (const char c : where.substr(colon + 1))
        if (c < '0' || c > '9') return where;
    return where.substr(0, colon);
}

void sayLine(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

// True when the line is new: then said, or counted once its file has had its share.
bool say(std::string_view where, std::string_view message) {
    std::string line = escapedControls(where);
    line.append(": ").append(escapedControls(message));
    // Recorded before the limit is tested, so a repeated line is not counted as left out twice.
    // The insert copies line, which is still needed below.
    if (!diagnostics.met.insert(line).second) return false;
    const std::string file = escapedControls(fileOf(where));
    auto known = diagnostics.files.find(file);
    if (known == diagnostics.files.end())
        known = diagnostics.files.emplace(file, FileWarnings{}).first;
    FileWarnings& counts = known->second;
    if (counts.said == MaxWarningsPerFile) {
        ++counts.leftOut;
        return true;
    }
    ++counts.said;
    sayLine(line);
    diagnostics.said.push_back(std::move(line));
    return true;
}

} // namespace

std::string escapedControls(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up would be negative and fail the test; as
        // unsigned they pass unchanged, which keeps UTF-8 intact. A newline becomes \x0a, so a
        // message stays on one line.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            shown.push_back(c);
            continue;
        }
        constexpr char Digits[] = "0123456789abcdef";
        shown += "\\x";
        shown.push_back(Digits[byte >> 4]);
        shown.push_back(Digits[byte & 0xF]);
    }
    return shown;
}

void warn(std::string_view where, std::string_view message) {
    say(where, message);
}

void notice(std::string_view where, std::string_view message) {
    // Notices over the file's limit count too, but not one whose exact line was already met as a
    // warning.
    if (say(where, message)) ++diagnostics.noticeCount;
}

void sayWarningsLeftOut() {
    for (auto& [file, counts] : diagnostics.files) {
        // Reports only what is new since the last call: after 7 left out and reported, 2 more give
        // "2 more problems".
        const std::size_t count = counts.leftOut - counts.leftOutCounted;
        if (count == 0) continue;
        counts.leftOutCounted = counts.leftOut;
        sayLine(file + ": " + std::to_string(count) + " more problem" + (count == 1 ? "" : "s") +
                ", not shown");
    }
}

// Refers to the live list: later warnings extend it and resetDiagnostics empties it, so a caller
// that needs a snapshot must copy.
const std::vector<std::string>& warningsSaid() {
    return diagnostics.said;
}

// Counts distinct lines, notices and left-out ones included, so it can exceed the size of
// warningsSaid.
std::size_t warningCount() {
    return diagnostics.met.size();
}

std::size_t noticesSaid() {
    return diagnostics.noticeCount;
}

void resetDiagnostics() {
    diagnostics = Diagnostics{};
}
