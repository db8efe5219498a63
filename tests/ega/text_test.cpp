/*
 * Draws text onto the software EGA card and checks the pixels, planes and registers that result.
 * The fonts are made by formula and written as font files, so an expected pixel can be computed
 * without asking the code under test. Tests set the shared egaState, call drawText or drawChar,
 * then read the shared card. Font tables are kept between draws, so tests that change a font file
 * call resetFonts before they draw again. The last test replays random texts with single register
 * writes on a second card and compares both.
 */
#include "ega/text.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "ega/ega.h"
#include "ega_fixture.h"
#include "pc/pc.h"
#include "support/reference_card.h"

namespace {

using adapter::card;
using egatest::pixelAt;
using egatest::setPixelDirect;
using namespace ega;
namespace fs = std::filesystem;

constexpr int Slot8x9 = 1;
constexpr int Slot4x6 = 3;

// A glyph row that differs for every code and row, with pixels in all eight columns.
uint8_t testGlyphRow(int code, int row) {
    // The sum wraps to a byte: 'A' (65) in row 0 gives 456, stored as 200, or 11001000 in pixels.
    return static_cast<uint8_t>(code * 7 + row * 29 + 1);
}

// Glyphs follow one another with one byte per row: at height 9, row 2 of 'A' is byte 65 * 9 + 2 =
// 587 of 2304.
std::vector<uint8_t> testFont(int height) {
    std::vector<uint8_t> bytes(256 * height);
    for (int code = 0; code < 256; ++code)
        for (int row = 0; row < height; ++row) bytes[code * height + row] = testGlyphRow(code, row);
    return bytes;
}

// Runs each test in a directory of its own holding the font files it writes, with the data
// path off, so that only those files are found.
class TextTest : public egatest::GraphicsTest {
  protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        // Process id and test name together keep test processes that run side by side out of each
        // other's files.
        directory = fs::temp_directory_path() /
                    ("text_test_" + std::to_string(::getpid()) + "_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(directory);
        // Saved before the change of directory, since TearDown has to go back there.
        previousDirectory = fs::current_path();
        fs::current_path(directory);
        previousDataPath = dos::dataPath();
        dos::setDataPath({});
    }
    // Files are closed and the working directory is left before the directory is removed, so the
    // process does not end up standing in a deleted one.
    void TearDown() override {
        dos::closeAllFiles();
        dos::setDataPath(previousDataPath);
        fs::current_path(previousDirectory);
        fs::remove_all(directory);
    }
    void writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        // An existing file of that name is truncated, so a shorter font leaves no tail of a longer
        // one behind.
        std::ofstream out(directory / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    // The colour each pixel of a cell should have over a background of `under`.
    static uint8_t expectedPixel(uint8_t glyphRow, int column, uint8_t under) {
        // Bit 7 is the leftmost column: a row of 200 has columns 0, 1 and 4 set.
        if (glyphRow >> (7 - column) & 1) return egaState.colour;
        // A background above 15, such as the 255 used below, means that unset pixels keep what was
        // there.
        return egaState.backgroundColour <= 15 ? egaState.backgroundColour : under;
    }

    fs::path directory, previousDirectory;
    std::vector<std::string> previousDataPath;
};

// Turns a run-time error into its number, with 0 for an action that returns normally. Other
// exceptions pass through and fail the test.
int runErrorCode(const std::function<void()>& action) {
    try {
        action();
    } catch (const dos::RunError& error) {
        return error.dosCode;
    }
    return 0;
}

TEST_F(TextTest, CharactersAreDrawnOneCellAfterAnother) {
    writeFile("8x9.fon", testFont(9));
    egaState.fontSlot = Slot8x9;
    struct Case {
        int x;
        uint8_t background;
    };
    // 96 starts on a byte boundary, while 100 and 3 make each cell straddle two bytes. At 631 the
    // second cell starts at 639, so one column of it shows and the third cell is off the screen.
    const Case cases[] = {{100, 255}, {100, 4}, {96, 255}, {96, 0}, {3, 12}, {631, 255}};
    for (const auto& c : cases) {
        adapter::resetCard();
        enterGraphics();
        egaState.fontSlot = Slot8x9;
        // The band reaches two rows above the text and three below it, so a row drawn too many
        // shows up as a changed pixel.
        for (int x = 0; x < 640; ++x)
            for (int y = 48; y < 62; ++y) setPixelDirect(x, y, 2);
        egaState.colour = 14;
        egaState.backgroundColour = c.background;
        const auto x = static_cast<int16_t>(c.x);
        // The length is given because the zero byte is a character to draw here and would
        // otherwise end the string.
        drawText(x, 50, std::string_view("A\0z", 3));
        const uint8_t codes[] = {'A', 0, 'z'};
        for (int y = 48; y < 62; ++y)
            for (int px = 0; px < 640; ++px) {
                // Division rounds towards zero, so pixels just left of the text also give cell 0.
                // The test px >= c.x below is what keeps them outside.
                const int cell = (px - c.x) / 8;
                const bool inside = px >= c.x && cell < 3 && y >= 50 && y < 59;
                const uint8_t want =
                    inside ? expectedPixel(testGlyphRow(codes[cell], y - 50), (px - c.x) % 8, 2)
                           : 2;
                ASSERT_EQ(pixelAt(px, y), want) << "x " << c.x << " background "
                                                << int(c.background) << " at " << px << "," << y;
            }
        // The foreground must be back in Set/Reset even after a background colour was drawn.
        EXPECT_EQ(card.graphics.setReset, 14);
    }
}

TEST_F(TextTest, DrawCharMovesThePenByEight) {
    writeFile("4x6.fon", testFont(6));
    egaState.fontSlot = Slot4x6;
    int16_t x = 20;
    drawChar(x, 0, 'q');
    // The pen moves by 8 for this font too, although its file is named 4x6.
    EXPECT_EQ(x, 28);
    EXPECT_EQ(fontTable(Slot4x6)['q' * 6 + 5], testGlyphRow('q', 5));
}

TEST_F(TextTest, XorTextTwiceRestoresThePage) {
    writeFile("8x9.fon", testFont(9));
    egatest::scribble();
    const auto before = card.planes;
    egaState.fontSlot = Slot8x9;
    egaState.backgroundColour = 255;
    setDrawingState(XorFunction, 13);
    drawText(101, 200, "Hello, world");
    // Without this the test would also pass if nothing were drawn at all.
    EXPECT_FALSE(card.planes == before);
    drawText(101, 200, "Hello, world");
    EXPECT_TRUE(card.planes == before);
}

TEST_F(TextTest, TextUsesThePlaneMaskAndTheDrawnPage) {
    writeFile("8x9.fon", testFont(9));
    egaState.fontSlot = Slot8x9;
    egaState.planeMask = 4;
    egaState.backgroundColour = 255;
    setPages(0, 1);
    // Where char is signed, 0xFF is -1, so this catches a glyph looked up without conversion to an
    // unsigned code.
    drawText(0, 0, std::string(1, '\xFF'));
    for (int column = 0; column < 8; ++column) {
        const bool set = testGlyphRow(255, 0) >> (7 - column) & 1;
        // With plane 2 alone enabled, a set pixel reads as 4. The glyph row is 250, or 11111010,
        // so columns 5 and 7 must stay 0.
        EXPECT_EQ(pixelAt(column, 0, adapter::Page1Offset), set ? 4 : 0);
        EXPECT_EQ(pixelAt(column, 0), 0);
    }
}

TEST_F(TextTest, CellsPastTheEdgesAreCutAndNothingElseIsWritten) {
    writeFile("8x9.fon", testFont(9));
    egatest::scribble();
    const auto before = card.planes;
    egaState.fontSlot = Slot8x9;
    egaState.backgroundColour = 1;
    struct Case {
        int x, y;
    };
    // At y = -8 just the ninth glyph row is visible, and at 349 just the first. 32760 + 8 no
    // longer fits in 16 bits, so the pen must not wrap round to the left of the screen between the
    // two characters.
    const Case cases[] = {{636, 100}, {636, 345},       {-5, 345},      {-3, -4},  {300, -8},
                          {300, 349}, {-32768, -32768}, {32760, 32760}, {632, 340}};
    for (const auto& c : cases) {
        card.planes = before;
        drawText(static_cast<int16_t>(c.x), static_cast<int16_t>(c.y), "MW");
        for (int plane = 0; plane < adapter::PlaneCount; ++plane)
            for (int offset = 0; offset < adapter::PlaneBytes; ++offset) {
                // Over scribbled planes a write may happen to store the old value, so the test
                // judges changed bytes and demands none.
                if (card.planes[plane][offset] == before[plane][offset]) continue;
                // A changed byte must lie on page 0 inside the text's cells.
                ASSERT_LT(offset, 28000) << c.x << "," << c.y << " plane " << plane;
                const int row = offset / 80;
                const int firstByte = (offset % 80) * 8;
                // The byte's eight pixels must overlap the 16 columns of the two cells. A cell at
                // 636 that ran on into byte 0 of the next row would fail, as 0 + 7 is less than
                // 636.
                ASSERT_TRUE(row >= c.y && row < c.y + 9 && firstByte + 7 >= c.x &&
                            firstByte < c.x + 16)
                    << c.x << "," << c.y << " changed row " << row << " byte " << offset % 80;
            }
    }
    // Inside the screen a cut cell keeps its pixels: the first column of "M" at x = 636.
    card.planes = before;
    drawText(636, 100, "M");
    // Four columns are left of the cell. Row 0 of 'M' is 28, or 00011100, so column 3 is
    // foreground and the three before it are background.
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(pixelAt(636 + column, 100), expectedPixel(testGlyphRow('M', 0), column, 0));
}

TEST_F(TextTest, FontFileFailuresEndWithTheirCodes) {
    struct Case {
        const char* what;
        int bytes; // -1: no file
        int code;
    };
    const Case cases[] = {
        {"missing", -1, 2},         {"empty", 0, 100},  {"one byte short", 1535, 100},
        {"half a table", 768, 100}, {"exact", 1536, 0}, {"longer, extra bytes not read", 2000, 0},
    };
    for (const auto& c : cases) {
        // Drops the table a previous case may have loaded, which would otherwise be used without a
        // look at the file.
        resetFonts();
        fs::remove(directory / "4x6.fon");
        if (c.bytes >= 0) {
            auto bytes = testFont(6);
            // Cuts the 1536-byte table (256 glyphs of 6 rows) short or pads it with 0xEE.
            bytes.resize(c.bytes, 0xEE);
            writeFile("4x6.fon", bytes);
        }
        egaState.fontSlot = Slot4x6;
        int16_t x = 10;
        EXPECT_EQ(runErrorCode([&] { drawChar(x, 10, 'A'); }), c.code) << c.what;
        if (c.code == 0) {
            // Index 1535 is the last byte of the table, so a load that stopped early would be
            // seen.
            EXPECT_EQ(fontTable(Slot4x6)[255 * 6 + 5], testGlyphRow(255, 5)) << c.what;
        }
    }
}

TEST_F(TextTest, AFontIsReadOnceAndKept) {
    writeFile("4x6.fon", testFont(6));
    egaState.fontSlot = Slot4x6;
    int16_t x = 0;
    drawChar(x, 0, 'A');
    fs::remove(directory / "4x6.fon");
    drawChar(x, 0, 'B'); // no file needed any more
    // Both characters moved the pen, so the second was drawn from the kept table.
    EXPECT_EQ(x, 16);
    resetFonts();
    // Once the tables are dropped the file is looked for again, and its absence gives error 2.
    EXPECT_EQ(runErrorCode([&] { drawChar(x, 0, 'C'); }), 2);
}

TEST_F(TextTest, RomSlotsComeFromTheAdapterOrElseFromTheirFiles) {
    struct Case {
        int slot, height;
    };
    for (const Case c : {Case{0, 14}, Case{2, 8}}) {
        resetFonts();
        const uint8_t* rom = bios::romCharacterSet(c.height);
        if (rom != nullptr) {
            // Compares addresses: the adapter's table is used in place and not copied.
            EXPECT_EQ(fontTable(c.slot), rom) << "slot " << c.slot;
        } else {
            // The failure is tested before the file is written, and the fonts are reset afterwards
            // so that the next call starts afresh.
            EXPECT_EQ(runErrorCode([&] { fontTable(c.slot); }), 2) << "slot " << c.slot;
            writeFile(FontFileNames[c.slot], testFont(c.height));
            resetFonts();
            // Byte 7 belongs to glyph 0 at either height, 14 or 8.
            EXPECT_EQ(fontTable(c.slot)[7], testGlyphRow(0, 7)) << "slot " << c.slot;
        }
    }
}

TEST_F(TextTest, EmptyTextDrawsNothing) {
    egatest::scribble();
    const auto before = card.planes;
    drawText(10, 10, "");
    EXPECT_TRUE(card.planes == before);
}

// Text as the plain rules draw it: per character the drawing state programmed, then per glyph
// row the foreground and the background each through the Bit Mask, byte by byte, on a card of
// its own. Cells are cut at the screen's edges, rows off the page left out.
void drawTextByTheRules(adapter::Card& plain, int x, int y, std::string_view text) {
    // The index goes in the low byte of the word and the value in the high byte. Values are cut to
    // 8 bits, so callers can pass a wider number and have its low byte used.
    const auto graphics = [&plain](uint8_t index, int value) {
        reference::outWord(plain, adapter::GraphicsIndexPort,
                           static_cast<uint16_t>(index | (value & 0xFF) << 8));
    };
    // The read loads the latches, from which the write takes the pixels outside the Bit Mask. A
    // byte off the screen is neither read nor written, so the latches keep their last content.
    const auto rewrite = [&plain](bool isShown, int offset) {
        const auto at = static_cast<uint16_t>(offset);
        if (isShown) reference::write(plain, at, reference::read(plain, at));
    };
    // Done before the loop as well, so that an empty text still leaves these registers programmed.
    reference::outWord(plain, adapter::SequencerIndexPort,
                       static_cast<uint16_t>(adapter::MapMaskIndex | egaState.planeMask << 8));
    graphics(adapter::SetResetIndex, egaState.colour);
    graphics(adapter::EnableSetResetIndex, 0x0F);
    const int height = FontHeights[egaState.fontSlot];
    for (const char c : text) {
        const uint8_t* glyph = fontTable(egaState.fontSlot) + static_cast<uint8_t>(c) * height;
        graphics(adapter::DataRotateIndex, egaState.writeFunction);
        graphics(adapter::SetResetIndex, egaState.colour);
        graphics(adapter::EnableSetResetIndex, 0x0F);
        reference::outWord(plain, adapter::SequencerIndexPort,
                           static_cast<uint16_t>(adapter::MapMaskIndex | egaState.planeMask << 8));
        // The shift rounds down: x = -5 gives column -1 with an offset of 3, so the left byte is
        // hidden and the right one falls in column 0.
        const int column = x >> 3;
        const bool isLeftShown = column >= 0 && column < 80;
        const bool isRightShown = column + 1 >= 0 && column + 1 < 80;
        // The cell's 8 pixels spread over two bytes: at x & 7 = 4 the mask is 0x0FF0. A glyph row
        // of 0xC8 becomes 0x0C80, so 0x0C goes to the left byte and 0x80 to the right.
        const int mask = 0xFF00 >> (x & 7);
        for (int r = 0; r < height; ++r) {
            if (y + r < 0 || y + r > 349) continue;
            const int left = egaState.drawAddress + 80 * (y + r) + column;
            const int bits = glyph[r] << (8 - (x & 7));
            graphics(adapter::BitMaskIndex, (bits & mask) >> 8);
            rewrite(isLeftShown, left);
            graphics(adapter::BitMaskIndex, bits & mask);
            // On a byte boundary the mask here is 0. The access still counts, because its read
            // changes the latches.
            rewrite(isRightShown, left + 1);
            if (egaState.backgroundColour > 15) continue;
            graphics(adapter::SetResetIndex, egaState.backgroundColour);
            graphics(adapter::BitMaskIndex, (~bits & mask) >> 8);
            // Reads the byte again so that the latches hold the foreground just written. With the
            // older latches this write would put the previous pixels back over it.
            rewrite(isLeftShown, left);
            graphics(adapter::BitMaskIndex, ~bits & mask);
            rewrite(isRightShown, left + 1);
            graphics(adapter::SetResetIndex, egaState.colour);
        }
        x += 8;
    }
}

// Latches and registers count as well as planes, since later drawing depends on what text leaves
// in them.
bool isSameCard(const adapter::Card& a, const adapter::Card& b) {
    const auto& g = a.graphics;
    const auto& h = b.graphics;
    return a.planes == b.planes && a.latches == b.latches && g.index == h.index &&
           g.setReset == h.setReset && g.enableSetReset == h.enableSetReset &&
           g.dataRotate == h.dataRotate && g.mode == h.mode && g.bitMask == h.bitMask &&
           a.sequencer.mapMask == b.sequencer.mapMask && a.frameSerial == b.frameSerial;
}

// Every font, position (on the screen, across its edges, off it), colour, background, write
// function, plane mask and page, over scribbled planes and with the Mode register as other
// drawing leaves it: the page, latches and registers end as the rules leave them.
TEST_F(TextTest, TextEndsAsItsGlyphRowsWrittenOneByOneLeaveTheCard) {
    writeFile("8x9.fon", testFont(9));
    writeFile("4x6.fon", testFont(6));
    // A fixed seed makes every run the same, so the round number in a failure message is enough to
    // find the case again.
    std::mt19937 random(2026);
    const auto below = [&random](int limit) { return static_cast<int>(random() % limit); };
    static adapter::Card plain;
    for (int round = 0; round < 300; ++round) {
        egatest::scribble(static_cast<uint32_t>(round));
        // Files are written for slots 1 and 3. Slots 0 and 2 rely on the adapter's character sets.
        egaState.fontSlot = static_cast<uint8_t>(below(4));
        egaState.colour = static_cast<uint8_t>(below(16));
        egaState.backgroundColour = static_cast<uint8_t>(below(3) == 0 ? 255 : below(16));
        // Gives 0, 8, 16 or 24, the Data Rotate values for replace, AND, OR and XOR.
        egaState.writeFunction = static_cast<uint8_t>(8 * below(4));
        egaState.planeMask = static_cast<uint8_t>(below(2) ? 15 : below(16));
        setPages(0, below(2));
        // Write mode 0 is listed twice to come up more often. 0x08 sets read mode 1, and the last
        // two are write modes 2 and 1.
        const uint8_t modes[] = {0x00, 0x00, 0x08, 0x02, 0x01};
        setGraphics(adapter::ModeIndex, modes[below(5)]);
        const bool isOnScreen = below(3) != 0;
        // Only the start is sure to be on the screen: 44 characters from x = 479 run past the
        // right edge. The other range starts from -40 to 659.
        const int x = isOnScreen ? below(480) : below(700) - 40;
        const int y = isOnScreen ? below(330) : below(380) - 20;
        std::string text;
        for (int length = below(45); length > 0; --length) text += static_cast<char>(below(256));
        // Copied after all state is set and before drawing, so both cards start with the same
        // planes, latches and registers.
        plain = card;
        drawText(static_cast<int16_t>(x), static_cast<int16_t>(y), text);
        drawTextByTheRules(plain, x, y, text);
        ASSERT_TRUE(isSameCard(card, plain))
            << "round " << round << " at " << x << "," << y << " slot " << int(egaState.fontSlot)
            << " length " << text.size();
    }
}

} // namespace
