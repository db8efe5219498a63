// --check: the clock's data read as the clock reads it, every problem named, nothing shown.
#pragma once

namespace quivenal {

// Applies the built-in keyword, the quconfig.dat layers and the command line, then reads every
// place file and every map the clock can find (the current directory's, the user's folder's
// and the data folder's). Each problem is one warning line; the summary names the quconfig.dat
// files read. The run ends with 0 when there was no problem, else 1.
void checkData();

} // namespace quivenal
