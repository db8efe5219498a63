// Keywords: applying one to the settings, and the configuration file quconfig.dat.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ega/text.h"

namespace quivenal {

// Sets paramBuffer to the text (cut to 80 characters) and applies it. An unknown or malformed
// keyword changes nothing. A line of quconfig.dat or of the P prompt comes as the text of our
// glyphs: a place's name in it (HOME's) keeps its letters beyond code page 437, which any
// other keyword takes as their code page 437 stand-ins, named in a warning.
void applyKeyword(std::string_view text);
void applyKeyword(const ega::GlyphText& text);

// Applies each line longer than two characters of each quconfig.dat layer in turn (the
// bundled file, the user's, the current directory's); a missing file is skipped. Returns the
// files read.
std::vector<std::string> readConfigFile();

// Where the keywords applied now come from, named in the warnings about them: "quconfig.dat:3",
// "command line" or "P prompt". Empty for the built-in keyword, which is never reported.
extern std::string keywordSource;

// The first warning about the keyword applied last, "" when it had none: the P prompt shows it.
extern std::string keywordProblem;

// Set for --check: keywords that show something on the text screen or ask for input (HELP, ?,
// SHOWZONE, CSET) are read but do nothing.
extern bool isCheckingOnly;

} // namespace quivenal
