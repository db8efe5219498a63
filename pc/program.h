// A program's run on the PC: its parameters, the coprocessor reported, the clock's step at the
// end of each display pass, and the count of those passes.
#pragma once

#include <string>
#include <vector>

#include "pc/types.h"

namespace platform {

// The display cycle calls this when a pass has been shown (headless: --snapshot and the
// script's "passes N" count these).
void endOfPass();

// Display passes ended so far.
long passesEnded();

// What the host's start chose for the run: the program's parameters, the coprocessor it
// reports, the clock's step at the end of each pass.
void setParameters(std::vector<std::string> parameters);
void setCoprocessor(fpu::Coprocessor coprocessor);
void setClockStep(double seconds);

// The PC back to power-on: the card, the text screen, input, clock, speaker, parameters,
// coprocessor, clock step and pass count.
void resetPc();

} // namespace platform

namespace dos {

// The program's parameters, host options taken out: 1..paramCount().
int paramCount();
std::string paramStr(int index);

} // namespace dos

namespace fpu {

Coprocessor detect(); // as --fpu chose, else an 80387

} // namespace fpu
