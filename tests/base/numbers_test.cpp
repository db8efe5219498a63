/*
 * Feeds texts to the number readers of base/numbers.h and expects either the value or
 * std::nullopt, the answer for refused text. The strict readers take the whole text or nothing and
 * hold it to the caller's range. The standard reader is looser about blanks, and its result is
 * then narrowed to a shorter type, which refuses what does not fit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "base/numbers.h"

// The strict form: the whole text, no blank, no "+", within the range asked for.
TEST(StrictNumbers, WholeNumbersInRange) {
    struct Case {
        const char* text;
        std::optional<int> value;
    };
    // 16 and 17 stand on either side of the upper limit. 99999999999 is too large for a 32-bit int
    // and must be refused, not wrapped into the range.
    const Case cases[] = {
        {"0", 0},
        {"16", 16},
        {"1", 1},
        {"-0", 0},
        {"17", std::nullopt},
        {"-1", std::nullopt},
        {"+5", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"", std::nullopt},
        {"5x", std::nullopt},
        {"0x5", std::nullopt},
        {"1.0", std::nullopt},
        {"99999999999", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(wholeNumberIn(c.text, 0, 16), c.value) << c.text;
    // Both limits belong to the range: -100000 equals the lower one and is taken.
    EXPECT_EQ(wholeNumberIn<long>("-100000", -100000, 100000), -100000);
    EXPECT_EQ(wholeNumberIn<long>("1000000001", 0, 1'000'000'000), std::nullopt);
    // Another base takes its digits in either case and no prefix or sign.
    EXPECT_EQ(wholeNumberIn<uint32_t>("00e9", 1, 0x10FFFF, 16), 0xE9u);
    EXPECT_EQ(wholeNumberIn<uint32_t>("10FFFF", 1, 0x10FFFF, 16), 0x10FFFFu);
    EXPECT_EQ(wholeNumberIn<uint32_t>("110000", 1, 0x10FFFF, 16), std::nullopt);
    EXPECT_EQ(wholeNumberIn<uint32_t>("0000", 1, 0x10FFFF, 16), std::nullopt);
    EXPECT_EQ(wholeNumberIn<uint32_t>("-0e9", 0, 0x10FFFF, 16), std::nullopt);
}

TEST(StrictNumbers, RealsInRangeAndTheirForm) {
    struct Case {
        const char* text;
        std::optional<double> value;
        bool isRealText; // the form, whatever the value
    };
    // Value and form part ways in four rows: 1000.5, 1e999, inf and nan have the form of a real
    // but give no value.
    const Case cases[] = {
        {"1.5", 1.5, true},
        {"-2", -2, true},
        {"1e3", 1000, true},
        {".5", 0.5, true},
        {"1000", 1000, true},
        {"1000.5", std::nullopt, true}, // out of the range asked for
        {"1e999", std::nullopt, true},  // too large for a real
        {"inf", std::nullopt, true},
        {"nan", std::nullopt, true},
        {"+1", std::nullopt, false},
        {" 1", std::nullopt, false},
        {"1 ", std::nullopt, false},
        {"", std::nullopt, false},
        {"1e", std::nullopt, false},
        {"0x10", std::nullopt, false},
        {"seconds", std::nullopt, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wholeRealIn(c.text, -1000, 1000), c.value) << c.text;
        EXPECT_EQ(isWholeRealText(c.text), c.isRealText) << c.text;
    }
}

TEST(StandardNumbers, NarrowedToShorterTypes) {
    // The leading blank is accepted here, unlike in the strict readers. One step beyond either end
    // of int16_t gives nullopt.
    EXPECT_EQ(narrowTo<int16_t>(textToInteger(" -32768")), int16_t{-32768});
    EXPECT_EQ(narrowTo<int16_t>(textToInteger("32767")), int16_t{32767});
    EXPECT_EQ(narrowTo<int16_t>(textToInteger("32768")), std::nullopt);
    EXPECT_EQ(narrowTo<int16_t>(textToInteger("-32769")), std::nullopt);
    EXPECT_EQ(narrowTo<int16_t>(textToInteger("x")), std::nullopt);
}
