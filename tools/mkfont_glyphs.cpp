/*
 * Reads BDF fonts into maps of glyphs and turns a looked-up glyph into a cell of one byte per row.
 * Parsing keeps each bitmap row left-aligned in 32 bits, so placing a glyph is a shift by its x
 * offset and a cut to the top byte. Glyphs are placed at lookup, not at load, because the baseline
 * comes from the chain's first font; findInMain therefore needs a chain that is not empty.
 */
#include "tools/mkfont_glyphs.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

void fail(const std::string& message) {
    std::cerr << "mkfont: " << message << "\n";
    std::exit(1);
}

BdfFont readBdf(const std::string& path) {
    std::ifstream in(path);
    if (!in) fail("cannot open " + path);
    BdfFont font;
    font.path = path;
    std::string line;
    int encoding = -1;
    BdfGlyph glyph;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "FONT_ASCENT") {
            words >> font.ascent;
        } else if (keyword == "ENCODING") {
            words >> encoding;
            // A fresh glyph here keeps the previous character's rows from piling up in this one.
            glyph = BdfGlyph{};
        } else if (keyword == "BBX") {
            words >> glyph.width >> glyph.height >> glyph.xOffset >> glyph.yOffset;
        } else if (keyword == "BITMAP") {
            const int bytesPerRow = (glyph.width + 7) / 8;
            if (bytesPerRow > 4) fail(path + ": glyph wider than 32 pixels");
            for (int r = 0; r < glyph.height && std::getline(in, line); ++r) {
                const uint32_t bits = uint32_t(std::stoul(line, nullptr, 16));
                // Moves the leftmost pixel to bit 31 whatever the width: a one-byte row 18 becomes
                // 0x18000000.
                glyph.rows.push_back(bits << (32 - 8 * bytesPerRow));
            }
        } else if (keyword == "ENDCHAR") {
            // Characters with a negative encoding have no code point to be found by and are
            // dropped.
            if (encoding >= 0) font.glyphs[encoding] = glyph;
            encoding = -1;
        }
    }
    if (font.glyphs.empty()) fail(path + ": no glyphs");
    return font;
}

Glyph placeGlyph(const BdfGlyph& g, int ascent, int height) {
    Glyph out{};
    // With ascent 12, height 9 and yOffset -2, the top row is 12 - 7 = 5.
    const int top = ascent - (g.yOffset + g.height);
    for (int r = 0; r < g.height; ++r) {
        const int row = top + r;
        if (row < 0 || row >= height) continue;
        uint32_t bits = g.rows[size_t(r)];
        bits = g.xOffset >= 0 ? bits >> g.xOffset : bits << -g.xOffset;
        // Pixels beyond the eighth column are cut off.
        out[size_t(row)] = uint8_t(bits >> 24);
    }
    return out;
}

std::optional<Glyph> FontChain::find(char32_t code) const {
    for (const BdfFont& font : fonts) {
        const auto it = font.glyphs.find(int(code));
        if (it != font.glyphs.end()) return placeGlyph(it->second, ascent(), height);
    }
    return std::nullopt;
}

std::optional<Glyph> FontChain::findInMain(char32_t code) const {
    const auto it = fonts.front().glyphs.find(int(code));
    if (it == fonts.front().glyphs.end()) return std::nullopt;
    return placeGlyph(it->second, ascent(), height);
}

InkRows inkRows(const Glyph& g, int height) {
    InkRows rows{height, -1};
    for (int r = 0; r < height; ++r)
        if (g[size_t(r)]) {
            rows.first = std::min(rows.first, r);
            rows.last = r;
        }
    return rows;
}

InkColumns inkColumns(const Glyph& g, int from, int to) {
    uint8_t all = 0;
    for (int r = std::max(from, 0); r <= to && r < MaxHeight; ++r) all |= g[size_t(r)];
    // These bounds add up to 7, as a full row's do, so a centre taken from them is the cell's.
    if (all == 0) return {CellWidth, -1};
    InkColumns columns{CellWidth, -1};
    for (int x = 0; x < CellWidth; ++x)
        if (all & (0x80 >> x)) {
            columns.left = std::min(columns.left, x);
            columns.right = x;
        }
    return columns;
}
