// Code page 437 as Unicode: the characters of the text screen and of the ROM fonts as code
// points and UTF-8, and the text screen as UTF-8 text.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// A code page 437 character as a Unicode code point, and as UTF-8 (0 and 255 as a space).
char32_t cp437CodePoint(uint8_t character);
std::string cp437ToUtf8(uint8_t character);
// The text screen as UTF-8: 25 lines, trailing blanks removed, trailing empty lines dropped
// when trimEmptyLines.
std::string textScreenAsUtf8(bool trimEmptyLines = true);

} // namespace platform
