// Keywords: applying one to the settings, and the configuration file quconfig.dat.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Sets paramBuffer to the text (cut to 80 characters) and applies it. An unknown or malformed
// keyword changes nothing.
void applyKeyword(std::string_view text);

// Applies each line of quconfig.dat longer than two characters; a missing file is skipped.
void readConfigFile();

// The text-to-number conversions keyword arguments use: leading spaces are skipped and one
// sign is accepted; any other character, a trailing space included, makes the text no number.
// Integers must lie within the signed 32-bit range, reals must be finite.
std::optional<int32_t> textToInteger(std::string_view text);
std::optional<double> textToReal(std::string_view text);
