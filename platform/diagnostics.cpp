/*
 * Joins place and message into one line, looks for that line among those already said, and prints
 * and stores it when it is new. The stored list is thus both the duplicate filter and the record
 * that callers read back.
 */
#include "platform/diagnostics.h"

#include <algorithm>
#include <cstdio>

namespace {

std::vector<std::string> said;
std::size_t noticeCount = 0;

// True when the line is new and was written.
bool say(std::string_view where, std::string_view message) {
    std::string line;
    line.reserve(where.size() + 2 + message.size());
    line.append(where).append(": ").append(message);
    if (std::find(said.begin(), said.end(), line) != said.end()) return false;
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    said.push_back(std::move(line));
    return true;
}

} // namespace

void warn(std::string_view where, std::string_view message) {
    say(where, message);
}

void notice(std::string_view where, std::string_view message) {
    // A line already said, even by warn, leaves the count as it is.
    if (say(where, message)) ++noticeCount;
}

const std::vector<std::string>& warningsSaid() {
    return said;
}

std::size_t noticesSaid() {
    return noticeCount;
}

void resetDiagnostics() {
    said.clear();
    noticeCount = 0;
}
