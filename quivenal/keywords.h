// Keywords: applying one to the settings, and the configuration file quconfig.dat.
#pragma once

#include <string_view>

// Sets paramBuffer to the text (cut to 80 characters) and applies it. An unknown or malformed
// keyword changes nothing.
void applyKeyword(std::string_view text);

// Applies each line of quconfig.dat longer than two characters; a missing file is skipped.
void readConfigFile();
