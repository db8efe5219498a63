// mkfont: turns BDF bitmap fonts into a .fon glyph table in code page 437 order, and its
// companion table of the letters beyond code page 437.
//
// A .fon table is 256 glyphs of `height` bytes each, one byte per pixel row, top row
// first, bit 7 the leftmost of 8 columns. Each code is looked up in the given fonts in
// order (the first is the main font, later ones fill its gaps); the box-drawing, shade
// and block glyphs, and a few plain symbols no font supplies, are drawn as geometry for
// any cell height. Baselines are aligned on the main font; glyphs keep their own x
// offset, so a narrow font stays in the left columns.
//
//   mkfont --height H [--boxes] [--glyphs OUT.glyphs] [--sheet FILE.pgm] -o OUT.fon
//          MAIN.bdf [MORE.bdf...]
//
// --boxes draws 0xB0-0xDF as geometry even where a font has them (for fonts narrower
// than the cell, whose lines would not join the next cell). For an 8-row cell, accented
// letters missing from the main font are composed from its plain letters. --glyphs writes
// the companion table: the Latin letters of European, Vietnamese and Latin-American names
// that code page 437 lacks, from the same fonts, or composed from a base letter and its
// marks where they lack one. --sheet writes all 256 glyphs as a 16 x 16 grid, and the
// companion's below them (PGM, scaled up), to look at.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "base/numbers.h"
#include "tools/mkfont_glyphs.h"
#include "tools/mkfont_marks.h"

namespace {

// Unicode code point of each code page 437 character; 0 is left blank.
constexpr std::array<uint16_t, 256> cp437 = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Box drawing on a 5 x 5 grid of bands: band 0 is the margin before the lines, 1 and 3
// carry double lines, 2 carries the single line, 4 is the margin after them.
enum Arm { Up, Down, Left, Right };
using Arms = std::array<int, 4>; // 0 none, 1 single, 2 double

struct Bands {
    std::array<int, 5> first, last;
};

Bands bandsFor(int size) {
    const int centre = (size - 1) / 2;
    return {{0, centre - 1, centre, centre + 1, centre + 2},
            {centre - 2, centre - 1, centre, centre + 1, size - 1}};
}

void setPixel(Glyph& g, int x, int y) {
    g[size_t(y)] |= uint8_t(0x80 >> x);
}

// Where a line of `arm` at side position `side` stops, in band units along the arm.
int lineEnd(const Arms& arms, Arm arm, int side) {
    const bool vertical = arm == Up || arm == Down;
    const Arm low = vertical ? Left : Up, high = vertical ? Right : Down;
    const int near = (arm == Up || arm == Left) ? 1 : 3, far = 4 - near;
    const int opposite = arms[size_t(arm == Up     ? Down
                                     : arm == Down ? Up
                                     : arm == Left ? Right
                                                   : Left)];
    if (arms[size_t(arm)] == 2) {
        const Arm own = side == 1 ? low : high, other = side == 1 ? high : low;
        if (arms[size_t(own)]) return arms[size_t(own)] == 1 ? 2 : near;
        if (arms[size_t(other)]) return arms[size_t(other)] == 1 ? 2 : far;
        return 2;
    }
    const int perpendicular = std::max(arms[size_t(low)], arms[size_t(high)]);
    if (perpendicular != 2 || opposite) return 2;
    return arms[size_t(low)] && arms[size_t(high)] ? near : far;
}

Glyph boxGlyph(const Arms& arms, int height) {
    Glyph g{};
    const Bands columns = bandsFor(CellWidth), rows = bandsFor(height);
    for (int a = Up; a <= Right; ++a) {
        const Arm arm = Arm(a);
        if (!arms[size_t(a)]) continue;
        const bool vertical = arm == Up || arm == Down;
        const int outer = (arm == Up || arm == Left) ? 0 : 4;
        for (int side : arms[size_t(a)] == 1 ? std::vector<int>{2} : std::vector<int>{1, 3}) {
            const int end = lineEnd(arms, arm, side);
            const Bands& along = vertical ? rows : columns;
            const Bands& across = vertical ? columns : rows;
            const int from = along.first[size_t(std::min(outer, end))];
            const int to = along.last[size_t(std::max(outer, end))];
            for (int p = from; p <= to; ++p)
                for (int q = across.first[size_t(side)]; q <= across.last[size_t(side)]; ++q)
                    vertical ? setPixel(g, q, p) : setPixel(g, p, q);
        }
    }
    return g;
}

Arms boxArms(int code) {
    // Up, down, left, right for 0xB3..0xDA.
    static const Arms table[] = {
        {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 2, 0}, {2, 2, 1, 0}, {0, 2, 1, 0}, {0, 1, 2, 0},
        {2, 2, 2, 0}, {2, 2, 0, 0}, {0, 2, 2, 0}, {2, 0, 2, 0}, {2, 0, 1, 0}, {1, 0, 2, 0},
        {0, 1, 1, 0}, {1, 0, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 0, 1}, {0, 0, 1, 1},
        {1, 1, 1, 1}, {1, 1, 0, 2}, {2, 2, 0, 1}, {2, 0, 0, 2}, {0, 2, 0, 2}, {2, 0, 2, 2},
        {0, 2, 2, 2}, {2, 2, 0, 2}, {0, 0, 2, 2}, {2, 2, 2, 2}, {1, 0, 2, 2}, {2, 0, 1, 1},
        {0, 1, 2, 2}, {0, 2, 1, 1}, {2, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 2}, {0, 2, 0, 1},
        {2, 2, 1, 1}, {1, 1, 2, 2}, {1, 0, 1, 0}, {0, 1, 0, 1},
    };
    return table[code - 0xB3];
}

Glyph fillRows(int from, int to, uint8_t bits) {
    Glyph g{};
    for (int r = from; r <= to; ++r) g[size_t(r)] = bits;
    return g;
}

// The glyphs made of plain geometry: shades, box drawing, blocks and a few squares.
bool geometryGlyph(int code, int height, Glyph& g) {
    const int half = height / 2;
    g = Glyph{};
    switch (code) {
    case 0xB0:
    case 0xB1:
    case 0xB2: {
        static const uint8_t shades[3][2] = {{0x22, 0x88}, {0x55, 0xAA}, {0xDD, 0x77}};
        for (int r = 0; r < height; ++r) g[size_t(r)] = shades[code - 0xB0][r % 2];
        return true;
    }
    case 0xDB:
        g = fillRows(0, height - 1, 0xFF);
        return true;
    case 0xDC:
        g = fillRows(half, height - 1, 0xFF);
        return true;
    case 0xDD:
        g = fillRows(0, height - 1, 0xF0);
        return true;
    case 0xDE:
        g = fillRows(0, height - 1, 0x0F);
        return true;
    case 0xDF:
        g = fillRows(0, half - 1, 0xFF);
        return true;
    case 0xFE:
        g = fillRows(half - 2, half + 1, 0x3C);
        return true; // small square
    case 0x16:
        g = fillRows(height - 1 - height / 4, height - 2, 0xFE);
        return true;
    case 0x08: // inverse bullet
        g = fillRows(0, height - 1, 0xFF);
        g[size_t(half - 1)] = g[size_t(half)] = 0xE7;
        return true;
    default:
        if (code >= 0xB3 && code <= 0xDA) {
            g = boxGlyph(boxArms(code), height);
            return true;
        }
        return false;
    }
}

bool isBoxOrBlock(int code) {
    return code >= 0xB0 && code <= 0xDF;
}

// The letters beyond code page 437 of the companion table: Latin-1 Supplement and Latin
// Extended-A whole, and the letters of the later Latin blocks that European, Vietnamese and
// Latin-American place names use.
struct CodeRange {
    char32_t first, last;
};
constexpr CodeRange CompanionRanges[] = {
    {0x00A1, 0x00FF}, // Latin-1 Supplement, less what code page 437 has
    {0x0100, 0x017F}, // Latin Extended-A
    {0x018F, 0x018F}, // Ə (Azerbaijani)
    {0x01A0, 0x01A1}, // Ơ ơ (Vietnamese)
    {0x01AF, 0x01B0}, // Ư ư
    {0x01CD, 0x01DC}, // Ǎ ǎ ... ǜ (vowels with caron; ü with a second mark)
    {0x01E6, 0x01E9}, // Ǧ ǧ Ǩ ǩ (Skolt Sami)
    {0x0218, 0x021B}, // Ș ș Ț ț (Romanian)
    {0x0259, 0x0259}, // ə
    {0x1E80, 0x1E85}, // Ẁ ẁ Ẃ ẃ Ẅ ẅ (Welsh)
    {0x1EA0, 0x1EF9}, // Ạ ạ ... ỹ (Vietnamese)
};

std::vector<char32_t> companionLetters() {
    std::vector<char32_t> letters;
    for (const CodeRange& range : CompanionRanges)
        for (char32_t code = range.first; code <= range.last; ++code)
            if (std::find(cp437.begin(), cp437.end(), code) == cp437.end()) letters.push_back(code);
    return letters;
}

struct CompanionGlyph {
    char32_t code;
    Glyph glyph;
};

// Each letter from the main font; for an 8-row cell, composed of the main font's letter and
// drawn marks; from a later font; else composed of the fonts' letters and marks.
std::vector<CompanionGlyph> companionTable(const FontChain& chain) {
    std::vector<CompanionGlyph> table;
    for (const char32_t code : companionLetters()) {
        std::optional<Glyph> g = chain.findInMain(code);
        if (!g) g = drawnLetter(code, chain);
        if (!g) g = chain.find(code);
        if (!g) g = composedLetter(code, chain);
        if (g)
            table.push_back({code, *g});
        else
            std::fprintf(stderr, "mkfont: no glyph for U+%04X, left out\n", unsigned(code));
    }
    return table;
}

std::string utf8(char32_t code) {
    std::string text;
    if (code < 0x80) {
        text += char(code);
    } else if (code < 0x800) {
        text += char(0xC0 | (code >> 6));
        text += char(0x80 | (code & 0x3F));
    } else {
        text += char(0xE0 | (code >> 12));
        text += char(0x80 | ((code >> 6) & 0x3F));
        text += char(0x80 | (code & 0x3F));
    }
    return text;
}

void writeCompanion(const std::string& path, const std::vector<CompanionGlyph>& table, int height) {
    std::ofstream out(path);
    out << "# Letters beyond code page 437 for a cell of 8 x " << height
        << " pixels, the companion of the\n"
           "# .fon table of that height (see quivenal.dat(5)). A glyph is a line \"U+\" and "
           "its code\n"
           "# point in hexadecimal, then the letter itself, then one line for each row of the "
           "cell,\n"
           "# top first, of 8 characters: \"#\" a set pixel, \".\" a clear one. Letters may "
           "be added\n"
           "# in any order.\n"
        << "height " << height << "\n";
    char code[16];
    for (const CompanionGlyph& c : table) {
        std::snprintf(code, sizeof code, "U+%04X", unsigned(c.code));
        out << "\n" << code << " " << utf8(c.code) << "\n";
        for (int r = 0; r < height; ++r) {
            for (int x = 0; x < CellWidth; ++x)
                out << (c.glyph[size_t(r)] & (0x80 >> x) ? '#' : '.');
            out << "\n";
        }
    }
    if (!out) fail("cannot write " + path);
}

// All glyphs, 16 to a row, each cell in a one-pixel grey frame, scaled up 4 times.
void writeSheet(const std::string& path, const std::vector<Glyph>& glyphs, int height) {
    constexpr int Scale = 4;
    const int cellW = CellWidth + 1, cellH = height + 1;
    const int rows = int(glyphs.size() + 15) / 16;
    const int w = 16 * cellW + 1, h = rows * cellH + 1;
    std::vector<uint8_t> pixels(size_t(w * h), 160);
    for (size_t c = 0; c < glyphs.size(); ++c)
        for (int r = 0; r < height; ++r)
            for (int x = 0; x < CellWidth; ++x) {
                const bool on = glyphs[c][size_t(r)] & (0x80 >> x);
                const int px = 1 + int(c % 16) * cellW + x, py = 1 + int(c / 16) * cellH + r;
                pixels[size_t(py * w + px)] = on ? 0 : 255;
            }
    std::ofstream out(path, std::ios::binary);
    out << "P5\n" << w * Scale << " " << h * Scale << "\n255\n";
    for (int y = 0; y < h * Scale; ++y)
        for (int x = 0; x < w * Scale; ++x)
            out.put(char(pixels[size_t((y / Scale) * w + x / Scale)]));
}

std::vector<Glyph> cp437Table(const FontChain& chain, bool drawBoxes) {
    std::vector<Glyph> table(256);
    for (int code = 0; code < 256; ++code) {
        Glyph& g = table[size_t(code)];
        bool found = cp437[size_t(code)] == 0;
        if (drawBoxes && isBoxOrBlock(code)) found = geometryGlyph(code, chain.height, g);
        if (!found && !chain.mainHas(cp437[size_t(code)]))
            found = composedCp437Letter(code, chain, g);
        if (!found)
            if (const auto fromFont = chain.find(cp437[size_t(code)])) {
                g = *fromFont;
                found = true;
            }
        if (!found) found = geometryGlyph(code, chain.height, g);
        if (!found)
            std::fprintf(stderr, "mkfont: no glyph for 0x%02X (U+%04X), left blank\n", code,
                         cp437[size_t(code)]);
    }
    return table;
}

void usage() {
    std::cerr << "usage: mkfont --height H [--boxes] [--glyphs OUT.glyphs] [--sheet FILE.pgm] "
                 "-o OUT.fon MAIN.bdf [MORE.bdf...]\n";
    std::exit(2);
}

} // namespace

int main(int argc, char** argv) {
    FontChain chain;
    bool drawBoxes = false;
    std::string outPath, companionPath, sheetPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--height" && i + 1 < argc)
            chain.height = wholeNumberIn(argv[++i], 1, MaxHeight).value_or(0);
        else if (arg == "--boxes")
            drawBoxes = true;
        else if (arg == "--glyphs" && i + 1 < argc)
            companionPath = argv[++i];
        else if (arg == "--sheet" && i + 1 < argc)
            sheetPath = argv[++i];
        else if (arg == "-o" && i + 1 < argc)
            outPath = argv[++i];
        else if (arg == "--help" || arg == "-h")
            usage();
        else
            chain.fonts.push_back(readBdf(arg));
    }
    const int height = chain.height;
    if (height < 1 || height > MaxHeight || outPath.empty() || chain.fonts.empty()) usage();

    std::vector<Glyph> glyphs = cp437Table(chain, drawBoxes);
    std::vector<uint8_t> table;
    for (const Glyph& g : glyphs) table.insert(table.end(), g.begin(), g.begin() + height);
    std::ofstream out(outPath, std::ios::binary);
    out.write(reinterpret_cast<const char*>(table.data()), std::streamsize(table.size()));
    if (!out) fail("cannot write " + outPath);
    if (!companionPath.empty()) {
        const std::vector<CompanionGlyph> companion = companionTable(chain);
        writeCompanion(companionPath, companion, height);
        for (const CompanionGlyph& c : companion) glyphs.push_back(c.glyph);
    }
    if (!sheetPath.empty()) writeSheet(sheetPath, glyphs, height);
    return 0;
}
