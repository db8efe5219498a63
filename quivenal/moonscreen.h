// The SHOWMOON screen: the moon at the displayed time as the home place sees it, its point,
// phase and age, the next quarters and its rise and set that day, in the home zone.
#pragma once

#include <string>
#include <vector>

namespace quivenal {

// The screen's lines, from the shared state of the last display pass.
std::vector<std::string> moonScreenLines();

// The lines written to the text screen.
void writeMoonScreen();

} // namespace quivenal
