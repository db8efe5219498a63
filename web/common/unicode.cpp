// The Unicode operations from the browser's own tables: TextDecoder for well-formed UTF-8,
// String.prototype.normalize for composition and decomposition, and the property escapes of
// regular expressions. A mark is any character of the general category M, which is what a
// mark of canonical combining class other than 0 is in every case that matters here.
#include "common/unicode.h"

#include <emscripten.h>

#include <cstdlib>

// The page's JavaScript is kept as written: spacing inside these macros is its text.
// clang-format off
EM_JS(int, browserIsUtf8, (const char* bytes, int length), {
    try {
        new TextDecoder('utf-8', {fatal : true}).decode(HEAPU8.slice(bytes, bytes + length));
        return 1;
    } catch (error) {
        return 0;
    }
});
// The normal form ("NFC" or "NFD") of UTF-8 text, as UTF-8 in memory the caller frees.
EM_JS(char*, browserNormalize, (const char* text, int length, const char* form), {
    const result = UTF8ToString(text, length).normalize(UTF8ToString(form));
    const size = lengthBytesUTF8(result) + 1;
    const memory = _malloc(size);
    stringToUTF8(result, memory, size);
    return memory;
});
// The page script holds the two property tests: a macro's text keeps no backslash.
EM_JS(int, browserIsLetter, (int code), { return Module.quivenalIsLetter(code) ? 1 : 0; });
EM_JS(int, browserIsMark, (int code), { return Module.quivenalIsMark(code) ? 1 : 0; });
// clang-format on

namespace unicode {

namespace {

// Decodes UTF-8 that is known to be well formed.
std::u32string decodeWellFormed(std::string_view utf8) {
    std::u32string codes;
    for (std::size_t at = 0; at < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t i = 1; i < length && at + i < utf8.size(); ++i)
            code = code << 6 | (static_cast<unsigned char>(utf8[at + i]) & 0x3F);
        codes.push_back(code);
        at += length;
    }
    return codes;
}

std::string encodeAll(const std::u32string& codes) {
    std::string text;
    for (const char32_t code : codes) text += encodeUtf8(code);
    return text;
}

std::u32string normalized(const std::u32string& codes, const char* form) {
    const std::string text = encodeAll(codes);
    char* result = browserNormalize(text.data(), static_cast<int>(text.size()), form);
    std::u32string normal = decodeWellFormed(result);
    std::free(result);
    return normal;
}

} // namespace

std::optional<std::u32string> decodeUtf8(std::string_view utf8) {
    if (utf8.find('\0') != std::string_view::npos) return std::nullopt;
    if (!browserIsUtf8(utf8.data(), static_cast<int>(utf8.size()))) return std::nullopt;
    return decodeWellFormed(utf8);
}

std::string encodeUtf8(char32_t code) {
    std::string text;
    if (code < 0x80) {
        text.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        text.push_back(static_cast<char>(0xC0 | (code >> 6)));
        text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        text.push_back(static_cast<char>(0xE0 | (code >> 12)));
        text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        text.push_back(static_cast<char>(0xF0 | (code >> 18)));
        text.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
    return text;
}

std::u32string composed(const std::u32string& text) {
    return normalized(text, "NFC");
}

std::u32string decomposition(char32_t code) {
    std::u32string parts = normalized(std::u32string(1, code), "NFD");
    if (parts == std::u32string(1, code)) return {};
    return parts;
}

std::optional<char32_t> composePair(char32_t letter, char32_t mark) {
    const std::u32string pair{letter, mark};
    const std::u32string result = composed(pair);
    if (result.size() != 1) return std::nullopt;
    return result[0];
}

bool isLetter(char32_t code) {
    return browserIsLetter(static_cast<int>(code)) != 0;
}

bool isCombiningMark(char32_t code) {
    return browserIsMark(static_cast<int>(code)) != 0;
}

} // namespace unicode
