// The standard text-to-number conversions for keyword arguments, place and zone fields and
// map header bounds: leading spaces are skipped and one sign is accepted; any other
// character, a trailing space included, makes the text no number. Integers must lie within
// the signed 32-bit range, reals must be finite.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

std::optional<int32_t> textToInteger(std::string_view text);
std::optional<double> textToReal(std::string_view text);
