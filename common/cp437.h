// Text as the programs hold it, from the UTF-8 that the host's editors write: code page 437
// bytes, one a character, or for names the text of our glyphs, which also holds the letters
// of the companion glyph tables. A character that the text cannot hold becomes the nearest
// letter without its accent, or "?".
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ega/text.h"

// Bytes enough to hold a line of that many characters in UTF-8.
constexpr std::size_t utf8LineBytes(std::size_t characters) {
    return 4 * characters;
}

struct ConvertedText {
    ega::GlyphText text;
    // Each character that the text could not hold (as UTF-8) and what stands for it, once
    // each.
    std::vector<std::pair<std::string, std::string>> substitutes;
};

// The first maxLength characters of UTF-8 text, composed first, so that a letter written
// with a separate accent is one character: code page 437 where it has the character, else
// with `keepsCompanionLetters` a letter of the companion tables; none when the bytes are not
// valid UTF-8 (overlong forms, surrogates, code points past U+10FFFF, stray or missing
// continuation bytes, NUL bytes).
std::optional<ConvertedText> convertUtf8(std::string_view utf8, bool keepsCompanionLetters,
                                         std::size_t maxLength = SIZE_MAX);

// A line as read from a file or typed, cut to maxLength characters, as the text of our
// glyphs: valid UTF-8 that holds characters beyond ASCII in code page 437 or the companion
// tables, with one warning at `where` when some had no glyph of their own; any other line
// byte for byte, as code page 437.
ega::GlyphText lineAsGlyphs(std::string_view line, std::size_t maxLength, std::string_view where);

// The same line in code page 437 alone: a letter of the companion tables too becomes its
// stand-in, and is named in the warning.
std::string lineAsCp437(std::string_view line, std::size_t maxLength, std::string_view where);

// For glyphs that go where only code page 437 is shown (a zone's name or key): the warning,
// at `where`, that names each letter beyond it and its stand-in; nothing when there is none.
void warnOfStandIns(std::string_view where, const ega::GlyphText& text);

// The text in UTF-8, as messages show it.
std::string glyphTextAsUtf8(const ega::GlyphText& text);
