#include "common/cp437.h"

#include <algorithm>
#include <array>
#include <map>

#include "common/unicode.h"
#include "ega/companion.h"
#include "pc/codepage.h"
#include "pc/diagnostics.h"

namespace {

constexpr char32_t CombiningDoubleAcute = 0x030B;
constexpr char32_t CombiningDiaeresis = 0x0308;

constexpr bool isPrintableAscii(char32_t code) {
    return code >= 0x20 && code < 0x7F;
}

// Code page 437's characters lie below U+2600.
constexpr char32_t Cp437CodePoints = 0x2600;

// The byte of each character of code page 437's upper half, by code point (0 for none). The
// lower half beyond ASCII's printable characters is left out: its bytes are control codes to
// the console.
const std::array<uint8_t, Cp437CodePoints>& upperHalf() {
    static const std::array<uint8_t, Cp437CodePoints> table = [] {
        std::array<uint8_t, Cp437CodePoints> bytes{};
        for (int byte = 0x80; byte <= 0xFE; ++byte)
            bytes[platform::cp437CodePoint(static_cast<uint8_t>(byte))] =
                static_cast<uint8_t>(byte);
        return bytes;
    }();
    return table;
}

std::optional<char> cp437Byte(char32_t code) {
    if (isPrintableAscii(code)) return static_cast<char>(code);
    if (code >= Cp437CodePoints || upperHalf()[code] == 0) return std::nullopt;
    return static_cast<char>(upperHalf()[code]);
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

// The glyph of each character of the Latin blocks that has one as it is: printable ASCII,
// code page 437, and the letters of the companion tables with their stand-ins; 0 for the
// others. Worked out again whenever the tables are read again.
const std::array<char32_t, ega::LatinCodes>& latinGlyphs() {
    static std::array<char32_t, ega::LatinCodes> glyphs{};
    static std::optional<uint32_t> madeFor; // the tables' reading they were worked out for
    if (madeFor == ega::companionTablesRead()) return glyphs;
    for (const ega::CodeBlock& block : ega::LatinBlocks)
        for (char32_t code = block.first; code <= block.last; ++code) {
            char32_t& glyph = glyphs[*ega::latinPlace(code)];
            glyph = 0;
            if (const auto byte = cp437Byte(code))
                glyph = ega::glyphUnit(static_cast<uint8_t>(*byte));
            else if (ega::hasCompanionLetter(code))
                glyph = ega::glyphUnit(static_cast<uint8_t>(nearestCharacter(code)), code);
        }
    madeFor = ega::companionTablesRead();
    return glyphs;
}

// Text of precomposed letters and no marks is composed already: below U+0300 (Latin, Greek
// and IPA letters) and the precomposed letters of Latin Extended Additional.
constexpr bool isComposedAlready(char32_t code) {
    return code < 0x0300 || (code >= 0x1E00 && code <= 0x1EFF);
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
    std::optional<std::u32string> codes = unicode::decodeUtf8(utf8);
    if (!codes) return std::nullopt;
    // The characters become glyphs in place: each takes one cell or none. An ASCII character's
    // glyph is its code point.
    ConvertedText result{std::move(*codes), {}};
    ega::GlyphText& text = result.text;
    // The printable ASCII characters before the first other one are their own glyphs already.
    std::size_t length = 0;
    while (length < text.size() && isPrintableAscii(text[length])) ++length;
    const auto rest = text.begin() + static_cast<std::ptrdiff_t>(length);
    if (std::all_of(rest, text.end(), [](char32_t code) { return code < 0x80; })) {
        if (text.size() > maxLength) text.resize(maxLength);
        return result;
    }
    // A mark may compose with the letter before it, in the prefix too.
    if (!std::all_of(rest, text.end(), isComposedAlready)) {
        text = unicode::composed(text);
        length = 0;
    }
    length = std::min(length, maxLength);
    const auto& glyphs = latinGlyphs();
    for (std::size_t at = length; at < text.size() && length < maxLength; ++at) {
        const char32_t code = text[at];
        const std::optional<std::size_t> place = ega::latinPlace(code);
        const char32_t glyph = place ? glyphs[*place] : 0;
        if (glyph != 0 && (keepsCompanionLetters || ega::letterOf(glyph) == 0)) {
            text[length++] = glyph;
            continue;
        }
        const auto standIn = static_cast<uint8_t>(nearestCharacter(code));
        if (keepsCompanionLetters && !place && ega::hasCompanionLetter(code)) {
            text[length++] = ega::glyphUnit(standIn, code);
            continue;
        }
        // A mark that stayed apart from its letter is left out; the letter shows plain.
        if (unicode::isCombiningMark(code)) {
            addSubstitute(result.substitutes, code, "");
            continue;
        }
        text[length++] = ega::glyphUnit(standIn);
        addSubstitute(result.substitutes, code, std::string(1, static_cast<char>(standIn)));
    }
    text.resize(length);
    return result;
}

ega::GlyphText lineAsGlyphs(std::string_view line, std::size_t maxLength, std::string_view where) {
    std::optional<ConvertedText> converted = convertUtf8(line, true, maxLength);
    if (!converted) return ega::glyphTextOf(line.substr(0, maxLength));
    warnOfSubstitutes(where, converted->substitutes);
    return std::move(converted->text);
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
