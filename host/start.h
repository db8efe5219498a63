// The start of a program's run on this host: the host options taken out of the command line,
// the choice of backend (a window, or headless), and what the options tell the program.
#pragma once

#include <string>

#include "host/program_info.h"

namespace platform {

// Takes the host options (beginning with "--") out of the command line, chooses the backend
// and keeps the rest as the program's parameters. Returns -1 to go on, or the exit code to
// end with at once (0 after --help or --version, 2 for a bad option, with a message).
int start(int argc, char** argv, const ProgramInfo& info);

bool isHeadless();

// The rows at the foot of the graphics screen that hold the program's legend, 0 for none: a
// picture that must cut rows to fill its size keeps these whole.
void setLegendRows(int rows);
int legendRows();

// --check was given: the program reads its data and reports instead of running.
bool isCheckRun();

// --settings was given: the program lists where its settings come from instead of running.
bool isSettingsRun();

// Everything back to power-on: the PC (resetPc), what start read from the options, and the
// headless backend with no script (for tests; start does it too).
void resetPlatform();

} // namespace platform
