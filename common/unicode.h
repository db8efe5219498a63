// The Unicode operations that reading text into code page 437 needs: well-formed UTF-8,
// canonical composition and decomposition, and two character properties. The host's Unicode
// tables answer them: ICU's in the programs, the browser's own in the web page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace unicode {

// The code points of UTF-8 text; none when the bytes are not well-formed UTF-8 (overlong
// forms, surrogates, code points past U+10FFFF, stray or missing continuation bytes) or hold
// a NUL.
std::optional<std::u32string> decodeUtf8(std::string_view utf8);
std::string encodeUtf8(char32_t code);

std::u32string composed(const std::u32string& text); // canonical composition (NFC)
// The canonical decomposition of one character; empty when it has none.
std::u32string decomposition(char32_t code);
// The character that a letter and a mark compose to, if one does.
std::optional<char32_t> composePair(char32_t letter, char32_t mark);

bool isLetter(char32_t code);
bool isCombiningMark(char32_t code); // a mark that attaches to the character before it

} // namespace unicode
