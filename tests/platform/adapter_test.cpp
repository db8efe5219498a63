/*
 * Checks an emulated planar video card through its ports and its memory window. The first tests
 * set registers with outWord and outByte, touch a byte with readVideo or writeVideo, and compare
 * the planes or the value read with results worked out by hand. The last one compares the string
 * operations with plain byte loops over pseudo-random states. All of them share the global card,
 * and a read fills the latches that a following write may use, so the order of port writes, reads
 * and writes matters.
 */
#include "platform/adapter.h"

#include <gtest/gtest.h>

namespace {

using namespace adapter;

// The card is global, so each test starts from its reset state.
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
    // In the bit mask row, set/reset supplies 0xFF, the mask 0x0F lets its low half through and
    // the latch 0xF0 fills the rest: 0x0F | 0xF0 = 0xFF. In the XOR row, plane 3 gets 0xFF ^ 0x0F
    // = 0xF0, while the map mask leaves the others at 0x0F. Colour 9 is binary 1001, so planes 0
    // and 3 are filled.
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
        // A word written to the index port selects a register with its low byte and sets it with
        // its high byte, as the two byte writes to the sequencer do below.
        outWord(GraphicsIndexPort, static_cast<uint16_t>(ModeIndex | c.mode << 8));
        outWord(GraphicsIndexPort, static_cast<uint16_t>(DataRotateIndex | c.function << 8));
        outWord(GraphicsIndexPort, static_cast<uint16_t>(SetResetIndex | c.setReset << 8));
        outWord(GraphicsIndexPort,
                static_cast<uint16_t>(EnableSetResetIndex | c.enableSetReset << 8));
        outWord(GraphicsIndexPort, static_cast<uint16_t>(BitMaskIndex | c.bitMask << 8));
        outByte(SequencerIndexPort, MapMaskIndex);
        outByte(SequencerDataPort, c.mapMask);
        // The value read is not needed: the read loads the four latches from the planes, and the
        // write combines them with the new data. Without it the latch column would have no effect.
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
    // Plane 2 also has bit 6 set, so that pixel has colour 4 while the pixels at bits 7 and 0 have
    // colour 6.
    card.planes[2][5] = 0x81 | 0x40;
    outWord(GraphicsIndexPort, ModeIndex | 0x08 << 8);
    outWord(GraphicsIndexPort, ColourCompareIndex | 6 << 8);
    // Mode bit 0x08 turns a read into a compare: each result bit is 1 where the pixel's colour
    // over the planes equals the compare colour. Bits 7 and 0 give 0x81.
    EXPECT_EQ(readVideo(5), 0x81);
    outWord(GraphicsIndexPort, ColourCompareIndex | 4 << 8);
    // The pixels of colour 6 differ from 4 in plane 1 alone, so this result depends on that plane
    // taking part in the compare after a reset.
    EXPECT_EQ(readVideo(5), 0x40);
    outWord(GraphicsIndexPort, ModeIndex | 0x00 << 8);
    outWord(GraphicsIndexPort, ReadMapSelectIndex | 2 << 8);
    // With the compare off, the read returns the selected plane as stored: 0x81 | 0x40 = 0xC1.
    EXPECT_EQ(readVideo(5), 0xC1);
}

TEST_F(AdapterTest, ModeSetsClearOrKeepTheFrameBuffer) {
    card.planes[0][10] = 0x11;
    card.planes[3][Page1Offset + 10] = 0x22;
    // The keep bit is part of the mode number, so it must be set in the same call.
    setVideoMode(GraphicsMode | KeepMemoryBit);
    EXPECT_EQ(card.planes[0][10], 0x11);
    // A text mode always takes page 0; with the keep bit page 1 survives.
    setVideoMode(TextMode | KeepMemoryBit);
    EXPECT_EQ(card.planes[0][10], 0);
    EXPECT_EQ(card.planes[3][Page1Offset + 10], 0x22);
    // Without the keep bit the page that survived both earlier mode sets is cleared too.
    setVideoMode(GraphicsMode);
    EXPECT_EQ(card.planes[3][Page1Offset + 10], 0);
    EXPECT_TRUE(isGraphicsMode());
}

} // namespace

namespace {

using namespace adapter;

// Compares the registers, latches and frame serial as well as the planes. A fast path that draws
// the right picture but leaves other latches or another serial behind counts as wrong, since later
// writes depend on that state.
bool isSameCard(const Card& a, const Card& b) {
    const auto registers = [](const Card& c) {
        const GraphicsController& g = c.graphics;
        return std::array<uint8_t, 11>{g.index,
                                       g.setReset,
                                       g.enableSetReset,
                                       g.colourCompare,
                                       g.dataRotate,
                                       g.readMapSelect,
                                       g.mode,
                                       g.colourDontCare,
                                       g.bitMask,
                                       c.sequencer.index,
                                       c.sequencer.mapMask};
    };
    return a.planes == b.planes && a.latches == b.latches && registers(a) == registers(b) &&
           a.frameSerial == b.frameSerial;
}

// The string operations (and the single-byte rewrite) against the byte-by-byte loops they
// stand for, over register states
// that take every path (whole-plane fast ones and the fall-back) and ranges that meet,
// overlap or wrap around the window.
TEST(AdapterStrings, DoExactlyWhatTheirByteLoopsDo) {
    struct Range {
        uint16_t source, destination;
        int count;
    };
    // {0, 3, 50} overlaps so that later reads see bytes already written, which a plain block move
    // would get wrong. {0xFFF0, 0x10, 40} wraps its source after 16 bytes, {0x10, 0xFFFA, 20} its
    // destination after 6. A count of 0 must change nothing, not even the latches.
    const Range ranges[] = {
        {0, 0x8000, 28000}, {0x8000, 0x8000, 28000}, {100, 100, 9}, {0, 3, 50}, {50, 47, 50},
        {0xFFF0, 0x10, 40}, {0x10, 0xFFFA, 20},      {5, 9, 0},     {7, 7, 1},  {1000, 3000, 15}};
    // A fixed seed makes each run repeat the same states, so a failing round can be found again.
    // The low bits of such a generator repeat quickly, which is why the result is shifted by 8.
    uint32_t seed = 99;
    const auto next = [&seed](uint32_t limit) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % limit;
    };
    // Static because a Card holds all the planes and is large for a stack.
    static Card start, expected;
    for (int round = 0; round < 60; ++round) {
        resetCard();
        for (auto& plane : card.planes)
            for (auto& byte : plane) byte = static_cast<uint8_t>(next(256));
        for (auto& latch : card.latches) latch = static_cast<uint8_t>(next(256));
        // 8, 9 and 10 are write modes 0, 1 and 2 with the compare read of bit 0x08 added.
        const uint8_t modes[] = {0, 1, 2, 3, 8, 9, 10};
        const uint8_t mode = modes[next(7)];
        // True in about two rounds of three, so the drawing state comes up often while arbitrary
        // set/reset masks are still tried.
        const bool isDrawing = next(3) != 0; // Set/Reset on every plane, as the library draws
        outWord(GraphicsIndexPort, static_cast<uint16_t>(ModeIndex | mode << 8));
        outWord(GraphicsIndexPort, static_cast<uint16_t>(DataRotateIndex | next(32) << 8));
        outWord(GraphicsIndexPort, static_cast<uint16_t>(SetResetIndex | next(16) << 8));
        outWord(GraphicsIndexPort,
                static_cast<uint16_t>(EnableSetResetIndex | (isDrawing ? 15 : next(16)) << 8));
        outWord(GraphicsIndexPort, static_cast<uint16_t>(ColourCompareIndex | next(16) << 8));
        outWord(GraphicsIndexPort, static_cast<uint16_t>(ColourDontCareIndex | next(16) << 8));
        outWord(GraphicsIndexPort, static_cast<uint16_t>(ReadMapSelectIndex | next(4) << 8));
        outWord(GraphicsIndexPort, static_cast<uint16_t>(BitMaskIndex | next(256) << 8));
        outWord(SequencerIndexPort,
                static_cast<uint16_t>(MapMaskIndex | (next(2) ? 15 : next(16)) << 8));
        // With 60 rounds and ten ranges, each range is met six times, under different registers.
        const Range& r = ranges[round % std::size(ranges)];
        const auto value = static_cast<uint8_t>(next(256));
        start = card;
        for (int operation = 0; operation < 4; ++operation) {
            // Both the loop and the operation begin from this same snapshot; otherwise the second
            // would work on what the first had changed.
            card = start;
            for (int i = 0; i < r.count; ++i) {
                // The cast wraps the address at 64K, so 0xFFF0 + 16 becomes 0.
                const auto source = static_cast<uint16_t>(r.source + i);
                const auto destination = static_cast<uint16_t>(r.destination + i);
                if (operation == 0) {
                    writeVideo(destination, readVideo(source));
                } else if (operation == 1) {
                    writeVideo(destination, value);
                } else if (operation == 3) {
                    writeVideo(source, readVideo(source));
                } else {
                    const uint8_t read = readVideo(source);
                    // Each byte read becomes the bit mask for writing itself back. The register
                    // ends up holding the last byte, and maskedRewriteVideoString has to leave it
                    // that way as well.
                    outWord(GraphicsIndexPort, static_cast<uint16_t>(BitMaskIndex | read << 8));
                    writeVideo(source, read);
                }
            }
            expected = card;
            card = start;
            if (operation == 0) moveVideoString(r.source, r.destination, r.count);
            if (operation == 1) storeVideoString(r.destination, value, r.count);
            if (operation == 2) maskedRewriteVideoString(r.source, r.count);
            if (operation == 3)
                for (int i = 0; i < r.count; ++i) rewriteVideo(static_cast<uint16_t>(r.source + i));
            // Stops at the first difference, as the remaining rounds would add little but noise.
            // The message names the state to repeat.
            ASSERT_TRUE(isSameCard(card, expected))
                << "round " << round << " operation " << operation << " mode " << int(mode);
        }
    }
}

} // namespace
