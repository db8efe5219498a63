#include "tools/mkfont_marks.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// ---- Code page 437's accented letters of an 8-row cell --------------------------------------

// The mark in the two top rows, above a small letter.
struct Accent {
    uint8_t top, second;
};
constexpr Accent Acute{0x0C, 0x18}, Grave{0x30, 0x18}, Circumflex{0x3C, 0x66},
    Diaeresis{0x66, 0x00}, Ring{0x18, 0x24}, Tilde{0x3A, 0x5C}, OneRowAcute{0x0C, 0x00};

struct Composed {
    int code;
    char base;
    Accent accent;
    bool hasCedilla = false;
};

const Composed composedLetters[] = {
    {0x80, 'C', {0, 0}, true}, {0x81, 'u', Diaeresis},    {0x82, 'e', Acute},
    {0x83, 'a', Circumflex},   {0x84, 'a', Diaeresis},    {0x85, 'a', Grave},
    {0x86, 'a', Ring},         {0x87, 'c', {0, 0}, true}, {0x88, 'e', Circumflex},
    {0x89, 'e', Diaeresis},    {0x8A, 'e', Grave},        {0x8B, 'i', Diaeresis},
    {0x8C, 'i', Circumflex},   {0x8D, 'i', Grave},        {0x8E, 'A', Diaeresis},
    {0x8F, 'A', Ring},         {0x90, 'E', OneRowAcute},  {0x93, 'o', Circumflex},
    {0x94, 'o', Diaeresis},    {0x95, 'o', Grave},        {0x96, 'u', Circumflex},
    {0x97, 'u', Grave},        {0x98, 'y', Diaeresis},    {0x99, 'O', Diaeresis},
    {0x9A, 'U', Diaeresis},    {0xA0, 'a', Acute},        {0xA1, 'i', Acute},
    {0xA2, 'o', Acute},        {0xA3, 'u', Acute},        {0xA4, 'n', Tilde},
    {0xA5, 'N', Tilde},
};

// Drops rows from a capital, the one most like a neighbour first, until `keep` remain.
std::vector<uint8_t> pressRows(std::vector<uint8_t> rows, size_t keep) {
    while (rows.size() > keep) {
        size_t best = 1;
        int bestDistance = 99;
        for (size_t r = 1; r < rows.size(); ++r) {
            const int distance = __builtin_popcount(unsigned(rows[r] ^ rows[r - 1]));
            const int centreBias = std::abs(int(r) * 2 - int(rows.size()));
            if (distance * 100 + centreBias <
                bestDistance * 100 + std::abs(int(best) * 2 - int(rows.size()))) {
                best = r;
                bestDistance = distance;
            }
        }
        rows.erase(rows.begin() + std::ptrdiff_t(best));
    }
    return rows;
}

// A capital of an 8-row cell pressed from its seven rows into rows 2 to 6, below a mark.
Glyph pressedCapital(const Glyph& plain) {
    const std::vector<uint8_t> pressed = pressRows({plain.begin(), plain.begin() + 7}, 5);
    Glyph g{};
    for (size_t r = 0; r < 5; ++r) g[r + 2] = pressed[r];
    return g;
}

// ---- Decomposition --------------------------------------------------------------------------

struct Letter {
    char32_t base;
    std::u32string marks; // in canonical order
};

std::u32string toUtf32(const icu::UnicodeString& text) {
    std::u32string codes;
    for (int32_t at = 0; at < text.length(); at += U16_LENGTH(text.char32At(at)))
        codes.push_back(char32_t(text.char32At(at)));
    return codes;
}

// The base letter and marks of a letter; none when it has no canonical decomposition.
std::optional<Letter> decomposed(char32_t code) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const std::u32string parts = toUtf32(nfd->normalize(icu::UnicodeString(UChar32(code)), status));
    if (U_FAILURE(status) || parts.size() < 2) return std::nullopt;
    return Letter{parts[0], parts.substr(1)};
}

// The one character that a base letter and marks compose to, if there is one.
std::optional<char32_t> precomposed(char32_t base, const std::u32string& marks) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    icu::UnicodeString text{UChar32(base)};
    for (const char32_t mark : marks) text.append(UChar32(mark));
    const std::u32string result = toUtf32(nfc->normalize(text, status));
    if (U_FAILURE(status) || result.size() != 1) return std::nullopt;
    return result[0];
}

enum class Side { above, below, horn, other };

Side sideOf(char32_t mark) {
    switch (u_getCombiningClass(UChar32(mark))) {
    case 230:
        return Side::above;
    case 202: // cedilla, ogonek
    case 220: // dot below, comma below
        return Side::below;
    case 216:
        return Side::horn;
    default:
        return Side::other;
    }
}

bool isCapital(char32_t code) {
    return u_isupper(UChar32(code));
}

constexpr char32_t AcuteMark = 0x0301, HookAboveMark = 0x0309, HornMark = 0x031B,
                   DotBelowMark = 0x0323;

// ---- Placing marks --------------------------------------------------------------------------

// The cell's geometry as marks need it: the rows that marks above take over a small letter
// and over a capital, the last row of a letter without a descender, and the width of a
// vertical stroke.
struct Cell {
    int height;
    InkRows smallZone, capitalZone;
    int baseline;
    int strokeWidth;
};

Glyph shifted(const Glyph& g, int dx) {
    Glyph out{};
    for (size_t r = 0; r < out.size(); ++r) out[r] = uint8_t(dx >= 0 ? g[r] >> dx : g[r] << -dx);
    return out;
}

Glyph onlyRows(const Glyph& g, int from, int to) {
    Glyph out{};
    for (int r = std::max(from, 0); r <= to && r < MaxHeight; ++r) out[size_t(r)] = g[size_t(r)];
    return out;
}

Glyph withoutRows(Glyph g, int from, int to) {
    for (int r = std::max(from, 0); r <= to && r < MaxHeight; ++r) g[size_t(r)] = 0;
    return g;
}

Glyph movedDown(const Glyph& g, int rows) {
    Glyph out{};
    for (int r = 0; r < MaxHeight; ++r) {
        const int to = r + rows;
        if (to >= 0 && to < MaxHeight) out[size_t(to)] = g[size_t(r)];
    }
    return out;
}

bool overlaps(const Glyph& a, const Glyph& b) {
    for (size_t r = 0; r < a.size(); ++r)
        if (a[r] & b[r]) return true;
    return false;
}

Glyph merged(Glyph a, const Glyph& b) {
    for (size_t r = 0; r < a.size(); ++r) a[r] |= b[r];
    return a;
}

// Twice the centre of the columns that rows `from` to `to` use.
int doubledCentre(const Glyph& g, int from, int to) {
    const InkColumns columns = inkColumns(g, from, to);
    return columns.left + columns.right;
}

// A mark in its own rows and columns, and the doubled centre of the letter it was drawn over.
struct Mark {
    Glyph pixels;
    int letterCentre;
};

int pixelCount(const Glyph& g) {
    int count = 0;
    for (const uint8_t row : g) count += __builtin_popcount(row);
    return count;
}

// A second mark beside the one in the rows it takes (an acute to the right of a circumflex):
// the first moved left and the second right, by as little as leaves a column between them
// inside the cell; failing that, the second right of the first, cut at the cell's edge.
Glyph withMarkBeside(const Glyph& letter, const Glyph& mark, const InkRows& rows) {
    const Glyph first = onlyRows(letter, rows.first, rows.last);
    const Glyph rest = withoutRows(letter, rows.first, rows.last);
    for (int cost = 0; cost < CellWidth; ++cost)
        for (int left = 0; left <= std::min(cost, 2); ++left) {
            const Glyph movedFirst = shifted(first, -left);
            const Glyph movedMark = shifted(mark, cost - left);
            if (pixelCount(movedFirst) != pixelCount(first) ||
                pixelCount(movedMark) != pixelCount(mark))
                continue;
            const int firstRight = inkColumns(movedFirst, rows.first, rows.last).right;
            if (firstRight + 1 < inkColumns(movedMark, rows.first, rows.last).left)
                return merged(merged(rest, movedFirst), movedMark);
        }
    const InkColumns inWay = inkColumns(letter, rows.first, rows.last);
    const InkColumns own = inkColumns(mark, rows.first, rows.last);
    return merged(letter, shifted(mark, inWay.right + 1 - own.left));
}

// The fewest rows a capital is pressed into to make room for a second mark above it.
constexpr int MinPressedRows = 7;

// A mark above put on a letter: centred over the letter's body below the mark rows; over a
// mark already there (â for ấ) or an ascender, it goes higher where the rows allow, else to
// the right of what is in its way.
Glyph withMarkAbove(const Glyph& letter, const Mark& mark, const InkRows& zone, const Cell& cell) {
    const int dx = (doubledCentre(letter, zone.last + 1, cell.height - 1) - mark.letterCentre) / 2;
    const Glyph pixels = shifted(mark.pixels, dx);
    if (!overlaps(letter, pixels) && inkRows(onlyRows(letter, 0, zone.last), cell.height).last < 0)
        return merged(letter, pixels);
    const InkRows markRows = inkRows(pixels, cell.height);
    const int firstInk = inkRows(letter, cell.height).first;
    const int markHeight = markRows.last - markRows.first + 1;
    if (firstInk - markHeight >= 0) {
        const int gap = firstInk - markHeight - 1 >= 0 ? 1 : 0;
        return merged(letter, movedDown(pixels, firstInk - gap - 1 - markRows.last));
    }
    const Glyph beside = withMarkBeside(letter, pixels, markRows);
    if (pixelCount(beside) == pixelCount(letter) + pixelCount(pixels)) return beside;
    // A tall letter gives the rows for the mark: its body is pressed, the marks stacked.
    const int bodyTop = zone.last + 1;
    const int bodyRows = cell.baseline - bodyTop + 1;
    if (bodyRows - markHeight < MinPressedRows) return beside;
    const std::vector<uint8_t> body =
        pressRows({letter.begin() + bodyTop, letter.begin() + cell.baseline + 1},
                  size_t(bodyRows - markHeight));
    Glyph stacked = movedDown(onlyRows(letter, 0, zone.last), markHeight);
    for (size_t r = 0; r < body.size(); ++r) stacked[size_t(bodyTop + markHeight) + r] = body[r];
    stacked = merged(stacked, onlyRows(letter, cell.baseline + 1, cell.height - 1));
    return merged(stacked,
                  movedDown(pixels, inkRows(stacked, cell.height).first - 1 - markRows.last));
}

// A mark below put under a letter, centred on it.
Glyph withMarkBelow(const Glyph& letter, const Mark& mark, const Cell& cell) {
    const int dx = (doubledCentre(letter, 0, cell.baseline) - mark.letterCentre) / 2;
    return merged(letter, shifted(mark.pixels, dx));
}

// A horn: a stroke beside the top right of the letter's body, one row above it where that
// row is free there; a letter as wide as the cell has it over its right edge instead.
Glyph withHorn(const Glyph& letter, const InkRows& zone, const Cell& cell) {
    const int top = inkRows(withoutRows(letter, 0, zone.last), cell.height).first;
    const int right = inkColumns(letter, top, top + 1).right;
    const bool fitsBeside = right + 1 < CellWidth;
    const int left = fitsBeside ? right + 1 : right - cell.strokeWidth + 1;
    uint8_t stroke = 0;
    for (int x = left; x < left + cell.strokeWidth && x < CellWidth; ++x)
        stroke |= uint8_t(0x80 >> x);
    for (int first = std::max(fitsBeside ? top - 1 : top - 2, 0); first <= top; ++first) {
        Glyph placed{};
        placed[size_t(first)] = placed[size_t(first + 1)] = stroke;
        if (!overlaps(letter, placed)) return merged(letter, placed);
    }
    return letter;
}

// ---- Marks as the fonts draw them -----------------------------------------------------------

// Letters that show a mark best, in the order they are tried.
constexpr char32_t SmallDonors[] = {'a', 'e', 'o', 'u', 'n', 'c', 's', 'z', 'y', 'r', 'g'};
constexpr char32_t CapitalDonors[] = {'A', 'E', 'O', 'U', 'N', 'C', 'S', 'Z', 'Y', 'R', 'G'};

// The rows that marks above take in the fonts: those in which a with grave, acute,
// circumflex, tilde and diaeresis differ from each other.
InkRows markRows(const FontChain& chain, bool capital) {
    const char32_t family[] = {0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4};
    std::vector<Glyph> glyphs;
    for (const char32_t code : family)
        if (const auto g = chain.find(capital ? u_toupper(UChar32(code)) : code))
            glyphs.push_back(*g);
    InkRows rows{chain.height, -1};
    for (const Glyph& g : glyphs)
        for (int r = 0; r < chain.height; ++r)
            if (g[size_t(r)] != glyphs.front()[size_t(r)]) {
                rows.first = std::min(rows.first, r);
                rows.last = std::max(rows.last, r);
            }
    return rows;
}

Cell cellOf(const FontChain& chain) {
    Cell cell{chain.height, markRows(chain, false), markRows(chain, true), chain.height - 1, 1};
    if (const auto x = chain.find('x')) cell.baseline = inkRows(*x, chain.height).last;
    if (const auto l = chain.find('l')) {
        const uint8_t middle = (*l)[size_t(cell.baseline - 1)];
        cell.strokeWidth = std::max(1, __builtin_popcount(middle) / 2);
    }
    return cell;
}

// The mark as a font draws it on the first donor letter it has with that mark alone: its
// rows above the letter, or below the baseline.
std::optional<Mark> fontMark(const FontChain& chain, const Cell& cell, char32_t mark,
                             bool capital) {
    const InkRows& zone = capital ? cell.capitalZone : cell.smallZone;
    for (const char32_t base : capital ? CapitalDonors : SmallDonors) {
        const auto code = precomposed(base, {mark});
        if (!code) continue;
        const auto g = chain.find(*code);
        if (!g) continue;
        Mark found;
        if (sideOf(mark) == Side::above) {
            found = {onlyRows(*g, 0, zone.last), doubledCentre(*g, zone.last + 1, cell.height - 1)};
        } else {
            found = {onlyRows(*g, cell.baseline + 1, cell.height - 1),
                     doubledCentre(*g, 0, cell.baseline)};
        }
        if (inkRows(found.pixels, cell.height).last >= 0) return found;
    }
    // A dot below, which the fonts draw on no letter of their own, is a square as wide as a
    // stroke, under the baseline with a row between where the cell has room for one.
    if (mark == DotBelowMark) {
        const int size = cell.strokeWidth;
        const int free = cell.height - 1 - cell.baseline;
        if (size > free) return std::nullopt;
        const int top = cell.baseline + 1 + (free > size ? 1 : 0);
        Glyph dot{};
        for (int r = top; r < top + size; ++r) dot[size_t(r)] = uint8_t(0xFF00 >> size);
        return Mark{dot, size - 1};
    }
    // A hook above, which the fonts draw on no letter of their own, is drawn in the place of
    // their acute: a bar across its top row and a stroke down its right edge.
    if (mark == HookAboveMark) {
        if (const auto acute = fontMark(chain, cell, AcuteMark, capital)) {
            const InkRows rows = inkRows(acute->pixels, cell.height);
            const InkColumns columns = inkColumns(acute->pixels, rows.first, rows.last);
            Glyph hook{};
            for (int x = columns.left; x <= columns.right; ++x)
                hook[size_t(rows.first)] |= uint8_t(0x80 >> x);
            for (int r = rows.first + 1; r <= rows.last; ++r)
                for (int x = columns.right - cell.strokeWidth + 1; x <= columns.right; ++x)
                    hook[size_t(r)] |= uint8_t(0x80 >> x);
            return Mark{hook, acute->letterCentre};
        }
    }
    return std::nullopt;
}

// The letter without marks as the fonts draw it under a mark above: one of that base with a
// single mark above, the mark's rows cleared (a capital is pressed below them, an i loses its
// dot); else the plain letter.
std::optional<Glyph> bodyUnderMark(const FontChain& chain, const Cell& cell, char32_t base) {
    const InkRows& zone = isCapital(base) ? cell.capitalZone : cell.smallZone;
    for (const char32_t mark : {0x0301, 0x0300, 0x0302, 0x0308, 0x0303, 0x030C, 0x0306, 0x0304})
        if (const auto code = precomposed(base, {mark}))
            if (const auto g = chain.find(*code)) return withoutRows(*g, 0, zone.last);
    return chain.find(base);
}

} // namespace

bool composedCp437Letter(int code, const FontChain& chain, Glyph& g) {
    if (chain.height != 8) return false; // the marks are drawn for an 8-row cell
    for (const Composed& c : composedLetters) {
        if (c.code != code) continue;
        const auto plain = chain.findInMain(char32_t(c.base));
        if (!plain) return false;
        g = *plain;
        if (c.base == 'i') g[0] = g[1] = 0; // dotless
        const bool isCapitalBase = c.base >= 'A' && c.base <= 'Z';
        if (isCapitalBase && c.accent.top) g = pressedCapital(g);
        g[0] |= c.accent.top;
        g[1] |= c.accent.second;
        if (c.hasCedilla) {
            g[size_t(chain.height - 1)] |= 0x18;
        }
        return true;
    }
    return false;
}

namespace {

// ---- Marks drawn for an 8-row cell ----------------------------------------------------------

struct DrawnMark {
    char32_t mark;
    uint8_t top, second; // rows 0 and 1 above a letter; for a mark below, `top` is row 7
};

constexpr DrawnMark DrawnAbove[] = {
    {0x0300, 0x30, 0x18}, {0x0301, 0x0C, 0x18}, {0x0302, 0x3C, 0x66}, {0x0303, 0x3A, 0x5C},
    {0x0304, 0x7E, 0x00}, {0x0306, 0x42, 0x3C}, {0x0307, 0x18, 0x00}, {0x0308, 0x66, 0x00},
    {0x0309, 0x3C, 0x0C}, {0x030A, 0x18, 0x24}, {0x030B, 0x36, 0x6C}, {0x030C, 0x66, 0x3C},
};
// The first of two marks above, narrow enough for the second to stand beside it.
constexpr DrawnMark DrawnNarrow[] = {
    {0x0302, 0x30, 0x48}, {0x0306, 0x48, 0x30}, {0x0308, 0x50, 0x00}};
constexpr DrawnMark DrawnBelow[] = {
    {0x0323, 0x18, 0}, {0x0326, 0x30, 0}, {0x0327, 0x18, 0}, {0x0328, 0x06, 0}};

std::optional<DrawnMark> drawnMark(const DrawnMark* first, const DrawnMark* last, char32_t mark) {
    const auto found =
        std::find_if(first, last, [&](const DrawnMark& m) { return m.mark == mark; });
    if (found == last) return std::nullopt;
    return *found;
}

bool hasAscender(char32_t base) {
    return std::u32string_view(U"bdfhklt").find(base) != std::u32string_view::npos;
}

bool hasDescender(char32_t base) {
    return std::u32string_view(U"gjpqy").find(base) != std::u32string_view::npos;
}

} // namespace

// Letters with a stroke, which have no decomposition: the main font's letter with the
// stroke's pixels added, row by row.
struct StrokedLetter {
    char32_t letter;
    char base;
    std::array<uint8_t, 8> stroke;
};

constexpr StrokedLetter StrokedLetters[] = {
    {0x0141, 'L', {0, 0, 0x18, 0x30, 0xC0, 0, 0, 0}},             // Ł
    {0x0142, 'l', {0, 0, 0x06, 0x0C, 0x30, 0, 0, 0}},             // ł
    {0x0110, 'D', {0, 0, 0, 0xF0, 0, 0, 0, 0}},                   // Đ
    {0x0111, 'd', {0, 0x0F, 0, 0, 0, 0, 0, 0}},                   // đ
    {0x00D8, 'O', {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0}}, // Ø
    {0x00F8, 'o', {0, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40}}, // ø
};

std::optional<Glyph> strokedLetter(char32_t code, const FontChain& chain) {
    for (const StrokedLetter& s : StrokedLetters) {
        if (s.letter != code) continue;
        auto g = chain.findInMain(char32_t(s.base));
        if (!g) return std::nullopt;
        for (size_t r = 0; r < s.stroke.size(); ++r) (*g)[r] |= s.stroke[r];
        return g;
    }
    return std::nullopt;
}

std::optional<Glyph> drawnLetter(char32_t code, const FontChain& chain) {
    if (chain.height != 8) return std::nullopt;
    if (const auto stroked = strokedLetter(code, chain)) return stroked;
    const auto letter = decomposed(code);
    if (!letter || letter->base >= 0x80) return std::nullopt;
    const char32_t base = letter->base;
    auto g = chain.findInMain(base);
    if (!g) return std::nullopt;
    const bool capital = isCapital(base);
    std::u32string above;
    for (const char32_t mark : letter->marks) {
        const Side side = sideOf(mark);
        if (side == Side::other || (side == Side::above && !capital && hasAscender(base)) ||
            (side == Side::below && hasDescender(base)))
            return std::nullopt;
        if (side == Side::above) above.push_back(mark);
    }
    if (above.size() > 2) return std::nullopt;
    const Cell cell{8, {0, 1}, {0, 1}, 6, 2};
    const bool hasHorn = letter->marks.find(HornMark) != std::u32string::npos;
    // A capital makes room above it for a mark, or for a horn beside its top.
    if (capital && (hasHorn || !above.empty())) g = pressedCapital(*g);
    if (!above.empty()) {
        if (base == 'i' || base == 'j') (*g)[0] = (*g)[1] = 0; // dotless
        const auto first = above.size() == 2
                               ? drawnMark(std::begin(DrawnNarrow), std::end(DrawnNarrow), above[0])
                               : drawnMark(std::begin(DrawnAbove), std::end(DrawnAbove), above[0]);
        if (!first) return std::nullopt;
        (*g)[0] |= first->top;
        (*g)[1] |= first->second;
        if (above.size() == 2) {
            const auto second = drawnMark(std::begin(DrawnAbove), std::end(DrawnAbove), above[1]);
            if (!second) return std::nullopt;
            Glyph pixels{};
            pixels[0] = second->top;
            pixels[1] = second->second;
            g = withMarkBeside(*g, pixels, {0, 1});
        }
    }
    for (const char32_t mark : letter->marks) {
        if (sideOf(mark) == Side::horn) g = withHorn(*g, cell.capitalZone, cell);
        if (sideOf(mark) != Side::below) continue;
        const auto below = drawnMark(std::begin(DrawnBelow), std::end(DrawnBelow), mark);
        if (!below) return std::nullopt;
        (*g)[7] |= below->top;
    }
    return g;
}

std::optional<Glyph> composedLetter(char32_t code, const FontChain& chain) {
    const auto letter = decomposed(code);
    if (!letter) return std::nullopt;
    const Cell cell = cellOf(chain);
    const bool capital = isCapital(letter->base);
    const InkRows& zone = capital ? cell.capitalZone : cell.smallZone;
    if (zone.last < 0) return std::nullopt;
    // Start from the letter with the most of its marks, the inner ones first, that the fonts
    // have in one glyph; keep the others to add.
    const std::u32string& marks = letter->marks;
    std::optional<Glyph> g;
    std::u32string toAdd;
    for (std::size_t kept = marks.size(); kept-- > 0 && !g;) {
        for (std::size_t skip = marks.size(); skip-- > 0 && !g;) {
            std::u32string some = marks;
            some.erase(skip, marks.size() - kept);
            if (some.size() != kept) continue;
            const auto start = precomposed(letter->base, some);
            if (!start) continue;
            g = chain.find(*start);
            toAdd = marks.substr(skip, marks.size() - kept);
        }
    }
    if (!g) {
        const bool hasAbove = std::any_of(marks.begin(), marks.end(),
                                          [](char32_t m) { return sideOf(m) == Side::above; });
        g = hasAbove ? bodyUnderMark(chain, cell, letter->base) : chain.find(letter->base);
        toAdd = marks;
    }
    if (!g) return std::nullopt;
    for (const char32_t mark : toAdd) {
        const Side side = sideOf(mark);
        if (side == Side::horn) {
            g = withHorn(*g, zone, cell);
            continue;
        }
        if (side == Side::other) return std::nullopt;
        const auto pixels = fontMark(chain, cell, mark, capital && side == Side::above);
        if (!pixels) return std::nullopt;
        g = side == Side::above ? withMarkAbove(*g, *pixels, zone, cell)
                                : withMarkBelow(*g, *pixels, cell);
    }
    return g;
}
