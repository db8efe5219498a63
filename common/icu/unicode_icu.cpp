// The Unicode operations from ICU.
#include "common/unicode.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <climits>

namespace unicode {

namespace {

icu::UnicodeString fromUtf32(const std::u32string& text) {
    return icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(text.data()),
                                         static_cast<int32_t>(text.size()));
}

// ICU holds UTF-16, where a character above U+FFFF takes two units. char32At joins such a pair
// into one code, and U16_LENGTH then steps over both units.
std::u32string toUtf32(const icu::UnicodeString& text) {
    std::u32string codes;
    for (int32_t at = 0; at < text.length();) {
        const UChar32 code = text.char32At(at);
        at += U16_LENGTH(code);
        codes.push_back(static_cast<char32_t>(code));
    }
    return codes;
}

} // namespace

// One bad sequence rejects the whole text, while empty input gives an empty string, not nullopt.
std::optional<std::u32string> decodeUtf8(std::string_view utf8) {
    // U8_NEXT is given 32-bit signed offsets here, so a longer text could not be indexed.
    if (utf8.size() > INT32_MAX) return std::nullopt;
    const auto* data = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto length = static_cast<int32_t>(utf8.size());
    // Sized once for the worst case and cut to the count at the end: the two bytes of "é" fill one
    // place.
    std::u32string codes(utf8.size(), 0); // a code point takes a byte or more
    std::size_t count = 0;
    for (int32_t at = 0; at < length;) {
        UChar32 code = 0;
        U8_NEXT(data, at, length, code);
        if (code <= 0) return std::nullopt; // ill-formed (negative) or NUL
        codes[count++] = static_cast<char32_t>(code);
    }
    codes.resize(count);
    return codes;
}

std::string encodeUtf8(char32_t code) {
    std::string text;
    icu::UnicodeString(static_cast<UChar32>(code)).toUTF8String(text);
    return text;
}

// Normalization form C: "e" followed by U+0301 becomes U+00E9. When ICU reports a failure, the
// text comes back as it was.
std::u32string composed(const std::u32string& text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* compose = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return text;
    const icu::UnicodeString result = compose->normalize(fromUtf32(text), status);
    return U_SUCCESS(status) ? toUtf32(result) : text;
}

// The full canonical decomposition, base letter first: U+0151 gives "o" and U+030B. It is empty
// for a character that has none, which callers must allow for.
std::u32string decomposition(char32_t code) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* decompose = icu::Normalizer2::getNFDInstance(status);
    icu::UnicodeString parts;
    // The status is tested first, because the normalizer may not be used after a failure.
    if (U_FAILURE(status) || !decompose->getDecomposition(static_cast<UChar32>(code), parts))
        return {};
    return toUtf32(parts);
}

std::optional<char32_t> composePair(char32_t letter, char32_t mark) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* compose = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return std::nullopt;
    const UChar32 result =
        compose->composePair(static_cast<UChar32>(letter), static_cast<UChar32>(mark));
    // ICU answers with a negative value when the pair has no composed form; "o" with U+0308 gives
    // U+00F6.
    if (result < 0) return std::nullopt;
    return static_cast<char32_t>(result);
}

bool isLetter(char32_t code) {
    return u_isalpha(static_cast<UChar32>(code));
}

// Goes by the combining class, not the general category, so an enclosing mark such as U+20DD,
// whose class is 0, does not count.
bool isCombiningMark(char32_t code) {
    return u_getCombiningClass(static_cast<UChar32>(code)) != 0;
}

} // namespace unicode
