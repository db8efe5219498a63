/*
 * Checks glyph tables for letters outside the font's own codes, first as text given to the parser,
 * then as files looked up through the font slots, and last as pixels on the emulated card. The
 * parser tests need no graphics and compare letters, glyph bytes and faults directly. The later
 * tests share the fonts, the data path, the warnings and the card's planes, so a glyph file
 * written by a test takes effect through resetFonts before the next lookup.
 */
#include "ega/companion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ega/ega.h"
#include "ega/text.h"
#include "ega_fixture.h"
#include "pc/diagnostics.h"
#include "pc/pc.h"
#include "support/support.h"

namespace {

using namespace ega;

constexpr int Slot8x8 = 2;
constexpr int Slot8x9 = 1;

// A glyph line of 8 pixels for each row of `rows`, "#" where the bit is set.
std::string glyphLines(const std::vector<uint8_t>& rows) {
    std::string text;
    for (const uint8_t row : rows) {
        // The high bit is the leftmost pixel: 0x3C gives "..####..".
        for (int x = 0; x < 8; ++x) text += (row & (0x80 >> x)) ? '#' : '.';
        // With its line end a row is 9 characters, so the fault cases cut after whole rows:
        // substr(0, 27) keeps three, substr(0, 18) two.
        text += '\n';
    }
    return text;
}

const std::vector<uint8_t> Ogonek = {0x00, 0x3C, 0x06, 0x3E, 0x66, 0x3E, 0x06, 0x03};
const std::vector<uint8_t> Stroke = {0x60, 0x60, 0x78, 0x70, 0xE0, 0x60, 0x7E, 0x00};

TEST(CompanionTable, HoldsItsLettersInCodePointOrderWhateverTheOrderOfTheFile) {
    // U+0142 comes first in the text though it sorts last. The fifth row of Stroke, 0xE0, is
    // "###.....", so a leading "#" within a glyph must be read as pixels and not as a comment.
    const std::string text = "# two letters\n\nheight 8\n\nU+0142 ł and anything after\n" +
                             glyphLines(Stroke) + "# between glyphs\nU+0105\t\n" +
                             glyphLines(Ogonek) + "\n";
    CompanionFault fault;
    const auto table = parseCompanionTable(text, 8, fault);
    ASSERT_TRUE(table) << fault.line << ": " << fault.message;
    EXPECT_EQ(table->letters, (std::vector<char32_t>{0x0105, 0x0142}));
    // Glyphs lie in the order of the letters, 8 bytes each: U+0105 at bytes 0 to 7, U+0142 at 8 to
    // 15.
    std::vector<uint8_t> glyphs = Ogonek;
    glyphs.insert(glyphs.end(), Stroke.begin(), Stroke.end());
    EXPECT_EQ(table->glyphs, glyphs);
}

TEST(CompanionTable, AFaultIsNamedWithItsLine) {
    const std::string ogonek = glyphLines(Ogonek);
    struct Case {
        std::string text;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"", 0, "there is no line \"height 8\""},
        {"height 9\n", 1, "the first line is not \"height 8\", the rows of the font's cells"},
        {"# comment\nU+0105\n", 2,
         "the first line is not \"height 8\", the rows of the font's cells"},
        {"height 8\nU+0105\n" + ogonek.substr(0, 27) + "#.#\n", 6,
         "row 4 of U+0105 is not 8 pixels of \"#\" and \".\""},
        {"height 8\nU+0105\n" + ogonek.substr(0, 18), 4,
         "the file ends after 2 of the 8 rows of U+0105"},
        {"height 8\nU+0105\n" + ogonek + "U+105\n", 11,
         "\"U+105\" is neither a letter's code point (U+ and 4 to 6 hexadecimal digits) nor a "
         "comment"},
        {"height 8\nU+D800\n", 2,
         "\"U+D800\" is neither a letter's code point (U+ and 4 to 6 hexadecimal digits) nor a "
         "comment"},
        {"height 8\nU+110000\n", 2,
         "\"U+110000\" is neither a letter's code point (U+ and 4 to 6 hexadecimal digits) nor "
         "a comment"},
        {"height 8\nA+0105\n", 2,
         "\"A+0105\" is neither a letter's code point (U+ and 4 to 6 hexadecimal digits) nor a "
         "comment"},
        {"height 8\nU+0105\n" + ogonek + "\nU+0105\n" + ogonek, 12, "U+0105 is listed twice"},
    };
    for (const Case& c : cases) {
        CompanionFault fault;
        EXPECT_FALSE(parseCompanionTable(c.text, 8, fault)) << c.text;
        EXPECT_EQ(fault.line, c.line) << c.text;
        EXPECT_EQ(fault.message, c.message) << c.text;
    }
}

// Each test in a directory of its own, with the data path off, so that only the glyph files
// it writes are found.
class CompanionGlyphs : public egatest::GraphicsTest {
  protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        previousDataPath = dos::dataPath();
        dos::setDataPath({});
        resetDiagnostics();
    }
    void TearDown() override {
        dos::setDataPath(previousDataPath);
        // Comes after the data path is restored, so that fonts looked up later are not tied to
        // this test's directory.
        resetFonts();
        resetDiagnostics();
    }
    testsupport::TempDir directory{true};
    std::vector<std::string> previousDataPath;
};

std::vector<uint8_t> glyphOf(int slot, char32_t letter) {
    // A letter missing from the slot's table gives an empty vector. A glyph found is copied, so it
    // can still be compared after resetFonts.
    const uint8_t* glyph = companionGlyph(slot, letter);
    if (glyph == nullptr) return {};
    return {glyph, glyph + FontHeights[slot]};
}

TEST_F(CompanionGlyphs, AFileFoundWinsOverTheBuiltInTableAndOneWithAFaultIsNamedAndNotUsed) {
    // The built-in 8 x 8 table has ą; slot 1 has no table built in.
    const std::vector<uint8_t> builtIn = glyphOf(Slot8x8, U'ą');
    // Without this, the comparison with the built-in glyph further down could pass on two empty
    // vectors.
    ASSERT_FALSE(builtIn.empty());
    EXPECT_TRUE(hasCompanionLetter(U'ą'));
    EXPECT_TRUE(glyphOf(Slot8x9, U'ą').empty());

    directory.write("8x8.glyphs", "height 8\nU+0105\n" + glyphLines(Ogonek));
    resetFonts();
    EXPECT_EQ(glyphOf(Slot8x8, U'ą'), Ogonek);
    EXPECT_TRUE(glyphOf(Slot8x8, U'ł').empty()); // the file's letters alone
    EXPECT_TRUE(hasCompanionLetter(U'ł'));       // the 8 x 14 set still has it
    EXPECT_TRUE(warningsSaid().empty());

    // The letter has no rows, so the whole file is refused and the slot falls back to its built-in
    // table.
    directory.write("8x8.glyphs", "height 8\nU+0105\n");
    resetFonts();
    EXPECT_EQ(glyphOf(Slot8x8, U'ą'), builtIn);
    EXPECT_EQ(warningsSaid(),
              std::vector<std::string>{"8x8.glyphs:2: the file ends after 0 of the 8 rows of "
                                       "U+0105: the file is not used"});
}

TEST_F(CompanionGlyphs, GlyphTextDrawsItsCodesAsTextDoesAndItsLettersFromTheSlotsTable) {
    directory.write("8x8.glyphs", "height 8\nU+0105\n" + glyphLines(Ogonek));
    resetFonts();
    egaState.fontSlot = Slot8x8;
    egaState.backgroundColour = 4;
    egatest::scribble();
    // Both drawings start from the same scribbled planes, so comparing whole planes also shows a
    // difference in pixels outside the letters.
    const auto scribbled = adapter::card.planes;
    drawText(13, 20, "Zakopane \x82");
    const auto asText = adapter::card.planes;
    adapter::card.planes = scribbled;
    drawGlyphText(13, 20, glyphTextOf("Zakopane \x82"));
    EXPECT_TRUE(adapter::card.planes == asText);

    // ą from the table; ł, which this table lacks, as its stand-in l.
    drawGlyphText(13, 40, {glyphUnit('a', U'ą'), glyphUnit('l', U'ł')});
    const uint8_t* font = fontTable(Slot8x8);
    for (int row = 0; row < 8; ++row)
        for (int x = 0; x < 16; ++x) {
            const uint8_t bits = x < 8 ? Ogonek[row] : font['l' * 8 + row];
            const int expected = (bits & (0x80 >> (x % 8))) ? egaState.colour : 4;
            EXPECT_EQ(egatest::pixelAt(13 + x, 40 + row), expected) << x << "," << row;
        }
}

} // namespace
