#include "common/cp437.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <map>

#include "common/diagnostics.h"
#include "platform/screen.h"

namespace {

constexpr char32_t CombiningDoubleAcute = 0x030B;
constexpr char32_t CombiningDiaeresis = 0x0308;

// The byte of each character of code page 437's upper half. The lower half beyond ASCII's
// printable characters is left out: its bytes are control codes to the console.
const std::map<char32_t, char>& upperHalf() {
    static const std::map<char32_t, char> table = [] {
        std::map<char32_t, char> bytes;
        for (int byte = 0x80; byte <= 0xFE; ++byte)
            bytes.emplace(platform::cp437CodePoint(static_cast<uint8_t>(byte)),
                          static_cast<char>(byte));
        return bytes;
    }();
    return table;
}

std::optional<char> cp437Byte(char32_t code) {
    if (code >= 0x20 && code < 0x7F) return static_cast<char>(code);
    const auto& table = upperHalf();
    if (const auto found = table.find(code); found != table.end()) return found->second;
    return std::nullopt;
}

// Letters that carry their mark within them, and punctuation that has a plain form.
std::optional<char> plainForm(char32_t code) {
    static const std::map<char32_t, char> forms = {
        {U'ł', 'l'},      {U'Ł', 'L'},       {U'ø', 'o'},       {U'Ø', 'O'},       {U'đ', 'd'},
        {U'Đ', 'D'},      {U'ð', 'd'},       {U'Ð', 'D'},       {U'ħ', 'h'},       {U'Ħ', 'H'},
        {U'ı', 'i'},      {U'ŧ', 't'},       {U'Ŧ', 'T'},       {U'ŋ', 'n'},       {U'Ŋ', 'N'},
        {U'ŀ', 'l'},      {U'Ŀ', 'L'},       {U'œ', 'o'},       {U'Œ', 'O'},       {U'ĸ', 'k'},
        {U'\u00A0', ' '}, {U'\u2018', '\''}, {U'\u2019', '\''}, {U'\u02BC', '\''}, {U'\u201C', '"'},
        {U'\u201D', '"'}, {U'\u2013', '-'},  {U'\u2014', '-'},  {U'\u2010', '-'},  {U'\u2011', '-'},
    };
    if (const auto found = forms.find(code); found != forms.end()) return found->second;
    return std::nullopt;
}

// What stands for a character that code page 437 lacks: a letter whose double acute has the
// diaeresis there (ő as ö), else the letter without its marks, else "?".
char nearestCharacter(char32_t code) {
    if (const auto form = plainForm(code)) return *form;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* decompose = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* compose = icu::Normalizer2::getNFCInstance(status);
    icu::UnicodeString parts;
    if (U_SUCCESS(status) && decompose->getDecomposition(static_cast<UChar32>(code), parts)) {
        const UChar32 base = parts.char32At(0);
        const UChar32 firstMark =
            parts.length() > U16_LENGTH(base) ? parts.char32At(U16_LENGTH(base)) : U_SENTINEL;
        if (firstMark == static_cast<UChar32>(CombiningDoubleAcute)) {
            const UChar32 withDiaeresis =
                compose->composePair(base, static_cast<UChar32>(CombiningDiaeresis));
            if (withDiaeresis >= 0)
                if (const auto byte = cp437Byte(static_cast<char32_t>(withDiaeresis))) return *byte;
        }
        if (const auto byte = cp437Byte(static_cast<char32_t>(base)))
            if (u_isalpha(base)) return *byte;
        if (const auto form = plainForm(static_cast<char32_t>(base))) return *form;
    }
    return '?';
}

std::string utf8Of(UChar32 code) {
    std::string text;
    icu::UnicodeString(code).toUTF8String(text);
    return text;
}

// Whether the bytes are well-formed UTF-8 without NUL, and whether any is beyond ASCII.
bool isValidUtf8(std::string_view bytes, bool& isBeyondAscii) {
    isBeyondAscii = false;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto length = static_cast<int32_t>(bytes.size());
    for (int32_t at = 0; at < length;) {
        UChar32 code = 0;
        U8_NEXT(data, at, length, code);
        if (code <= 0) return false; // ill-formed (negative) or NUL
        if (code >= 0x80) isBeyondAscii = true;
    }
    return true;
}

} // namespace

std::optional<Cp437Text> utf8ToCp437(std::string_view utf8, std::size_t maxLength) {
    bool isBeyondAscii = false;
    if (utf8.size() > INT32_MAX || !isValidUtf8(utf8, isBeyondAscii)) return std::nullopt;
    Cp437Text result;
    if (!isBeyondAscii) {
        result.text = std::string(utf8.substr(0, maxLength));
        return result;
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* compose = icu::Normalizer2::getNFCInstance(status);
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(
        icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    if (U_SUCCESS(status)) text = compose->normalize(text, status);
    for (int32_t at = 0; at < text.length() && result.text.size() < maxLength;) {
        const UChar32 code = text.char32At(at);
        at += U16_LENGTH(code);
        if (const auto byte = cp437Byte(static_cast<char32_t>(code))) {
            result.text.push_back(*byte);
            continue;
        }
        // A mark that stayed apart from its letter is left out; the letter shows plain.
        const bool isMark = u_getCombiningClass(code) != 0;
        const std::string standIn = isMark ? "" : std::string(1, nearestCharacter(code));
        result.text += standIn;
        std::pair<std::string, std::string> substitute{utf8Of(code), standIn};
        auto& substitutes = result.substitutes;
        if (std::find(substitutes.begin(), substitutes.end(), substitute) == substitutes.end())
            substitutes.push_back(std::move(substitute));
    }
    return result;
}

std::string lineAsCp437(std::string_view line, std::size_t maxLength, std::string_view where) {
    const std::optional<Cp437Text> converted = utf8ToCp437(line, maxLength);
    if (!converted) return std::string(line.substr(0, maxLength));
    if (!converted->substitutes.empty()) {
        std::string message = "code page 437 lacks";
        const char* separator = " ";
        for (const auto& [character, standIn] : converted->substitutes) {
            std::string shown;
            for (const char byte : standIn)
                shown += platform::cp437ToUtf8(static_cast<uint8_t>(byte));
            message += separator + character + " (shown as \"" + shown + "\")";
            separator = ", ";
        }
        warn(where, message);
    }
    return converted->text;
}
