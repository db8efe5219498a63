#include "platform/adapter.h"

#include <gtest/gtest.h>

namespace {

using namespace adapter;

class AdapterTest : public ::testing::Test {
  protected:
    void SetUp() override { resetCard(); }
};

// The write path, against the rules: rotate -> set/reset -> operation -> bit mask -> map mask.
TEST_F(AdapterTest, WriteModesCombineLatchDataAndMasks) {
    struct Case {
        uint8_t mode, function, setReset, enableSetReset, bitMask, mapMask, latch, value;
        std::array<uint8_t, 4> expected;
    };
    const Case cases[] = {
        // write mode 0, CPU data, replace, all bits
        {0, 0x00, 0x0, 0x0, 0xFF, 0x0F, 0x00, 0xA5, {0xA5, 0xA5, 0xA5, 0xA5}},
        // set/reset on planes 0 and 2 only
        {0, 0x00, 0x5, 0x5, 0xFF, 0x0F, 0x00, 0x3C, {0xFF, 0x3C, 0xFF, 0x3C}},
        // bit mask keeps the latch outside the mask
        {0, 0x00, 0xF, 0xF, 0x0F, 0x0F, 0xF0, 0x00, {0xFF, 0xFF, 0xFF, 0xFF}},
        // XOR with the latch, map mask plane 3 only
        {0, 0x18, 0xF, 0xF, 0xFF, 0x08, 0x0F, 0x00, {0x0F, 0x0F, 0x0F, 0xF0}},
        // AND and OR
        {0, 0x08, 0xF, 0xF, 0xFF, 0x0F, 0x3C, 0x00, {0x3C, 0x3C, 0x3C, 0x3C}},
        {0, 0x10, 0x0, 0xF, 0xFF, 0x0F, 0x3C, 0x00, {0x3C, 0x3C, 0x3C, 0x3C}},
        // write mode 1 copies the latches whatever the value
        {1, 0x00, 0x0, 0x0, 0x00, 0x0F, 0x5A, 0xFF, {0x5A, 0x5A, 0x5A, 0x5A}},
        // write mode 2: colour 9 in the value's low nibble
        {2, 0x00, 0x0, 0x0, 0xFF, 0x0F, 0x00, 0x09, {0xFF, 0x00, 0x00, 0xFF}},
    };
    int row = 0;
    for (const auto& c : cases) {
        resetCard();
        for (int plane = 0; plane < PlaneCount; ++plane) card.planes[plane][100] = c.latch;
        outWord(GraphicsIndexPort, static_cast<uint16_t>(ModeIndex | c.mode << 8));
        outWord(GraphicsIndexPort, static_cast<uint16_t>(DataRotateIndex | c.function << 8));
        outWord(GraphicsIndexPort, static_cast<uint16_t>(SetResetIndex | c.setReset << 8));
        outWord(GraphicsIndexPort,
                static_cast<uint16_t>(EnableSetResetIndex | c.enableSetReset << 8));
        outWord(GraphicsIndexPort, static_cast<uint16_t>(BitMaskIndex | c.bitMask << 8));
        outByte(SequencerIndexPort, MapMaskIndex);
        outByte(SequencerDataPort, c.mapMask);
        readVideo(100);
        writeVideo(100, c.value);
        for (int plane = 0; plane < PlaneCount; ++plane)
            EXPECT_EQ(card.planes[plane][100], c.expected[plane])
                << "row " << row << " plane " << plane;
        ++row;
    }
}

TEST_F(AdapterTest, ReadModeOneFindsPixelsOfTheCompareColour) {
    // Pixel bits of colour 6 (planes 1 and 2) at bit positions 7 and 0.
    card.planes[1][5] = 0x81;
    card.planes[2][5] = 0x81 | 0x40;
    outWord(GraphicsIndexPort, ModeIndex | 0x08 << 8);
    outWord(GraphicsIndexPort, ColourCompareIndex | 6 << 8);
    EXPECT_EQ(readVideo(5), 0x81);
    outWord(GraphicsIndexPort, ColourCompareIndex | 4 << 8);
    EXPECT_EQ(readVideo(5), 0x40);
    outWord(GraphicsIndexPort, ModeIndex | 0x00 << 8);
    outWord(GraphicsIndexPort, ReadMapSelectIndex | 2 << 8);
    EXPECT_EQ(readVideo(5), 0xC1);
}

TEST_F(AdapterTest, ModeSetsClearOrKeepTheFrameBuffer) {
    card.planes[0][10] = 0x11;
    card.planes[3][Page1Offset + 10] = 0x22;
    setVideoMode(GraphicsMode | KeepMemoryBit);
    EXPECT_EQ(card.planes[0][10], 0x11);
    // A text mode always takes page 0; with the keep bit page 1 survives.
    setVideoMode(TextMode | KeepMemoryBit);
    EXPECT_EQ(card.planes[0][10], 0);
    EXPECT_EQ(card.planes[3][Page1Offset + 10], 0x22);
    setVideoMode(GraphicsMode);
    EXPECT_EQ(card.planes[3][Page1Offset + 10], 0);
    EXPECT_TRUE(isGraphicsMode());
}

} // namespace
