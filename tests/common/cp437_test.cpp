#include "common/cp437.h"

#include <gtest/gtest.h>

#include "pc/diagnostics.h"

namespace {

using ega::glyphUnit;

TEST(Cp437, Utf8BecomesOneByteACharacter) {
    struct Case {
        const char* utf8;
        const char* cp437;
        const char* substitutes; // "character=stand-in" pairs
    };
    const Case cases[] = {
        {"Zürich", "Z\x81rich", ""},
        {"Montréal",
         "Montr\x82"
         "al",
         ""},
        {"Bogotá", "Bogot\xA0", ""},
        {"Reykjavík", "Reykjav\xA1k", ""},
        {"Málaga", "M\xA0laga", ""},
        {"Ñuñoa Çà Ü ß", "\xA5u\xA4oa \x80\x85 \x9A \xE1", ""},
        // a letter with its accent written apart is composed first
        {"Montre\xCC\x81"
         "al",
         "Montr\x82"
         "al",
         ""},
        // what code page 437 lacks: the nearest letter without its accent, else "?"
        {"São Paulo", "Sao Paulo", "ã=a"},
        {"Győr", "Gy\x94r", "ő=\x94"},
        {"Łódź",
         "L\xA2"
         "dz",
         "Ł=L ź=z"},
        {"Kraków", "Krak\xA2w", ""},
        {"Ørsta Þórshöfn",
         "Orsta ?\xA2rsh\x94"
         "fn",
         "Ø=O Þ=?"},
        {"N’Djamena", "N'Djamena", "’=\'"},
        {"東京", "??", "東=? 京=?"},
        {"Ãã Ãã", "Aa Aa", "Ã=A ã=a"}, // each said once
        // characters below 0x20 in code page 437 are control codes, never taken
        {"☺ ♪", "? ?", "☺=? ♪=?"},
        {"plain ASCII", "plain ASCII", ""},
    };
    for (const auto& c : cases) {
        const auto converted = convertUtf8(c.utf8, false);
        ASSERT_TRUE(converted) << c.utf8;
        EXPECT_EQ(ega::codesOf(converted->text), c.cp437) << c.utf8;
        std::string substitutes;
        for (const auto& [character, standIn] : converted->substitutes)
            substitutes += (substitutes.empty() ? "" : " ") + character + "=" + standIn;
        EXPECT_EQ(substitutes, c.substitutes) << c.utf8;
    }
}

TEST(Cp437, BytesThatAreNotUtf8AreNotConverted) {
    const std::string cases[] = {
        "Z\x81rich",                     // a code page 437 file
        "overlong \xC0\xAF",             // "/" in two bytes
        "overlong \xE0\x80\xAF",         // and in three
        "surrogate \xED\xA0\x80",        // U+D800
        "stray \x80",                    // a continuation byte alone
        "cut \xC3",                      // a sequence that ends early
        "cut \xE2\x82 more",             //
        "past the end \xF4\x90\x80\x80", // U+110000
        std::string("nul \0 \xC3\xBC", 7),
        "\xFF\xFE",
    };
    for (const auto& bytes : cases) {
        EXPECT_FALSE(convertUtf8(bytes, false)) << bytes;
        EXPECT_FALSE(convertUtf8(bytes, true)) << bytes;
    }
}

TEST(Cp437, LettersOfTheCompanionTablesAreKeptWithTheirStandIns) {
    struct Case {
        const char* utf8;
        ega::GlyphText glyphs;
        const char* substitutes;
    };
    const Case cases[] = {
        {"Łódź", {glyphUnit('L', U'Ł'), glyphUnit(0xA2), 'd', glyphUnit('z', U'ź')}, ""},
        {"Győr", {'G', 'y', glyphUnit(0x94, U'ő'), 'r'}, ""},
        {"Brașov", {'B', 'r', 'a', glyphUnit('s', U'ș'), 'o', 'v'}, ""},
        {"Hà Nội", {'H', glyphUnit(0x85), ' ', 'N', glyphUnit('o', U'ộ'), 'i'}, ""},
        // a letter written with its mark apart is composed first, as for code page 437
        {"Ho\xCC\x9B", {'H', glyphUnit('o', U'ơ')}, ""},
        // what no table has still falls back
        {"Київ", {'?', '?', '?', '?'}, "К=? и=? ї=? в=?"},
    };
    for (const auto& c : cases) {
        const auto converted = convertUtf8(c.utf8, true);
        ASSERT_TRUE(converted) << c.utf8;
        EXPECT_EQ(converted->text, c.glyphs) << c.utf8;
        std::string substitutes;
        for (const auto& [character, standIn] : converted->substitutes)
            substitutes += (substitutes.empty() ? "" : " ") + character + "=" + standIn;
        EXPECT_EQ(substitutes, c.substitutes) << c.utf8;
    }
    // Messages give the names back as they were written.
    EXPECT_EQ(glyphTextAsUtf8(convertUtf8("Łódź, Győr, Hà Nội", true)->text), "Łódź, Győr, Hà Nội");
    EXPECT_EQ(glyphTextAsUtf8(ega::glyphTextOf("Z\x81rich")), "Zürich");
}

TEST(Cp437, LinesAreCutToTheirLengthAfterConversionAndSayWhatWasReplaced) {
    resetDiagnostics();
    // 80 characters of UTF-8 take 160 bytes; the cut counts characters
    std::string accented;
    for (int i = 0; i < 85; ++i) accented += "é";
    EXPECT_EQ(lineAsCp437(accented, 80, "qui3.dat:2"), std::string(80, '\x82'));
    // a line of code page 437 bytes stays as it is, cut by bytes
    const std::string old = "47.37 8.54 Z\x81rich" + std::string(80, 'x');
    EXPECT_EQ(lineAsCp437(old, 80, "qui3.dat:3"), old.substr(0, 80));
    EXPECT_TRUE(warningsSaid().empty());

    EXPECT_EQ(lineAsCp437("47.68 17.63 Győr Łódź", 80, "qui3.dat:4"), "47.68 17.63 Gy\x94r L\xA2"
                                                                      "dz");
    ASSERT_EQ(warningsSaid().size(), 1u);
    EXPECT_EQ(warningsSaid()[0], "qui3.dat:4: code page 437 lacks ő (shown as \"ö\"), Ł (shown as "
                                 "\"L\"), ź (shown as \"z\")");
    resetDiagnostics();

    // As glyphs, only what no table has is said, and the line is cut by characters alike.
    const ega::GlyphText glyphs = lineAsGlyphs("47.68 17.63 Győr Łódź Київ", 80, "qui3.dat:5");
    EXPECT_EQ(glyphTextAsUtf8(glyphs), "47.68 17.63 Győr Łódź ????");
    EXPECT_EQ(lineAsGlyphs(accented, 80, "qui3.dat:6").size(), 80u);
    // Glyphs bound for code page 437 text name their stand-ins, each once.
    warnOfStandIns("qui3.dat:7", convertUtf8("Łódź Łask", true)->text);
    warnOfStandIns("qui3.dat:8", ega::glyphTextOf("plain"));
    EXPECT_EQ(warningsSaid(),
              (std::vector<std::string>{
                  "qui3.dat:5: code page 437 lacks К (shown as \"?\"), и (shown as \"?\"), ї "
                  "(shown as \"?\"), в (shown as \"?\")",
                  "qui3.dat:7: code page 437 lacks Ł (shown as \"L\"), ź (shown as \"z\")"}));
    // They are letters of the input shown as others: no fault of it.
    EXPECT_EQ(noticesSaid(), 2u);
    resetDiagnostics();
}

} // namespace
