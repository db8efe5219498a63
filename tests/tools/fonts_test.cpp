// The shipped glyph tables: exact sizes, code page 437 order, and glyphs that join up; and
// their companion tables of the letters beyond code page 437.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ega/companion.h"

namespace {

// One shipped cell size: a binary glyph table and the text table of extra letters that must match
// its height.
struct FontFile {
    const char* name;
    int height;
    // A bit mask over a glyph row, the high bit being the leftmost column. 0xFC leaves six columns
    // for ink and keeps the right two clear; 0xFF allows all eight.
    uint8_t usedColumns; // columns an ASCII glyph may use; the rest stay clear
    const char* companion;
};

// Names are relative to the data directory. The first entry also serves as the reference for the
// letter list of the other companions.
const FontFile fontFiles[] = {
    {"14x9.fon", 14, 0xFF, "14x9.glyphs"},
    {"8x8.fon", 8, 0xFF, "8x8.glyphs"},
    {"8x9.fon", 9, 0xFC, "8x9.glyphs"},
    {"4x6.fon", 6, 0xF0, "4x6.glyphs"},
};

// Opened as binary so that no byte is translated. A file that cannot be opened gives an empty
// vector, which the size checks in the tests then report.
std::vector<uint8_t> readFont(const char* name) {
    std::ifstream in(std::string(QUIVENAL_SOURCE_DIR) + "/data/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Glyphs lie one after another, one byte a row: with height 14, code 65 ('A') takes bytes 910 to
// 923. Nothing is checked against the table's end, so callers first assert its size.
std::vector<uint8_t> glyph(const std::vector<uint8_t>& table, int height, int code) {
    return {table.begin() + code * height, table.begin() + (code + 1) * height};
}

// Also true for a vector with no rows at all.
bool isEmpty(const std::vector<uint8_t>& rows) {
    for (uint8_t row : rows)
        if (row) return false;
    return true;
}

// One byte a row and 256 codes: 3584 bytes at height 14, 1536 at height 6.
TEST(FontFiles, HaveOneGlyphTableOfTheirHeight) {
    for (const auto& f : fontFiles)
        EXPECT_EQ(readFont(f.name).size(), size_t(256 * f.height)) << f.name;
}

TEST(FontFiles, HoldCodePage437Glyphs) {
    for (const auto& f : fontFiles) {
        const auto table = readFont(f.name);
        // An assertion, not an expectation: it ends the test before glyph() could read past a
        // short table.
        ASSERT_EQ(table.size(), size_t(256 * f.height)) << f.name;
        const int h = f.height;
        EXPECT_TRUE(isEmpty(glyph(table, h, ' '))) << f.name;
        EXPECT_TRUE(isEmpty(glyph(table, h, 0x00))) << f.name;
        // 'A' has ink, and differs from 'B' and from the accented 0x8E.
        EXPECT_FALSE(isEmpty(glyph(table, h, 'A'))) << f.name;
        EXPECT_NE(glyph(table, h, 'A'), glyph(table, h, 'B')) << f.name;
        EXPECT_NE(glyph(table, h, 'A'), glyph(table, h, 0x8E)) << f.name;
        EXPECT_FALSE(isEmpty(glyph(table, h, 0xE1))) << f.name << " sharp s";

        // The full block fills all eight columns in the narrow fonts too, so that neighbouring
        // blocks touch; usedColumns binds only the ASCII glyphs.
        EXPECT_EQ(glyph(table, h, 0xDB), std::vector<uint8_t>(size_t(h), 0xFF)) << f.name;
        // The two half blocks must complement each other in each row: together they fill it, and
        // no pixel belongs to both. Where one has 0xFF the other has 0x00.
        const auto lower = glyph(table, h, 0xDC), upper = glyph(table, h, 0xDF);
        for (int r = 0; r < h; ++r) {
            EXPECT_EQ(uint8_t(lower[size_t(r)] | upper[size_t(r)]), 0xFF) << f.name << " row " << r;
            EXPECT_EQ(uint8_t(lower[size_t(r)] & upper[size_t(r)]), 0x00) << f.name << " row " << r;
        }
        // Starts after the space, which is blank, and stops before 0x7F.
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
        bool hasFullRow = false;
        // Starts with all columns set and loses those a row leaves clear, so what remains is the
        // columns inked from top to bottom. Rows of 0x18 throughout leave 0x18; a single blank row
        // leaves 0.
        uint8_t everyRow = 0xFF;
        for (int r = 0; r < h; ++r) {
            hasFullRow = hasFullRow || horizontal[size_t(r)] == 0xFF;
            everyRow &= vertical[size_t(r)];
        }
        EXPECT_TRUE(hasFullRow) << f.name;
        EXPECT_NE(everyRow, 0) << f.name;
        // The cross joins both.
        const auto cross = glyph(table, h, 0xC5);
        // The cross must have ink in its first and last rows in a column of the vertical line, or
        // a line drawn through it would break there.
        EXPECT_NE(cross.front() & everyRow, 0) << f.name;
        EXPECT_NE(cross.back() & everyRow, 0) << f.name;
    }
}

TEST(FontFiles, NarrowFontsKeepTheirLettersInTheLeftColumns) {
    for (const auto& f : fontFiles) {
        const auto table = readFont(f.name);
        ASSERT_EQ(table.size(), size_t(256 * f.height)) << f.name;
        // Inverting the mask leaves the forbidden columns: with 0xFC, a row of 0x06 gives 0x02 and
        // fails. For the fonts with 0xFF this holds for any row.
        for (int c = 0x21; c < 0x7F; ++c)
            for (uint8_t row : glyph(table, f.height, c))
                EXPECT_EQ(row & ~f.usedColumns, 0) << f.name << " code " << c;
    }
}

// Uses an expectation because a fatal assertion cannot stand in a function that returns a value. A
// table that does not parse is recorded as a failure with its line, and the caller goes on with an
// empty one.
ega::CompanionTable readCompanion(const FontFile& f) {
    std::ifstream in(std::string(QUIVENAL_SOURCE_DIR) + "/data/" + f.companion);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ega::CompanionFault fault;
    const auto table = ega::parseCompanionTable(text, f.height, fault);
    EXPECT_TRUE(table) << f.companion << ":" << fault.line << ": " << fault.message;
    return table.value_or(ega::CompanionTable{});
}

// Letters and glyphs run in parallel: the letter at index k owns the height bytes from k * height,
// so index 2 at height 9 takes bytes 18 to 26. A letter not in the table gives an empty vector.
std::vector<uint8_t> companionGlyph(const ega::CompanionTable& table, int height, char32_t letter) {
    for (std::size_t k = 0; k < table.letters.size(); ++k)
        if (table.letters[k] == letter)
            return {table.glyphs.begin() + std::ptrdiff_t(k * height),
                    table.glyphs.begin() + std::ptrdiff_t((k + 1) * height)};
    return {};
}

TEST(CompanionFiles, HoldTheSameLettersForEveryCellSize) {
    const ega::CompanionTable first = readCompanion(fontFiles[0]);
    // Latin-1 Supplement beyond code page 437 and Latin Extended-A whole, then the letters of
    // the later Latin blocks that European, Vietnamese and Latin-American names use.
    for (const char32_t letter : {U'¤', U'Ã', U'õ', U'ý', U'Ā', U'ł', U'ſ', U'ș', U'ț', U'ǎ', U'ơ',
                                  U'ư', U'Ə', U'ạ', U'ả', U'ấ', U'ỹ', U'ẃ'})
        EXPECT_NE(std::find(first.letters.begin(), first.letters.end(), letter),
                  first.letters.end())
            << std::hex << uint32_t(letter);
    // Compares the whole sequence, so the letters must also stand in the same order in each file.
    for (const auto& f : fontFiles)
        EXPECT_EQ(readCompanion(f).letters, first.letters) << f.companion;
}

// Each letter has ink of its own: it differs from the code page 437 letter that stood in
// for it, and from the same letter with another mark.
TEST(CompanionFiles, ShowEachLetterApartFromItsStandInAndItsNeighbours) {
    struct Pair {
        char32_t letter;
        uint8_t standIn;
        char32_t neighbour;
    };
    const Pair pairs[] = {
        {U'Ł', 'L', U'Ĺ'},  {U'ł', 'l', U'ĺ'}, {U'ń', 'n', U'ň'}, {U'ã', 'a', U'ă'},
        {U'ø', 'o', U'õ'},  {U'ș', 's', U'ś'}, {U'ț', 't', U'ť'}, {U'Š', 'S', U'Ś'},
        {U'ő', 0x94, U'ŏ'}, {U'ī', 'i', U'ĩ'}, {U'ạ', 'a', U'ả'}, {U'ấ', 0x83, U'ầ'},
        {U'ơ', 'o', U'ớ'},  {U'ư', 'u', U'ự'}, {U'Ấ', 'A', U'Ẫ'}, {U'ǎ', 'a', U'á'},
    };
    for (const auto& f : fontFiles) {
        const auto font = readFont(f.name);
        const ega::CompanionTable table = readCompanion(f);
        for (const Pair& p : pairs) {
            const auto g = companionGlyph(table, f.height, p.letter);
            ASSERT_EQ(g.size(), size_t(f.height))
                << f.companion << " U+" << std::hex << uint32_t(p.letter);
            EXPECT_NE(g, glyph(font, f.height, p.standIn))
                << f.companion << " U+" << std::hex << uint32_t(p.letter);
            EXPECT_NE(g, companionGlyph(table, f.height, p.neighbour))
                << f.companion << " U+" << std::hex << uint32_t(p.letter);
        }
    }
}

} // namespace
