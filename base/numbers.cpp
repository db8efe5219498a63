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
    if (i != text.size()) return std::nullopt;

    // The sign is taken off above: from_chars reads no "+" in front of a number.
    double value = 0;
    const auto result = std::from_chars(text.data() + start, text.data() + text.size(), value,
                                        std::chars_format::general);
    if (result.ec != std::errc{} || result.ptr != text.data() + text.size()) return std::nullopt;
    if (!std::isfinite(value)) return std::nullopt;
    return isNegative ? -value : value;
}
