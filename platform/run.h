// A program's run on this host: the host options taken out of the command line, the choice
// of backend (a window, or headless), the program's parameters, the coprocessor reported,
// and the count of display passes.
#pragma once

#include <string>

#include "platform/types.h"

namespace platform {

// Takes the host options (beginning with "--") out of the command line, chooses the backend
// and keeps the rest as the program's parameters. Returns -1 to go on, or the exit code to
// end with at once (0 after --help or --version, 2 for a bad option, with a message).
int start(int argc, char** argv, const ProgramInfo& info);

// The display cycle calls this when a pass has been shown (headless: --snapshot and the
// script's "passes N" count these).
void endOfPass();

bool isHeadless();

// The rows at the foot of the graphics screen that hold the program's legend, 0 for none: a
// picture that must cut rows to fill its size keeps these whole.
void setLegendRows(int rows);
int legendRows();

// --check was given: the program reads its data and reports instead of running.
bool isCheckRun();

// --settings was given: the program lists where its settings come from instead of running.
bool isSettingsRun();

// Display passes ended so far.
long passesEnded();

// Everything back to power-on: the card, the text screen, input, clock, parameters, and the
// headless backend with no script (for tests; start does it too).
void resetPlatform();

} // namespace platform

namespace dos {

// The program's parameters, host options taken out: 1..paramCount().
int paramCount();
std::string paramStr(int index);

} // namespace dos

namespace fpu {

Coprocessor detect(); // as --fpu chose, else an 80387

} // namespace fpu
