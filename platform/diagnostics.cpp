/*
 * Prints warnings to standard error and remembers each printed line, so that a repeat is dropped
 * and the list can be read back.
 */
#include "platform/diagnostics.h"

#include <algorithm>
#include <cstdio>

namespace {
std::vector<std::string> said;
}

void warn(std::string_view where, std::string_view message) {
    std::string line;
    line.reserve(where.size() + 2 + message.size());
    line.append(where).append(": ").append(message);
    // Place and message are compared together, so the same message about another file is still
    // printed.
    if (std::find(said.begin(), said.end(), line) != said.end()) return;
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    said.push_back(std::move(line));
}

const std::vector<std::string>& warningsSaid() {
    return said;
}

void resetDiagnostics() {
    said.clear();
}
