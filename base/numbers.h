// Text to numbers, in two forms.
//
// The standard conversions, for keyword arguments, place and zone fields and map header
// bounds: leading spaces are skipped and one sign is accepted; any other character, a trailing
// space included, makes the text no number. Integers must lie within the signed 32-bit range,
// reals must be finite. Where a field that is no number counts as 0, callers write
// value_or(0).
//
// The strict form, for the host's options and scripts and the tools' arguments: the whole text
// is the number, with no blank and no "+", and it must lie within the range asked for (a real
// must also be finite).
#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

std::optional<int32_t> textToInteger(std::string_view text);
std::optional<double> textToReal(std::string_view text);

// A standard integer in the range of a narrower type (the 16-bit settings and date fields).
template <std::integral T> constexpr std::optional<T> narrowTo(std::optional<int32_t> value) {
    if (!value || *value < std::numeric_limits<T>::min() || *value > std::numeric_limits<T>::max())
        return std::nullopt;
    return static_cast<T>(*value);
}

// A whole number from low to high in the strict form, in decimal or in another base (without
// a prefix). Made for int, long and uint32_t.
template <std::integral T>
std::optional<T> wholeNumberIn(std::string_view text, T low, T high, int base = 10);

std::optional<double> wholeRealIn(std::string_view text, double low, double high);

// Whether the text has the strict form of a real, whatever its value ("1e999" has it): a reader
// can then tell a number out of range from text that is no number.
bool isWholeRealText(std::string_view text);
