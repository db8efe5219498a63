/*
 * Drives the colour editor with queued input lines and checks the palette table, the card's
 * palette registers and the text screen it leaves. Both the input queue and the palettes are
 * shared state, so SetUp resets them before each test, and EditorEntries calls it again for each
 * case.
 */
#include "quivenal/palette.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/testing/testinput.h"
#include "pc/adapter.h"
#include "pc/pc.h"
#include "support/console_text.h"

using namespace quivenal;

namespace {

class PaletteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testinput::reset();
        resetPalettes();
    }
};

using testsupport::textAt;

// The whole input, with an empty line as the last answer, has to be queued before editColours
// starts, because the editor takes its answers from that queue.
void runEditor(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) testinput::queueLine(line);
    testinput::queueLine("");
    editColours();
}

TEST_F(PaletteTest, EditorEntries) {
    struct Case {
        std::string line;
        int entry;
        uint8_t code;
    };
    // Digits give the entry and letters the code, wherever they stand: "1x2 B" is entry 12. The
    // letters rgbRGB are bits 5 down to 0, so "7 bB r" gives 0x08 + 0x01 + 0x20 = 0x29. Without
    // digits the entry is 0, without letters the code is 0.
    const Case cases[] = {
        {"4R", 4, 0x04},     {"12rgbRGB", 12, 0x3F}, {"rgb", 0, 0x38},      {"3", 3, 0x00},
        {"1x2 B", 12, 0x01}, {"15 G g", 15, 0x12},   {"  7 bB r", 7, 0x29}, {"0gG", 0, 0x12},
    };
    for (const Case& c : cases) {
        SetUp();
        // Copied after the reset, so comparing the whole table also shows that the other entries
        // kept their values.
        PaletteTable expected = palette;
        expected[static_cast<std::size_t>(c.entry)] = c.code;
        runEditor({c.line});
        EXPECT_EQ(palette, expected) << '"' << c.line << '"';
    }
}

TEST_F(PaletteTest, EditorIgnoresEntriesPast15AndEndsInTextColours) {
    const PaletteTable before = palette;
    runEditor({"16R", "99999999999999999999", "1234567890123456789r", "xyz?"});
    EXPECT_EQ(palette[0], 0x00); // "xyz?" names entry 0 with no colour letters
    PaletteTable expected = before;
    expected[0] = 0;
    EXPECT_EQ(palette, expected);
    EXPECT_EQ(testinput::queuedKeyCount(), 0);
    EXPECT_EQ(adapter::card.paletteRegisters, adapter::DefaultPalette);
    EXPECT_EQ(console::textAttribute(), 0x0E);
}

TEST_F(PaletteTest, EditorScreen) {
    // All six letters on one side of a row and none on the other show both extremes of the code
    // column.
    palette[3] = 0x3F;
    palette[11] = 0x00;
    drawColourEditor();
    const std::string sample = " " + std::string(6, '\xDB');
    const auto line = [&](const char* name, const char* dark, const char* darkNumber,
                          const char* light, const char* lightNumber) {
        return std::string(" ") + name + "   " + dark + sample + darkNumber + "    " + light +
               sample + lightNumber;
    };
    const std::vector<std::string> expected = {
        "",
        " feature             dark   ##           light  ##",
        "",
        line("pltcl bdy ", "   R  ", "  0", "rgbR  ", "  8"),
        line("ocean     ", "     B", "  1", "rgb  B", "  9"),
        line("land      ", " g    ", "  2", "    G ", " 10"),
        line("land/water", "rgbRGB", "  3", "      ", " 11"),
        line("text b/f  ", "      ", "  4", "rgbRGB", " 12"),
        line("aux text  ", "rgbRG ", "  5", "rgbRG ", " 13"),
        line("LL Lines  ", "  b  B", "  6", "     B", " 14"),
        line("frame     ", "rgbRGB", "  7", "rgbRGB", " 15"),
        "",
        "Enter change ## and rgb Code -",
    };
    for (int row = 1; row <= static_cast<int>(expected.size()); ++row)
        EXPECT_EQ(textAt(row), expected[static_cast<std::size_t>(row - 1)]) << "row " << row;
    EXPECT_EQ(console::cursorRow(), 13);
    // The prompt is 30 characters long, so the cursor waits after one blank.
    EXPECT_EQ(console::cursorColumn(), 32);

    // Everything in the text feature's colours except the samples, each in its entry's colour
    // on background 4 (entry 4's sample is thus invisible).
    for (int feature = 0; feature < 8; ++feature) {
        const int row = 4 + feature;
        for (int column = 1; column <= 54; ++column) {
            uint8_t attribute = 0x4C;
            // The low four bits of an attribute are the palette entry. A sample is a blank and six
            // blocks, seven columns wide; for feature 3, on row 7, the dark one has 0x43 and the
            // light one 0x4B, entries 3 and 11.
            if (column >= 21 && column <= 27) attribute = static_cast<uint8_t>(0x40 + feature);
            if (column >= 41 && column <= 47) attribute = static_cast<uint8_t>(0x48 + feature);
            EXPECT_EQ(console::cellAt(column, row).attribute, attribute)
                << "row " << row << " column " << column;
        }
    }
    EXPECT_EQ(console::cellAt(80, 25).attribute, 0x4C);
    // The palette in force is loaded, so the samples show the real colours.
    EXPECT_EQ(adapter::card.paletteRegisters[3], 0x3F);
    EXPECT_EQ(adapter::card.paletteRegisters[11], 0x00);
}

} // namespace
