// What the host knows of the program it starts: its name, what it does and its parameters
// for --help, and which host options it takes.
#pragma once

#include <string>

namespace platform {

struct ProgramInfo {
    const char* name;       // "quivenal", "regrid"
    const char* synopsis;   // one line: what the program does
    const char* parameters; // what the program's own (non --) parameters are, for --help
    // A command-line tool runs without a window unless --window asks for one.
    bool isHeadlessByDefault = false;
    // The options of a program with a display cycle and bundled data: --clock, --clock-step,
    // --snapshot, --script, --fpu and --data. A program without them refuses them.
    bool hasClockOptions = true;
};

// The running program's name ("quivenal"), and in capitals for the window title.
std::string programCommandName();
std::string programTitle();

} // namespace platform
