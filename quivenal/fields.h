// The line splitter shared by keywords, zone lines and place lines, and the reading of a
// split field as a number.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ega/text.h"

namespace quivenal {

constexpr int FieldCount = 20;
constexpr std::size_t FieldLength = 20;

// A split line, entries 1..20 (entry 0 unused): each field and the separator that stood
// before its first character (a space for an empty field or one at the line's start), and each
// field as the glyphs of the line it came from.
struct SplitResult {
    std::array<std::string, FieldCount + 1> fields;
    std::array<char, FieldCount + 1> fieldSeparator{};
    std::array<ega::GlyphText, FieldCount + 1> glyphFields;
};
// Splits at spaces, "/" and ":", a run of them counting as one. Fields keep 20 characters;
// words after the twentieth field run into field 20 without their separators. A field holds
// the code page 437 codes of its glyphs; a letter beyond code page 437 separates nothing.
SplitResult splitFields(const ega::GlyphText& line);
SplitResult splitFields(std::string_view line);

// A field read as a real: an optional sign, digits with an optional fraction and an optional
// exponent, filling the whole text. False (value untouched) when the text is not a number.
bool fieldToReal(std::string_view field, double& value);
// A field as a real or a 32-bit integer, 0 when it is not one.
double fieldRealOrZero(std::string_view field);
int32_t fieldIntegerOrZero(std::string_view field);

} // namespace quivenal
