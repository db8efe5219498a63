/*
 * Turns a key's name into its character code and scan code by searching a fixed table, after a
 * short cut for names of one character.
 */
#include "host/keystrokes.h"

#include <string>

#include "base/ascii.h"

namespace platform {

namespace {

struct NamedKey {
    const char* name;
    KeyStroke key;
};

const NamedKey namedKeys[] = {
    {"Esc", {27, 1}},        {"Enter", {13, 28}},      {"Backspace", {8, 14}},
    {"Tab", {9, 15}},        {"Space", {' ', 57}},     {"F1", {0, 59}},
    {"F2", {0, 60}},         {"F3", {0, 61}},          {"F4", {0, 62}},
    {"F5", {0, 63}},         {"F6", {0, 64}},          {"F7", {0, 65}},
    {"F8", {0, 66}},         {"F9", {0, 67}},          {"F10", {0, 68}},
    {"Up", {0, 72}},         {"Down", {0, 80}},        {"Left", {0, 75}},
    {"Right", {0, 77}},      {"Home", {0, 71}},        {"End", {0, 79}},
    {"Ctrl+Left", {0, 115}}, {"Ctrl+Right", {0, 116}}, {"Ctrl+Home", {0, 119}},
    {"Ctrl+End", {0, 117}},
};

} // namespace

std::optional<KeyStroke> keyStrokeNamed(std::string_view name) {
    // The character is its own code, with scan code 0, and its case is kept: "a" gives 97 and "A"
    // gives 65.
    if (name.size() == 1) return KeyStroke{static_cast<uint8_t>(name[0]), 0};
    for (const NamedKey& named : namedKeys)
        if (equalsIgnoringAsciiCase(named.name, name)) return named.key;
    // An empty name ends here too, as it matches no row.
    return std::nullopt;
}

} // namespace platform
