// The script of a headless run (--script): read from a regular file of bounded size, one
// command a line, each checked before the run starts and kept in a few bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/backend.h"

namespace platform::headless {

// A script of commands never needs more; a larger file is refused, never read whole.
constexpr std::size_t MaxScriptBytes = 4 << 20;

enum class CommandKind : uint8_t {
    key,
    type,
    passes,
    hold,
    mouse,
    ticks,
    setClock,
    advanceClock,
    snap
};

// A command in 40 bytes, its text (if any) kept apart: a script of a few megabytes holds
// hundreds of thousands.
struct Command {
    CommandKind kind = CommandKind::key;
    uint8_t shiftFlag = 0; // hold
    bool isOn = false;     // hold
    KeyStroke key;         // key
    uint16_t buttons = 0;  // mouse
    int line = 0;          // in the script file
    int x = 0, y = 0;      // mouse
    uint32_t text = 0;     // type, snap: the index of its text in the script's texts
    int64_t count = 0;     // passes, ticks; setClock: the moment in seconds (secondsFromCivil)
    double seconds = 0;    // advanceClock
};
static_assert(sizeof(Command) <= 40);

struct Script {
    std::vector<Command> commands;
    std::vector<std::string> texts; // what type and snap commands name
};

inline const std::string& textOf(const Script& script, const Command& command) {
    return script.texts[command.text];
}

// Reads a script; returns "" or "FILE:LINE: what is wrong".
std::string parseScript(std::string_view text, const std::string& fileName, Script& script);

// Reads the script file whole: "" or the message that says why not (not a regular file, larger
// than MaxScriptBytes, a failed read).
std::string readScript(const std::string& path, std::string& text);

} // namespace platform::headless
