/*
 * Drives a four-plane video card held in memory through its ports and its byte and string calls,
 * then checks the planes, latches and registers it leaves. The first tests compare with bytes
 * worked out by hand. The later ones keep a second Card, give it the same start, apply the same
 * steps to it by plain byte loops or the reference functions, and compare the two. The card under
 * test is one shared object, so a test resets it first and copies it to the second Card after the
 * last register load, since loads made through the ports reach the shared one alone. Random input
 * comes from fixed seeds, so the order of the draws is part of each test.
 */
#include "pc/adapter.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "support/reference_card.h"

namespace {

using namespace adapter;

// Fixture for the tests with hand-worked results. The card outlives a test, so without the reset
// the masks, mode and plane bytes of one test would leak into the next.
class AdapterTest : public ::testing::Test {
  protected:
    void SetUp() override { resetCard(); }
};

// The write path, against the rules: rotate -> set/reset -> operation -> bit mask -> map mask.
TEST_F(AdapterTest, WriteModesCombineLatchDataAndMasks) {
    // One register state, the byte in all four planes before the write, the value written, and the
    // bytes expected afterwards in plane order 0 to 3.
    struct Case {
        uint8_t mode, function, setReset, enableSetReset, bitMask, mapMask, latch, value;
        std::array<uint8_t, 4> expected;
    };
    // The XOR row traced: Set/Reset and its enable are 0xF, so every plane's data is 0xFF whatever
    // the value; 0xFF XOR the latch 0x0F is 0xF0; map mask 0x08 lets just plane 3 take it, and the
    // others keep 0x0F. In the bit mask row the low four bits come from the data (0x0F) and the
    // high four from the latch (0xF0), which together make 0xFF.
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
    // Counted by hand for the failure message, since the loop has no index of its own.
    int row = 0;
    for (const auto& c : cases) {
        resetCard();
        // The latches can't be loaded through a port. The byte goes into the planes here, and the
        // read further down brings it into the latches.
        for (int plane = 0; plane < PlaneCount; ++plane) card.planes[plane][100] = c.latch;
        // A word sent to an index port carries the register's index in its low byte and the value
        // in its high byte, so one call selects and loads. Shifts bind tighter than the bar, so no
        // brackets are needed around the shift.
        outWord(GraphicsIndexPort, static_cast<uint16_t>(ModeIndex | c.mode << 8));
        outWord(GraphicsIndexPort, static_cast<uint16_t>(DataRotateIndex | c.function << 8));
        outWord(GraphicsIndexPort, static_cast<uint16_t>(SetResetIndex | c.setReset << 8));
        outWord(GraphicsIndexPort,
                static_cast<uint16_t>(EnableSetResetIndex | c.enableSetReset << 8));
        outWord(GraphicsIndexPort, static_cast<uint16_t>(BitMaskIndex | c.bitMask << 8));
        // The same kind of load in two byte writes: the index has to go first, because the data
        // port writes to whichever register was selected last.
        outByte(SequencerIndexPort, MapMaskIndex);
        outByte(SequencerDataPort, c.mapMask);
        // Read for its side effect: it fills the latches from the four planes at offset 100.
        // Without it the write would combine with the latches the reset left, and the rows with a
        // non-zero latch would fail.
        readVideo(100);
        writeVideo(100, c.value);
        for (int plane = 0; plane < PlaneCount; ++plane)
            EXPECT_EQ(card.planes[plane][100], c.expected[plane])
                << "row " << row << " plane " << plane;
        ++row;
    }
}

// Reading in mode 1 gives a bit for each pixel whose four plane bits equal Colour Compare. The
// test sets no Colour Don't Care and relies on what the reset leaves there: plane 1 has to take
// part, or colour 4 would match the pixels of colour 6 too.
TEST_F(AdapterTest, ReadModeOneFindsPixelsOfTheCompareColour) {
    // Pixel bits of colour 6 (planes 1 and 2) at bit positions 7 and 0.
    card.planes[1][5] = 0x81;
    // The extra 0x40 sets plane 2 alone at bit 6, a pixel of colour 4. It must be missing from the
    // answer for colour 6 and be the whole answer for colour 4.
    card.planes[2][5] = 0x81 | 0x40;
    // Bit 3 of the mode register chooses read mode 1; the low two bits, the write mode, stay 0.
    outWord(GraphicsIndexPort, ModeIndex | 0x08 << 8);
    outWord(GraphicsIndexPort, ColourCompareIndex | 6 << 8);
    EXPECT_EQ(readVideo(5), 0x81);
    outWord(GraphicsIndexPort, ColourCompareIndex | 4 << 8);
    EXPECT_EQ(readVideo(5), 0x40);
    // Back in read mode 0 the compare colour no longer matters and the selected plane's byte comes
    // back as it is: plane 2 holds 0x81 | 0x40 = 0xC1.
    outWord(GraphicsIndexPort, ModeIndex | 0x00 << 8);
    outWord(GraphicsIndexPort, ReadMapSelectIndex | 2 << 8);
    EXPECT_EQ(readVideo(5), 0xC1);
}

// One marked byte in each page shows what a mode set does to the two halves of the memory
// separately. The order matters: the steps go from the mode set that keeps both marks to the one
// that clears the last of them.
TEST_F(AdapterTest, ModeSetsClearOrKeepTheFrameBuffer) {
    card.planes[0][10] = 0x11;
    card.planes[3][Page1Offset + 10] = 0x22;
    setVideoMode(GraphicsMode | KeepMemoryBit);
    EXPECT_EQ(card.planes[0][10], 0x11);
    // A text mode always takes page 0; with the keep bit page 1 survives.
    setVideoMode(TextMode | KeepMemoryBit);
    EXPECT_EQ(card.planes[0][10], 0);
    EXPECT_EQ(card.planes[3][Page1Offset + 10], 0x22);
    // Without the keep bit a graphics mode set clears page 1 as well, so the mark that outlived
    // the text mode goes here.
    setVideoMode(GraphicsMode);
    EXPECT_EQ(card.planes[3][Page1Offset + 10], 0);
    EXPECT_TRUE(isGraphicsMode());
}

} // namespace

namespace {

using namespace adapter;

// Tells whether two cards match in planes, latches, the listed registers and the frame serial. The
// index registers count too, so a fast routine must leave the same register selected as the loop
// it replaces. A register added to the card is compared only once it is added to this list.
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
    // Where a string operation reads, where it writes and how many bytes it takes. The store uses
    // the destination alone, and the two rewrites use the source alone.
    struct Range {
        uint16_t source, destination;
        int count;
    };
    // From 0 to 3 the destination runs ahead of the source, so by byte 3 the loop reads back what
    // it wrote at byte 0, and a block copy would give something else. From 0xFFF0 the source
    // reaches the window's end after 16 bytes and goes on at offset 0. The count of 0 must change
    // nothing, registers and latches included.
    const Range ranges[] = {
        {0, 0x8000, 28000}, {0x8000, 0x8000, 28000}, {100, 100, 9}, {0, 3, 50}, {50, 47, 50},
        {0xFFF0, 0x10, 40}, {0x10, 0xFFFA, 20},      {5, 9, 0},     {7, 7, 1},  {1000, 3000, 15}};
    // A linear congruential generator on 32 bits that wraps around. Its low bits repeat after
    // short periods, so the low eight are dropped before the remainder is taken.
    uint32_t seed = 99;
    const auto next = [&seed](uint32_t limit) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % limit;
    };
    // Static, so that two whole cards don't have to fit in the test's stack frame.
    static Card start, expected;
    // Sixty rounds over ten ranges, so each range meets six random register states.
    for (int round = 0; round < 60; ++round) {
        resetCard();
        for (auto& plane : card.planes)
            for (auto& byte : plane) byte = static_cast<uint8_t>(next(256));
        for (auto& latch : card.latches) latch = static_cast<uint8_t>(next(256));
        // The low two bits are the write mode and 8 adds read mode 1: 10 is write mode 2 with read
        // mode 1.
        const uint8_t modes[] = {0, 1, 2, 3, 8, 9, 10};
        const uint8_t mode = modes[next(7)];
        const bool isDrawing = next(3) != 0; // Set/Reset on every plane, as the library draws
        outWord(GraphicsIndexPort, static_cast<uint16_t>(ModeIndex | mode << 8));
        // Five random bits cover both fields of this register: the rotate count in bits 0 to 2 and
        // the logical function in bits 3 and 4.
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
        const Range& r = ranges[round % std::size(ranges)];
        const auto value = static_cast<uint8_t>(next(256));
        // Kept so that the four operations, and both ways of doing each, begin from the same
        // memory, latches and registers.
        start = card;
        for (int operation = 0; operation < 4; ++operation) {
            card = start;
            for (int i = 0; i < r.count; ++i) {
                // The cast brings the sum back into 16 bits, which is how the loops wrap at the
                // end of the window.
                const auto source = static_cast<uint16_t>(r.source + i);
                const auto destination = static_cast<uint16_t>(r.destination + i);
                if (operation == 0) {
                    // The read is an argument, so it is done before the write starts and has
                    // loaded the latches that the write combines with. In write mode 1 those
                    // latches are all that gets copied.
                    writeVideo(destination, readVideo(source));
                } else if (operation == 1) {
                    writeVideo(destination, value);
                } else if (operation == 3) {
                    writeVideo(source, readVideo(source));
                } else {
                    // The byte read serves twice, as the bit mask and as the data written back.
                    // The read must come before the mask is loaded, and the last byte read stays
                    // in the Bit Mask register, where the comparison finds it.
                    const uint8_t read = readVideo(source);
                    outWord(GraphicsIndexPort, static_cast<uint16_t>(BitMaskIndex | read << 8));
                    writeVideo(source, read);
                }
            }
            // The loop's result has to be saved before the card is put back to the start for the
            // string call.
            expected = card;
            card = start;
            if (operation == 0) moveVideoString(r.source, r.destination, r.count);
            if (operation == 1) storeVideoString(r.destination, value, r.count);
            if (operation == 2) maskedRewriteVideoString(r.source, r.count);
            if (operation == 3)
                for (int i = 0; i < r.count; ++i) rewriteVideo(static_cast<uint16_t>(r.source + i));
            ASSERT_TRUE(isSameCard(card, expected))
                << "round " << round << " operation " << operation << " mode " << int(mode);
        }
    }
}

// Random bytes with a fixed seed, so that a failure repeats (xorshift64*: cheap enough for
// tens of millions of cases).
struct Bytes {
    // Must not be zero: shifts and exclusive ors turn zero into zero, and every later word would
    // be zero as well.
    uint64_t state = 20261220;
    uint64_t word() {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 0x2545F4914F6CDD1Du;
    }
    // Takes the top byte, because the high bits of the product are the better mixed ones.
    uint8_t next() { return static_cast<uint8_t>(word() >> 56); }
    // A number from 0 to limit - 1. The limit must be positive, as zero would divide by zero.
    int below(int limit) { return static_cast<int>((word() >> 32) % static_cast<uint64_t>(limit)); }
};

// Loads one graphics register on the card under test, not on the plain copy. The cast cuts the
// word to 16 bits, so just the low byte of the value arrives.
void loadGraphics(uint8_t index, int value) {
    outWord(GraphicsIndexPort, static_cast<uint16_t>(index | value << 8));
}

// Every write mode, logical function, rotate count, Set/Reset and Enable Set/Reset value, bit
// mask and map mask, on random latches and data: a write, and a read with its write back, as
// the card makes them and as the plain rules make them.
TEST(AdapterDataPath, EveryRegisterStateWritesWhatThePlainRulesWrite) {
    resetCard();
    Bytes random;
    // One offset is enough here: the loops below make 4 x 32 x 16 x 16 x 256 x 16 cases, about 134
    // million, so they copy and compare the four plane bytes at this offset and the latches
    // instead of whole cards.
    constexpr uint16_t At = 0x1234;
    Card& fast = card;
    static Card plain;
    int failures = 0;
    for (int writeMode = 0; writeMode < 4; ++writeMode)
        for (int dataRotate = 0; dataRotate < 32; ++dataRotate)
            for (int setReset = 0; setReset < 16; ++setReset)
                for (int enableSetReset = 0; enableSetReset < 16; ++enableSetReset) {
                    loadGraphics(DataRotateIndex, dataRotate);
                    loadGraphics(SetResetIndex, setReset);
                    loadGraphics(EnableSetResetIndex, enableSetReset);
                    // These two don't affect the plain write, but they decide the byte read, and
                    // so the data written back, in the second half of a case.
                    loadGraphics(ColourCompareIndex, random.next());
                    loadGraphics(ReadMapSelectIndex, random.next());
                    for (int bitMask = 0; bitMask < 256; ++bitMask)
                        for (int mapMask = 0; mapMask < 16; ++mapMask) {
                            loadGraphics(BitMaskIndex, bitMask);
                            outWord(SequencerIndexPort,
                                    static_cast<uint16_t>(MapMaskIndex | mapMask << 8));
                            // One random word fills eight bytes, the low four for the planes and
                            // the high four for the latches: plane 2 gets bits 16 to 23 and its
                            // latch bits 48 to 55.
                            const uint64_t bytes = random.word();
                            for (int plane = 0; plane < PlaneCount; ++plane) {
                                fast.planes[plane][At] = static_cast<uint8_t>(bytes >> 8 * plane);
                                fast.latches[plane] =
                                    static_cast<uint8_t>(bytes >> (32 + 8 * plane));
                            }
                            const uint64_t more = random.word();
                            const auto value = static_cast<uint8_t>(more);
                            // The read mode is drawn at random instead of doubling the loops: bit
                            // 8 of the word moves to bit 3, so write mode 2 with that bit set
                            // loads 0x0A. The value written uses bits 0 to 7, so the two don't
                            // depend on each other.
                            loadGraphics(ModeIndex, writeMode | static_cast<int>(more >> 8 & 1)
                                                                    << 3);
                            plain.planes[0][At] = fast.planes[0][At];
                            plain.planes[1][At] = fast.planes[1][At];
                            plain.planes[2][At] = fast.planes[2][At];
                            plain.planes[3][At] = fast.planes[3][At];
                            plain.latches = fast.latches;
                            // Copied after the last register load of the case; any earlier and the
                            // plain card would still hold the previous mode or masks.
                            plain.graphics = fast.graphics;
                            plain.sequencer = fast.sequencer;
                            // The four plane bytes before the write, packed with plane 0 lowest,
                            // so that the second half can start from the same memory.
                            const auto before = plain.planes[0][At] | plain.planes[1][At] << 8 |
                                                plain.planes[2][At] << 16 |
                                                plain.planes[3][At] << 24;
                            writeVideo(At, value);
                            reference::write(plain, At, value);
                            bool isSame = fast.latches == plain.latches;
                            for (int plane = 0; plane < PlaneCount; ++plane)
                                isSame =
                                    isSame && fast.planes[plane][At] == plain.planes[plane][At];
                            // The same start again, read and written back.
                            for (int plane = 0; plane < PlaneCount; ++plane) {
                                // The latches aren't put back, because the read that comes next
                                // loads them from these bytes.
                                fast.planes[plane][At] = static_cast<uint8_t>(before >> 8 * plane);
                                plain.planes[plane][At] = fast.planes[plane][At];
                            }
                            // One call that stands for a read and a write back, checked against
                            // the two separate steps on the plain card.
                            rewriteVideo(At);
                            reference::write(plain, At, reference::read(plain, At));
                            isSame = isSame && fast.latches == plain.latches;
                            for (int plane = 0; plane < PlaneCount; ++plane)
                                isSame =
                                    isSame && fast.planes[plane][At] == plain.planes[plane][At];
                            // All failures are counted, but just the first five are described, so
                            // one broken rule doesn't print millions of messages. The total is
                            // checked after the loops.
                            if (!isSame && ++failures <= 5)
                                ADD_FAILURE()
                                    << "mode " << int(fast.graphics.mode) << " rotate "
                                    << dataRotate << " set/reset " << setReset << " enable "
                                    << enableSetReset << " bit mask " << bitMask << " map mask "
                                    << mapMask << " value " << int(value);
                        }
                }
    EXPECT_EQ(failures, 0);
}

// Both read modes, every plane, Colour Compare and Colour Don't Care, on random plane bytes.
TEST(AdapterDataPath, EveryReadStateAnswersWhatThePlainRulesAnswer) {
    resetCard();
    Bytes random;
    static Card plain;
    // The last byte of the window, so the highest offset is read as well.
    constexpr uint16_t At = 0xFFFF;
    for (int readMapSelect = 0; readMapSelect < 4; ++readMapSelect)
        for (int compare = 0; compare < 16; ++compare)
            for (int dontCare = 0; dontCare < 16; ++dontCare)
                for (int readMode = 0; readMode < 2; ++readMode)
                    for (int sample = 0; sample < 16; ++sample) {
                        loadGraphics(ModeIndex, readMode << 3);
                        loadGraphics(ReadMapSelectIndex, readMapSelect);
                        loadGraphics(ColourCompareIndex, compare);
                        loadGraphics(ColourDontCareIndex, dontCare);
                        // One draw goes to both cards. Two draws would give them different bytes.
                        for (int plane = 0; plane < PlaneCount; ++plane)
                            plain.planes[plane][At] = card.planes[plane][At] = random.next();
                        plain.graphics = card.graphics;
                        ASSERT_EQ(readVideo(At), reference::read(plain, At))
                            << "read mode " << readMode << " plane " << readMapSelect << " compare "
                            << compare << " don't care " << dontCare;
                        // A read must load the latches whichever read mode answers it, so they are
                        // compared in mode 1 too.
                        ASSERT_EQ(card.latches, plain.latches);
                    }
}

// Whole sequences of register loads, reads, writes, string operations and mode sets, on the
// card and on the plain model side by side, compared after every step.
TEST(AdapterDataPath, RandomSequencesLeaveTheCardAsThePlainRulesDo) {
    Bytes random;
    static Card plain;
    // An offset at most 63 past one of four bases. 0x7FF0 gives places on both sides of 0x8000,
    // and 0xFFC0 reaches 0xFFFF exactly, so the start itself doesn't wrap but a string from it
    // can.
    const auto offset = [&random] {
        // Mostly near the page starts and the window's end, where strings meet and wrap.
        const uint16_t bases[] = {0x0000, 0x7FF0, 0x8000, 0xFFC0};
        return static_cast<uint16_t>(bases[random.below(4)] + random.below(64));
    };
    const uint8_t indexes[] = {SetResetIndex,       EnableSetResetIndex, ColourCompareIndex,
                               DataRotateIndex,     ReadMapSelectIndex,  ModeIndex,
                               ColourDontCareIndex, BitMaskIndex,        6};
    for (int run = 0; run < 40; ++run) {
        resetCard();
        for (auto& plane : card.planes)
            for (auto& byte : plane) byte = random.next();
        // The copy takes the whole state, frame serial included; from here on the two cards change
        // only by matching calls.
        plain = card;
        for (int step = 0; step < 400; ++step) {
            const int what = random.below(12);
            // Drawn at each step whether or not the case uses them. A draw added, removed or moved
            // changes every step after it, and a step number from an earlier failure then points
            // to something else.
            const uint16_t at = offset(), to = offset();
            const uint8_t value = random.next();
            // A third of the steps take up to 199 bytes, the rest up to 19; zero comes up in both.
            const int count = random.below(3) == 0 ? random.below(200) : random.below(20);
            switch (what) {
            case 0:
            case 1: {
                // Two of the twelve cases land here, so register loads are twice as frequent as
                // any other step and the operations meet many states.
                const uint8_t index = indexes[random.below(std::size(indexes))];
                // Write modes 0 to 3 with either read mode, whatever else the byte holds.
                const auto byte = index == ModeIndex ? static_cast<uint8_t>(value & 0x0B) : value;
                outWord(GraphicsIndexPort, static_cast<uint16_t>(index | byte << 8));
                reference::outWord(plain, GraphicsIndexPort,
                                   static_cast<uint16_t>(index | byte << 8));
                break;
            }
            case 2:
                outByte(SequencerIndexPort, MapMaskIndex);
                outByte(SequencerDataPort, value);
                reference::outByte(plain, SequencerIndexPort, MapMaskIndex);
                reference::outByte(plain, SequencerDataPort, value);
                break;
            case 3:
                // The byte returned leaves no trace in the card, so it is compared here; the check
                // after the switch covers the latches.
                ASSERT_EQ(readVideo(at), reference::read(plain, at))
                    << "run " << run << " step " << step;
                break;
            case 4:
                writeVideo(at, value);
                reference::write(plain, at, value);
                break;
            case 5:
                rewriteVideo(at);
                reference::write(plain, at, reference::read(plain, at));
                break;
            case 6: {
                // In place, as spans rewrite, or to another place that may overlap.
                const uint16_t destination = random.below(2) ? at : to;
                moveVideoString(at, destination, count);
                reference::moveString(plain, at, destination, count);
                break;
            }
            case 7:
                storeVideoString(at, value, count);
                reference::storeString(plain, at, value, count);
                break;
            case 8:
                maskedRewriteVideoString(at, count);
                reference::maskedRewriteString(plain, at, count);
                break;
            case 9: {
                // A character cell: rows a row apart, either side cut off, either background.
                std::array<CellRow, 14> rows{};
                // From 0 to 14 rows, which is as many as the array holds.
                const int rowCount = random.below(15);
                for (int r = 0; r < rowCount; ++r)
                    rows[r] = {static_cast<uint16_t>(at + RowBytes * r),
                               static_cast<uint16_t>(random.word()),
                               static_cast<uint16_t>(random.word())};
                const bool isLeftShown = random.below(4) != 0, isRightShown = random.below(4) != 0;
                // A third of the cells leave the background alone; the others paint it in one of
                // the 16 colours.
                const int background = random.below(3) == 0 ? NoBackground : random.below(16);
                drawCellRows(rows.data(), rowCount, isLeftShown, isRightShown, background);
                reference::drawCellRows(plain, rows.data(), rowCount, isLeftShown, isRightShown,
                                        background);
                break;
            }
            case 11: {
                // A line of cells side by side, longer than the card works at once at times.
                // Either masks as glyph rows make them (a foreground, the rest of the cell as
                // background, all cells at one shift) or any at all.
                const int rowCount = random.below(15), cellCount = random.below(41);
                const bool isGlyphLike = random.below(2) != 0;
                // Eight pixels somewhere in two bytes: a shift of 3 gives 0x1FE0, five pixels in
                // the first byte and three in the second.
                const auto cellMask = static_cast<uint16_t>(0xFF00 >> random.below(8));
                std::vector<CellRow> rows(static_cast<std::size_t>(rowCount * cellCount));
                for (int k = 0; k < cellCount; ++k)
                    for (int r = 0; r < rowCount; ++r) {
                        const auto bits = static_cast<uint16_t>(random.word());
                        // The rows lie cell after cell, cell k's row r at k * rowCount + r, and
                        // each cell starts one byte right of the one before. With a shift,
                        // neighbours therefore share a byte. The glyph-like masks never overlap
                        // and together fill the cell; the random ones may do neither.
                        rows[k * rowCount + r] = {
                            static_cast<uint16_t>(at + RowBytes * r + k),
                            isGlyphLike ? static_cast<uint16_t>(bits & cellMask) : bits,
                            isGlyphLike ? static_cast<uint16_t>(~bits & cellMask)
                                        : static_cast<uint16_t>(random.word())};
                    }
                const int background = random.below(3) == 0 ? NoBackground : random.below(16);
                drawCellLine(rows.data(), rowCount, cellCount, background);
                // The plain card draws the cells from left to right, so in a shared byte a cell
                // works on what its left neighbour has already written.
                for (int k = 0; k < cellCount; ++k)
                    reference::drawCellRows(plain, rows.data() + k * rowCount, rowCount, true, true,
                                            background);
                break;
            }
            case 10:
                // A mode set that keeps the memory puts the registers back to their defaults.
                setVideoMode(GraphicsMode | KeepMemoryBit);
                // The model's side of the mode set is written out by hand: registers at their
                // defaults, latches zero, the frame serial one higher and the planes untouched.
                plain.sequencer = Sequencer{};
                plain.graphics = GraphicsController{};
                plain.latches = {};
                ++plain.frameSerial;
                break;
            }
            // Checked after each step, so a failure names the step that caused it, with the number
            // of its case in the switch.
            ASSERT_TRUE(isSameCard(card, plain))
                << "run " << run << " step " << step << " what " << what;
        }
    }
}

// Spans, pixel runs and columns, in register states the library draws in and any others,
// against the loads and rewrites they stand for on the plain model: ends in one byte or apart,
// runs that reach the window's end, pixels that share a byte.
TEST(AdapterDataPath, SpansPixelRunsAndColumnsLeaveTheCardAsTheirRewritesDo) {
    Bytes random;
    static Card plain;
    // What one masked write stands for: load the bit mask, read to fill the latches, write the
    // byte back. It also leaves the Graphics index and the Bit Mask changed, so the fast routines
    // have to end with the same values.
    const auto rewrite = [](Card& c, uint8_t mask, uint16_t at) {
        reference::outWord(c, GraphicsIndexPort, static_cast<uint16_t>(BitMaskIndex | mask << 8));
        reference::write(c, at, reference::read(c, at));
    };
    for (int run = 0; run < 300; ++run) {
        resetCard();
        for (auto& plane : card.planes)
            for (auto& byte : plane) byte = random.next();
        for (auto& latch : card.latches) latch = random.next();
        const bool isDrawing = random.below(3) != 0; // write mode 0, Set/Reset on every plane
        // The drawing state keeps write mode 0 with either read mode. Otherwise the mask 0x0B
        // leaves the write mode and the read mode of a random byte.
        loadGraphics(ModeIndex, isDrawing ? random.below(2) << 3 : random.next() & 0x0B);
        loadGraphics(EnableSetResetIndex, isDrawing ? 15 : random.next());
        loadGraphics(DataRotateIndex, random.next());
        loadGraphics(SetResetIndex, random.next());
        loadGraphics(ColourCompareIndex, random.next());
        loadGraphics(ReadMapSelectIndex, random.next());
        outWord(
            SequencerIndexPort,
            static_cast<uint16_t>(MapMaskIndex | (random.below(2) ? 8 : random.below(16)) << 8));
        plain = card;
        const uint16_t bases[] = {0x0000, 0x8000, 0xFFC0};
        const auto at = static_cast<uint16_t>(bases[random.below(3)] + random.below(64));
        // The three kinds of drawing take turns by run number, a hundred runs each.
        if (run % 3 == 2) {
            // Down a column, at times past the window's end.
            const int count = 1 + random.below(400);
            const auto mask = static_cast<uint8_t>(0x80 >> random.below(8));
            rewriteVideoColumn(at, count, mask);
            for (int i = 0; i < count; ++i)
                rewrite(plain, mask, static_cast<uint16_t>(at + i * RowBytes));
        } else if (run % 3 == 0) {
            // Half the spans have 1 to 4 bytes, to meet the cases where the ends share a byte or
            // touch; the rest go up to 90.
            const int count = 1 + random.below(random.below(2) ? 4 : 90);
            const uint8_t first = random.next(), last = random.next();
            const uint8_t middle = random.below(2) ? 0xFF : random.next();
            rewriteVideoSpan(at, count, first, last, middle);
            // The order is first end, last end, then the middle. A span of one byte is rewritten
            // twice, with first and then with last, and the middle's length comes to -1; for two
            // bytes it is 0. The middle mask is loaded even then, so it is what the Bit Mask
            // register holds at the end.
            rewrite(plain, first, at);
            rewrite(plain, last, static_cast<uint16_t>(at + count - 1));
            reference::outWord(plain, GraphicsIndexPort,
                               static_cast<uint16_t>(BitMaskIndex | middle << 8));
            reference::moveString(plain, static_cast<uint16_t>(at + 1),
                                  static_cast<uint16_t>(at + 1), count - 2);
        } else {
            // A line's pixels: mostly a byte at a time along a row or down a column.
            std::vector<PixelWrite> pixels(static_cast<std::size_t>(1 + random.below(300)));
            uint16_t offset = at;
            for (PixelWrite& pixel : pixels) {
                // A step is 0, 1 or 2 bytes, or as many rows. A step of 0 puts the next pixel in
                // the same byte, where it must see the pixel before it: drawn with XOR, the same
                // pixel twice gives back the old byte.
                offset = static_cast<uint16_t>(offset +
                                               random.below(3) * (random.below(2) ? 1 : RowBytes));
                pixel = {offset, static_cast<uint8_t>(0x80 >> random.below(8))};
            }
            rewritePixels(pixels.data(), static_cast<int>(pixels.size()));
            for (const PixelWrite& pixel : pixels) rewrite(plain, pixel.mask, pixel.offset);
        }
        ASSERT_TRUE(isSameCard(card, plain)) << "run " << run << " drawing " << isDrawing;
    }
}

// A line of glyphs ends as its cells drawn one after another by the plain rules leave the card:
// every drawing state, shift and length, rows anywhere in the window, near its end too.
TEST(AdapterDataPath, GlyphLinesLeaveTheCardAsTheirCellsDrawnInTurnDo) {
    Bytes random;
    static Card plain;
    // The card is reset and filled once, before the rounds. Each round then draws over what the
    // earlier ones left, and sets its own registers and latches.
    resetCard();
    for (auto& plane : card.planes)
        for (auto& byte : plane) byte = random.next();
    for (int round = 0; round < 3000; ++round) {
        // Mostly the library's drawing state (write mode 0, Set/Reset on every plane).
        const bool isDrawingState = random.below(4) != 0;
        loadGraphics(ModeIndex, isDrawingState ? 0 : random.next() & 0x0B);
        loadGraphics(EnableSetResetIndex, isDrawingState ? 0x0F : random.next());
        loadGraphics(SetResetIndex, random.next());
        loadGraphics(DataRotateIndex, random.next());
        loadGraphics(ReadMapSelectIndex, random.next());
        loadGraphics(BitMaskIndex, random.next());
        outWord(SequencerIndexPort, static_cast<uint16_t>(MapMaskIndex | random.below(16) << 8));
        // Random latches show up a line that changes them when it has no rows or no cells, or that
        // leaves them different from the cells drawn in turn.
        for (int plane = 0; plane < PlaneCount; ++plane) card.latches[plane] = random.next();
        const int rowCount = random.below(17);
        const int cellCount = random.below(4) == 0 ? random.below(100) : random.below(12);
        const int shift = random.below(8);
        const int background = random.below(3) == 0 ? NoBackground : random.below(16);
        // Three bases near the page starts and the window's end, and one anywhere. The highest,
        // 0xFF00 + 255, is the last byte, from where the following rows wrap to the start.
        const uint16_t bases[] = {0x0000, 0x8000, 0xFF00, static_cast<uint16_t>(random.word())};
        const auto first = static_cast<uint16_t>(bases[random.below(4)] + random.below(256));
        std::vector<uint16_t> rowOffsets(static_cast<std::size_t>(rowCount));
        // Kept row by row, while the table below holds the same bytes cell by cell. With 3 rows
        // and 5 cells, row 1 of cell 4 is at 1 * 5 + 4 = 9 here and at 4 * 3 + 1 = 13 there.
        std::vector<uint8_t> glyphRows(static_cast<std::size_t>(rowCount * cellCount));
        for (int r = 0; r < rowCount; ++r)
            rowOffsets[r] = static_cast<uint16_t>(first + RowBytes * r);
        for (auto& glyphRow : glyphRows) glyphRow = random.next();
        // Cell k's rows a row apart in a table of its own.
        std::vector<const uint8_t*> glyphs(static_cast<std::size_t>(cellCount));
        std::vector<uint8_t> glyphTable(glyphRows.size());
        for (int k = 0; k < cellCount; ++k) {
            for (int r = 0; r < rowCount; ++r)
                glyphTable[k * rowCount + r] = glyphRows[r * cellCount + k];
            // Points into the table, which therefore must not be resized before the line is drawn.
            glyphs[k] = glyphTable.data() + k * rowCount;
        }
        // Taken when the registers, latches and memory of the round are set, and before the line
        // is drawn.
        plain = card;

        drawGlyphLine(rowOffsets.data(), rowCount, glyphs.data(), cellCount, shift, background);
        const auto cellMask = static_cast<uint16_t>(0xFF00 >> shift);
        for (int k = 0; k < cellCount; ++k) {
            std::vector<CellRow> rows;
            for (int r = 0; r < rowCount; ++r) {
                // A glyph row of 0xC1 at shift 3 becomes 0xC100 >> 3 = 0x1820. Within the cell
                // mask 0x1FE0 that is the foreground, and the remaining 0x07C0 is the background.
                const auto bits = static_cast<uint16_t>(glyphRows[r * cellCount + k] << 8 >> shift);
                rows.push_back({static_cast<uint16_t>(rowOffsets[r] + k),
                                static_cast<uint16_t>(bits & cellMask),
                                static_cast<uint16_t>(~bits & cellMask)});
            }
            // Draws all rows of a cell before the next cell. The fast routine may work in another
            // order, but the planes, latches and registers must end as this order leaves them.
            reference::drawCellRows(plain, rows.data(), rowCount, true, true, background);
        }
        ASSERT_TRUE(isSameCard(card, plain))
            << "round " << round << " at " << first << " rows " << rowCount << " cells "
            << cellCount << " shift " << shift << " background " << background;
    }
}

} // namespace
