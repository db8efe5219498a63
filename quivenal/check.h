// --check: the clock's data read as the clock reads it, every problem named, nothing shown.
#pragma once

// Applies the built-in keyword, quconfig.dat and the command line, then reads every place
// file and every map the clock can find (the current directory's and the data folder's).
// Each problem is one warning line; the run ends with 0 when there was none, else 1.
void checkData();
