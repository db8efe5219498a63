// The shipped glyph tables: exact sizes, code page 437 order, and glyphs that join up.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A table is 256 glyphs in code order, each stored as height bytes with one byte per pixel row, so
// 14x9.fon must hold 256 * 14 = 3584 bytes.
struct FontFile {
    const char* name;
    int height;
    // A mask over one row byte: 0xFC leaves the two low bits clear, 0xF0 the four low bits.
    uint8_t usedColumns; // columns an ASCII glyph may use; the rest stay clear
};

const FontFile fontFiles[] = {
    {"14x9.fon", 14, 0xFF},
    {"8x8.fon", 8, 0xFF},
    {"8x9.fon", 9, 0xFC},
    {"4x6.fon", 6, 0xF0},
};

// Binary mode keeps the bytes as stored. A file that cannot be opened gives an empty vector, which
// the size checks in the tests then report.
std::vector<uint8_t> readFont(const char* name) {
    std::ifstream in(std::string(QUIVENAL_SOURCE_DIR) + "/data/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Copies the rows of one code: 'A' (65) in the 14-row font is bytes 910 to 923. Nothing is checked
// here, so callers must first make sure the table has its full size.
std::vector<uint8_t> glyph(const std::vector<uint8_t>& table, int height, int code) {
    return {table.begin() + code * height, table.begin() + (code + 1) * height};
}

bool isEmpty(const std::vector<uint8_t>& rows) {
    for (uint8_t row : rows)
        if (row) return false;
    return true;
}

TEST(FontFiles, HaveOneGlyphTableOfTheirHeight) {
    for (const auto& f : fontFiles)
        EXPECT_EQ(readFont(f.name).size(), size_t(256 * f.height)) << f.name;
}

TEST(FontFiles, HoldCodePage437Glyphs) {
    for (const auto& f : fontFiles) {
        const auto table = readFont(f.name);
        // ASSERT rather than EXPECT, because glyph() would read past the end of a short table. It
        // leaves the whole test, so the fonts after a bad one are not examined here.
        ASSERT_EQ(table.size(), size_t(256 * f.height)) << f.name;
        const int h = f.height;
        EXPECT_TRUE(isEmpty(glyph(table, h, ' '))) << f.name;
        EXPECT_TRUE(isEmpty(glyph(table, h, 0x00))) << f.name;
        // 'A' has ink, and differs from 'B' and from the accented 0x8E.
        EXPECT_FALSE(isEmpty(glyph(table, h, 'A'))) << f.name;
        EXPECT_NE(glyph(table, h, 'A'), glyph(table, h, 'B')) << f.name;
        EXPECT_NE(glyph(table, h, 'A'), glyph(table, h, 0x8E)) << f.name;
        EXPECT_FALSE(isEmpty(glyph(table, h, 0xE1))) << f.name << " sharp s";

        EXPECT_EQ(glyph(table, h, 0xDB), std::vector<uint8_t>(size_t(h), 0xFF)) << f.name;
        const auto lower = glyph(table, h, 0xDC), upper = glyph(table, h, 0xDF);
        // The lower and upper half blocks must complement each other: together they fill each row,
        // and they share no pixel. Where the split falls is left open, since nine rows cannot be
        // halved evenly.
        for (int r = 0; r < h; ++r) {
            EXPECT_EQ(uint8_t(lower[size_t(r)] | upper[size_t(r)]), 0xFF) << f.name << " row " << r;
            EXPECT_EQ(uint8_t(lower[size_t(r)] & upper[size_t(r)]), 0x00) << f.name << " row " << r;
        }
        for (int c = 0x21; c < 0x7F; ++c)
            EXPECT_FALSE(isEmpty(glyph(table, h, c))) << f.name << " code " << c;
    }
}

TEST(FontFiles, LineGlyphsMeetTheirNeighbours) {
    for (const auto& f : fontFiles) {
        const auto table = readFont(f.name);
        ASSERT_EQ(table.size(), size_t(256 * f.height)) << f.name;
        const int h = f.height;
        // A horizontal line runs across the whole cell, a vertical one down all of it.
        const auto horizontal = glyph(table, h, 0xC4), vertical = glyph(table, h, 0xB3);
        // The line may sit at any height, so one full row is enough. For the vertical, ANDing the
        // rows keeps just the columns set from top to bottom; a single gap clears that column's
        // bit.
        bool hasFullRow = false;
        uint8_t everyRow = 0xFF;
        for (int r = 0; r < h; ++r) {
            hasFullRow = hasFullRow || horizontal[size_t(r)] == 0xFF;
            everyRow &= vertical[size_t(r)];
        }
        EXPECT_TRUE(hasFullRow) << f.name;
        EXPECT_NE(everyRow, 0) << f.name;
        // The cross joins both.
        const auto cross = glyph(table, h, 0xC5);
        // The first and last rows are where the cross touches the cells above and below, so each
        // must share a column with the unbroken vertical line.
        EXPECT_NE(cross.front() & everyRow, 0) << f.name;
        EXPECT_NE(cross.back() & everyRow, 0) << f.name;
    }
}

TEST(FontFiles, NarrowFontsKeepTheirLettersInTheLeftColumns) {
    for (const auto& f : fontFiles) {
        const auto table = readFont(f.name);
        ASSERT_EQ(table.size(), size_t(256 * f.height)) << f.name;
        // Limited to printable ASCII, because the full block and the horizontal line need all
        // eight columns even in the narrow fonts. With the mask 0xF0, a row of 0x18 leaves 0x08
        // and fails; with 0xFF nothing can fail.
        for (int c = 0x21; c < 0x7F; ++c)
            for (uint8_t row : glyph(table, f.height, c))
                EXPECT_EQ(row & ~f.usedColumns, 0) << f.name << " code " << c;
    }
}

} // namespace
