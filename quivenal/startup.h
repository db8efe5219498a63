// The program's entry: the start-up steps in their order, then the display cycle.
#pragma once

#include <string>
#include <vector>

namespace quivenal {

void startUp();

// The start-up steps that give every setting its value: the defaults, the built-in zone, the
// built-in keyword, the quconfig.dat layers and the command line. Returns the files read.
std::vector<std::string> applyStartKeywords();

// Graphics on, both page addresses learnt, the loading colours on view.
void enterClockDisplay();

} // namespace quivenal
