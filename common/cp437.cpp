#include "common/cp437.h"

#include <algorithm>
#include <map>

#include "common/unicode.h"
#include "ega/companion.h"
#include "platform/diagnostics.h"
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
    const std::u32string parts = unicode::decomposition(code);
    if (!parts.empty()) {
        const char32_t base = parts[0];
        if (parts.size() > 1 && parts[1] == CombiningDoubleAcute)
            if (const auto withDiaeresis = unicode::composePair(base, CombiningDiaeresis))
                if (const auto byte = cp437Byte(*withDiaeresis)) return *byte;
        if (const auto byte = cp437Byte(base))
            if (unicode::isLetter(base)) return *byte;
        if (const auto form = plainForm(base)) return *form;
    }
    return '?';
}

using Substitutes = std::vector<std::pair<std::string, std::string>>;

void addSubstitute(Substitutes& substitutes, char32_t code, std::string standIn) {
    std::pair<std::string, std::string> substitute{unicode::encodeUtf8(code), std::move(standIn)};
    if (std::find(substitutes.begin(), substitutes.end(), substitute) == substitutes.end())
        substitutes.push_back(std::move(substitute));
}

std::string standInsAsUtf8(std::string_view codes) {
    std::string shown;
    for (const char code : codes) shown += platform::cp437ToUtf8(static_cast<uint8_t>(code));
    return shown;
}

void warnOfSubstitutes(std::string_view where, const Substitutes& substitutes) {
    if (substitutes.empty()) return;
    std::string message = "code page 437 lacks";
    const char* separator = " ";
    for (const auto& [character, standIn] : substitutes) {
        message += separator + character + " (shown as \"" + standInsAsUtf8(standIn) + "\")";
        separator = ", ";
    }
    notice(where, message);
}

} // namespace

std::optional<ConvertedText> convertUtf8(std::string_view utf8, bool keepsCompanionLetters,
                                         std::size_t maxLength) {
    const std::optional<std::u32string> codes = unicode::decodeUtf8(utf8);
    if (!codes) return std::nullopt;
    ConvertedText result;
    if (std::all_of(codes->begin(), codes->end(), [](char32_t code) { return code < 0x80; })) {
        result.text = ega::glyphTextOf(utf8.substr(0, maxLength));
        return result;
    }
    for (const char32_t code : unicode::composed(*codes)) {
        if (result.text.size() >= maxLength) break;
        if (const auto byte = cp437Byte(code)) {
            result.text.push_back(ega::glyphUnit(static_cast<uint8_t>(*byte)));
            continue;
        }
        // A mark that stayed apart from its letter is left out; the letter shows plain.
        if (unicode::isCombiningMark(code)) {
            addSubstitute(result.substitutes, code, "");
            continue;
        }
        const auto standIn = static_cast<uint8_t>(nearestCharacter(code));
        if (keepsCompanionLetters && ega::hasCompanionLetter(code)) {
            result.text.push_back(ega::glyphUnit(standIn, code));
            continue;
        }
        result.text.push_back(ega::glyphUnit(standIn));
        addSubstitute(result.substitutes, code, std::string(1, static_cast<char>(standIn)));
    }
    return result;
}

ega::GlyphText lineAsGlyphs(std::string_view line, std::size_t maxLength, std::string_view where) {
    const std::optional<ConvertedText> converted = convertUtf8(line, true, maxLength);
    if (!converted) return ega::glyphTextOf(line.substr(0, maxLength));
    warnOfSubstitutes(where, converted->substitutes);
    return converted->text;
}

std::string lineAsCp437(std::string_view line, std::size_t maxLength, std::string_view where) {
    const std::optional<ConvertedText> converted = convertUtf8(line, false, maxLength);
    if (!converted) return std::string(line.substr(0, maxLength));
    warnOfSubstitutes(where, converted->substitutes);
    return ega::codesOf(converted->text);
}

void warnOfStandIns(std::string_view where, const ega::GlyphText& text) {
    Substitutes substitutes;
    for (const char32_t unit : text)
        if (ega::letterOf(unit) != 0)
            addSubstitute(substitutes, ega::letterOf(unit),
                          std::string(1, static_cast<char>(ega::codeOf(unit))));
    warnOfSubstitutes(where, substitutes);
}

std::string glyphTextAsUtf8(const ega::GlyphText& text) {
    std::string utf8;
    for (const char32_t unit : text)
        utf8 += ega::letterOf(unit) != 0 ? unicode::encodeUtf8(ega::letterOf(unit))
                                         : platform::cp437ToUtf8(ega::codeOf(unit));
    return utf8;
}
