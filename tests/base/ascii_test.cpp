#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdlib>

#include "base/ascii.h"
#include "base/numbers.h"
#include "support/support.h"

namespace {

// Every byte: only a to z and A to Z change.
void expectOnlyAsciiLettersChange() {
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        const bool isLower = byte >= 'a' && byte <= 'z', isUpper = byte >= 'A' && byte <= 'Z';
        EXPECT_EQ(asciiUpper(c), isLower ? static_cast<char>(byte - 32) : c) << byte;
        EXPECT_EQ(asciiLower(c), isUpper ? static_cast<char>(byte + 32) : c) << byte;
    }
}

// Texts in the bytes of a single-byte locale: "i" and "I", 0xE4 (a with diaeresis in
// Latin-1 and Latin-5), 0xDD and 0xFD (the dotted capital I and the dotless i of Latin-5), and
// the two bytes of a UTF-8 sharp s.
void expectTextsKeepTheirOtherBytes() {
    EXPECT_EQ(asciiUpperCopy("map1 i\xE4\xDD\xFD\xC3\x9F"), "MAP1 I\xE4\xDD\xFD\xC3\x9F");
    EXPECT_EQ(asciiLowerCopy("MAP1 I\xC4\xDD\xFD"), "map1 i\xC4\xDD\xFD");
    EXPECT_TRUE(equalsIgnoringAsciiCase("Map1.Ega", "MAP1.EGA"));
    EXPECT_TRUE(equalsIgnoringAsciiCase("", ""));
    EXPECT_FALSE(equalsIgnoringAsciiCase("i.png", "\xDD.PNG"));
    EXPECT_FALSE(equalsIgnoringAsciiCase("\xE4", "\xC4"));
    EXPECT_FALSE(equalsIgnoringAsciiCase("MAP1.EGA", "MAP1.EG"));
}

void expectNumbersReadAsEverywhere() {
    EXPECT_EQ(textToReal(" -12.5"), -12.5);
    EXPECT_EQ(textToReal("12,5"), std::nullopt);
    EXPECT_EQ(wholeRealIn("0.25", 0, 1), 0.25);
    EXPECT_EQ(wholeRealIn("0,25", 0, 1), std::nullopt);
    EXPECT_EQ(textToInteger("-7"), -7);
}

} // namespace

TEST(Ascii, OnlyLettersAToZChangeCase) {
    expectOnlyAsciiLettersChange();
    expectTextsKeepTheirOtherBytes();
}

// Under a Turkish single-byte locale the C library upper-cases "i" to 0xDD, lower-cases "I"
// to 0xFD and writes reals with a decimal comma; the answers here stay the same. The locale is
// made for the test in a folder of its own.
TEST(Ascii, NoLocaleChangesTheResult) {
    const std::string localedef = testsupport::findOnPath("localedef");
    SKIP_OR_FAIL_UNLESS(!localedef.empty(), "localedef is not installed");
    testsupport::TempDir dir;
    const testsupport::RunResult made = testsupport::run(
        localedef, {"-i", "tr_TR", "-f", "ISO-8859-9", dir.file("tr_TR.ISO-8859-9")});
    SKIP_OR_FAIL_UNLESS(made.exitCode == 0,
                        "the tr_TR locale source is not installed (Debian's locales): " + made.err);
    ::setenv("LOCPATH", dir.path().c_str(), 1);
    const bool isSet = std::setlocale(LC_ALL, "tr_TR.ISO-8859-9") != nullptr;
    ASSERT_TRUE(isSet);
    // Read at run time: the compiler may fold a call on a constant as in the C locale.
    volatile int smallI = 'i';
    EXPECT_EQ(std::toupper(smallI), 0xDD);
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
    expectOnlyAsciiLettersChange();
    expectTextsKeepTheirOtherBytes();
    expectNumbersReadAsEverywhere();
    std::setlocale(LC_ALL, "C");
    ::unsetenv("LOCPATH");
}
