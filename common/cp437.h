// Text as the programs hold it, one code page 437 byte a character, from the UTF-8 that the
// host's editors write. Characters that code page 437 has become its bytes; the others become
// the nearest letter without its accent, or "?".
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Bytes enough to hold a line of that many characters in UTF-8.
constexpr std::size_t utf8LineBytes(std::size_t characters) {
    return 4 * characters;
}

struct Cp437Text {
    std::string text; // code page 437 bytes, one a character
    // Each character that code page 437 lacks (as UTF-8) and what stands for it, once each.
    std::vector<std::pair<std::string, std::string>> substitutes;
};

// The first maxLength characters of UTF-8 text in code page 437, composed first, so that a
// letter written with a separate accent is one character; none when the bytes are not valid
// UTF-8 (overlong forms, surrogates, code points past U+10FFFF, stray or missing continuation
// bytes, NUL bytes).
std::optional<Cp437Text> utf8ToCp437(std::string_view utf8, std::size_t maxLength = SIZE_MAX);

// A line as read from a file or typed, cut to maxLength characters: valid UTF-8 that holds
// characters beyond ASCII in code page 437, with one warning at `where` when some had no
// letter of their own; any other line byte for byte, as code page 437.
std::string lineAsCp437(std::string_view line, std::size_t maxLength, std::string_view where);
