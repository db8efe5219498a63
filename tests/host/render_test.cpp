/*
 * Compares the picture that renderScreen makes of the emulated card with pixels worked out
 * separately, and covers palette codes, text export and PNG files. The tests set the card up
 * through BIOS and console calls or by writing its planes, then render into the fixture's buffer.
 * The text tests choose no video mode and rely on the reset in SetUp for a text screen.
 */
#include "host/render.h"
#include "pc/codepage.h"

#include <gtest/gtest.h>
#include <random>

#include "host/pictures.h"
#include "host/testing/testinput.h"
#include "pc/pc.h"
#include "support/support.h"

namespace {

class ScreenTest : public ::testing::Test {
  protected:
    void SetUp() override { testinput::reset(); }
    platform::ScreenPixels pixels{};
};

// Against the obvious reference: every pixel read from the planes, through the palette.
TEST_F(ScreenTest, TheShownPageGoesThroughThePaletteRegisters) {
    bios::setVideoMode(adapter::GraphicsMode);
    std::mt19937 random(7);
    for (auto& plane : adapter::card.planes)
        for (auto& byte : plane) byte = static_cast<uint8_t>(random());
    uint8_t palette[adapter::PaletteRegisterCount];
    // The factor 37 is odd, so no two registers get the same six-bit code (5, 42, 15 and so on),
    // and a mix-up of registers shows as a wrong colour.
    for (int i = 0; i < adapter::PaletteRegisterCount; ++i)
        palette[i] = static_cast<uint8_t>((i * 37 + 5) & 0x3F);
    bios::setPaletteRegisters(palette);
    for (const int page : {0, 1}) {
        bios::selectDisplayPage(page);
        platform::renderScreen(pixels);
        const uint16_t offset = page == 1 ? adapter::Page1Offset : adapter::Page0Offset;
        int mismatches = 0;
        for (int y = 0; y < platform::ScreenHeight; ++y)
            for (int x = 0; x < platform::ScreenWidth; ++x)
                mismatches += pixels[y * platform::ScreenWidth + x] !=
                              testsupport::egaColour(palette[adapter::peekPixel(offset, x, y)]);
        EXPECT_EQ(mismatches, 0) << "page " << page;
    }
}

TEST_F(ScreenTest, PaletteCodesHaveTwoBitsAChannel) {
    struct Case {
        uint8_t code;
        uint32_t colour;
    };
    // The low three bits add 0xAA to blue, green and red, the high three add 0x55 in the same
    // order. 0x14 sets low red and high green, hence 0xAA5500; 0x24 sets both red bits, hence
    // 0xFF0000.
    const Case cases[] = {{0x00, 0x000000}, {0x01, 0x0000AA}, {0x14, 0xAA5500}, {0x07, 0xAAAAAA},
                          {0x38, 0x555555}, {0x3F, 0xFFFFFF}, {0x3C, 0xFF5555}, {0x24, 0xFF0000}};
    for (const auto& c : cases) EXPECT_EQ(platform::paletteColour(c.code), c.colour) << int(c.code);
}

TEST_F(ScreenTest, TheTextScreenIsDrawnWithTheRomFontInItsAttributes) {
    const uint8_t* font = bios::romCharacterSet(14);
    SKIP_OR_FAIL_UNLESS(font != nullptr, "no 8 x 14 character set built in (data/14x9.fon)");
    console::setTextAttribute(0x1E);
    console::clearScreen();
    console::gotoXY(3, 2);
    console::write("A");
    platform::renderScreen(pixels);
    const uint32_t yellow = platform::paletteColour(adapter::DefaultPalette[14]);
    const uint32_t blue = platform::paletteColour(adapter::DefaultPalette[1]);
    int mismatches = 0;
    for (int line = 0; line < 14; ++line)
        for (int bit = 0; bit < 8; ++bit) {
            // A character takes 14 bytes of the font, one a line, with the leftmost pixel in bit
            // 7. Column 3 of row 2 starts at x 16, y 14, and attribute 0x1E means colour 14 on
            // colour 1.
            const bool isSet = (font['A' * 14 + line] >> (7 - bit)) & 1;
            mismatches +=
                pixels[(14 + line) * platform::ScreenWidth + 16 + bit] != (isSet ? yellow : blue);
        }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(pixels[0], blue);
}

TEST_F(ScreenTest, TextComesOutAsUtf8WithTrailingBlanksRemoved) {
    struct Case {
        uint8_t character;
        const char* utf8;
    };
    const Case cases[] = {{'A', "A"},       {0x00, " "},      {0x01, "\u263A"}, {0x7F, "\u2302"},
                          {0x82, "\u00E9"}, {0xB3, "\u2502"}, {0xDB, "\u2588"}, {0xE1, "\u00DF"},
                          {0xF8, "\u00B0"}, {0xFE, "\u25A0"}, {0xFF, " "}};
    for (const auto& c : cases)
        EXPECT_EQ(platform::cp437ToUtf8(c.character), c.utf8) << int(c.character);
    console::gotoXY(1, 3);
    console::write("10\xF8 N  ");
    // The blank rows above the text stay as empty lines, while those below it and the spaces after
    // N go.
    EXPECT_EQ(platform::textScreenAsUtf8(), "\n\n10\u00B0 N\n");
    const std::string full = platform::textScreenAsUtf8(false);
    EXPECT_EQ(std::count(full.begin(), full.end(), '\n'), 25);
}

TEST_F(ScreenTest, PngFilesHoldTheScreenAndFailuresLeaveNothing) {
    bios::setVideoMode(adapter::GraphicsMode);
    // Fills the first ten rows of plane 2, which alone gives colour 4. So (639, 9) is the last red
    // pixel and (0, 10) the first black one.
    for (int offset = 0; offset < 80 * 10; ++offset) adapter::card.planes[2][offset] = 0xFF;
    platform::renderScreen(pixels);
    testsupport::TempDir dir;
    std::string error;
    ASSERT_TRUE(platform::writePng(dir.file("red.png"), pixels, error)) << error;
    const auto image = testsupport::readPng(dir.file("red.png"));
    ASSERT_EQ(image.width, 640);
    EXPECT_EQ(image.at(639, 9), platform::paletteColour(adapter::DefaultPalette[4]));
    EXPECT_EQ(image.at(0, 10), 0x000000u);
    EXPECT_FALSE(platform::writePng(dir.file("no/such/dir/x.png"), pixels, error));
    EXPECT_EQ(error, "cannot write in " + dir.file("no/such/dir") + ": no such folder");
    EXPECT_EQ(dir.list(), std::vector<std::string>{"red.png"});
}

} // namespace
