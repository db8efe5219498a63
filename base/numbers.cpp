/*
 * Reads numbers in two ways. The standard readers share skipBlanksAndSign, which passes over the
 * blanks and the sign, and then check the remaining characters themselves before a result is
 * returned. The strict readers hand the untouched text to from_chars and require that it stop
 * exactly at the end. A reader that rejects its text returns nullopt, while isWholeRealText only
 * answers yes or no.
 */
#include "base/numbers.h"

#include <charconv>
#include <cmath>

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Skips the leading spaces and takes one sign; returns the index of the first character after.
std::size_t skipBlanksAndSign(std::string_view text, bool& isNegative) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    isNegative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        isNegative = text[i] == '-';
        ++i;
    }
    // May equal text.size(): a text of two spaces and "-" gives 3, so callers must check before
    // they read a digit.
    return i;
}

} // namespace

std::optional<int32_t> textToInteger(std::string_view text) {
    bool isNegative = false;
    std::size_t i = skipBlanksAndSign(text, isNegative);
    if (i == text.size()) return std::nullopt;
    int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (!isDigit(text[i])) return std::nullopt;
        magnitude = magnitude * 10 + (text[i] - '0');
        // Checked after each digit, so the next multiplication by 10 cannot overflow int64_t.
        // 2147483648 is let through here because "-2147483648" is valid; without the minus it is
        // turned away below.
        if (magnitude > int64_t{INT32_MAX} + 1) return std::nullopt;
    }
    const int64_t value = isNegative ? -magnitude : magnitude;
    if (value > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(value);
}

std::optional<double> textToReal(std::string_view text) {
    bool isNegative = false;
    const std::size_t start = skipBlanksAndSign(text, isNegative);
    // digits [. digits] or . digits, then an optional exponent with its own sign and digits
    std::size_t i = start;
    // Counts digits on both sides of the point, so "5." and ".5" pass and "." alone does not.
    std::size_t mantissaDigits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++mantissaDigits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i, ++mantissaDigits;
    }
    if (mantissaDigits == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponentDigits = 0;
        while (i < text.size() && isDigit(text[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return std::nullopt;
    }
    // from_chars would also accept "inf" and "nan"; the scan above lets neither get this far.
    if (i != text.size()) return std::nullopt;

    // The sign is taken off above: from_chars reads no "+" in front of a number.
    double value = 0;
    const auto result = std::from_chars(text.data() + start, text.data() + text.size(), value,
                                        std::chars_format::general);
    if (result.ec != std::errc{} || result.ptr != text.data() + text.size()) return std::nullopt;
    if (!std::isfinite(value)) return std::nullopt;
    return isNegative ? -value : value;
}

namespace {

// from_chars over the whole text; a value too large or too small to hold is out of range.
std::from_chars_result readWholeReal(std::string_view text, double& value) {
    return std::from_chars(text.data(), text.data() + text.size(), value,
                           std::chars_format::general);
}

} // namespace

template <std::integral T>
std::optional<T> wholeNumberIn(std::string_view text, T low, T high, int base) {
    T value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // from_chars succeeds on "12x" too and leaves end at the x, so the end must be compared as
    // well as the error.
    if (error != std::errc{} || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

// The template's body is visible only in this source file, so a type used elsewhere needs its
// instantiation here or the program does not link.
template std::optional<int> wholeNumberIn(std::string_view, int, int, int);
template std::optional<long> wholeNumberIn(std::string_view, long, long, int);
template std::optional<uint32_t> wholeNumberIn(std::string_view, uint32_t, uint32_t, int);

std::optional<double> wholeRealIn(std::string_view text, double low, double high) {
    double value = 0;
    const auto [end, error] = readWholeReal(text, value);
    // A NaN is neither below low nor above high, so only isfinite turns it away.
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value) ||
        value < low || value > high)
        return std::nullopt;
    return value;
}

bool isWholeRealText(std::string_view text) {
    double value = 0;
    const auto [end, error] = readWholeReal(text, value);
    // For "1e999" from_chars reports out of range but still moves end past the last 9; for
    // "1e999x" end stops at the x and the answer is false.
    return end == text.data() + text.size() && !text.empty() &&
           (error == std::errc{} || error == std::errc::result_out_of_range);
}
