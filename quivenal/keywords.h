// Keywords: applying one to the settings, and the configuration file quconfig.dat.
#pragma once

#include <string_view>

void applyKeyword(std::string_view text);
void readConfigFile();
