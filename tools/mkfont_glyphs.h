// mkfont's glyphs: cells of 8 pixels a row, the BDF fonts they come from, and the chain of
// fonts a character is looked up in.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

constexpr int CellWidth = 8;
constexpr int MaxHeight = 32;

// One byte per pixel row, top row first, bit 7 the leftmost column.
using Glyph = std::array<uint8_t, MaxHeight>;

struct BdfGlyph {
    int width = 0, height = 0, xOffset = 0, yOffset = 0;
    std::vector<uint32_t> rows; // bit 31 is the leftmost pixel
};

struct BdfFont {
    std::string path;
    int ascent = 0;
    std::map<int, BdfGlyph> glyphs; // by code point
};

[[noreturn]] void fail(const std::string& message);

BdfFont readBdf(const std::string& path);

// Places a BDF glyph in the cell, its baseline `ascent` rows from the top.
Glyph placeGlyph(const BdfGlyph& g, int ascent, int height);

// The fonts in the order a character is looked for in them: the first is the main font,
// whose baseline every glyph is placed on; the later ones fill its gaps.
struct FontChain {
    std::vector<BdfFont> fonts;
    int height = 0;

    int ascent() const { return fonts.front().ascent; }
    bool mainHas(char32_t code) const { return fonts.front().glyphs.count(int(code)) != 0; }
    // The glyph of the first font that has the character.
    std::optional<Glyph> find(char32_t code) const;
    // The main font's glyph of the character.
    std::optional<Glyph> findInMain(char32_t code) const;
};

// The rows from `first` to the last that hold a set pixel; first > last for an empty glyph.
struct InkRows {
    int first, last;
};
InkRows inkRows(const Glyph& g, int height);
// The leftmost and rightmost set columns of rows `from` to `to`; left > right when empty.
struct InkColumns {
    int left, right;
};
InkColumns inkColumns(const Glyph& g, int from, int to);
