#include "quivenal/places.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The non-empty fields and their separators, as "sep|field" strings, fields 1 up.
std::vector<std::string> splitOf(std::string_view line) {
    splitFields(line);
    std::vector<std::string> out;
    for (int i = 1; i <= FieldCount; ++i) {
        if (split.fields[i].empty()) {
            EXPECT_EQ(split.fieldSeparator[i], ' ') << "empty field " << i;
            continue;
        }
        out.push_back(std::string(1, split.fieldSeparator[i]) + "|" + split.fields[i]);
    }
    return out;
}

TEST(SplitFields, SeparatorsRunsAndRecordedSeparator) {
    struct Case {
        std::string line;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"EST", {" |EST"}},
        // leading separators skipped; the first field's separator is the one before it
        {"  /5 EST", {"/|5", " |EST"}},
        // a run keeps its last character; only space, "/" and ":" separate
        {"51.5 -0.1 New   York", {" |51.5", " |-0.1", " |New", " |York"}},
        {"1 2 Rio/de :/Janeiro", {" |1", " |2", " |Rio", "/|de", "/|Janeiro"}},
        {"1,5\t2 a", {" |1,5\t2", " |a"}},
        // bytes above 127 are ordinary characters
        {"1 2 M\xfcnchen", {" |1", " |2", " |M\xfcnchen"}},
        // a field keeps 20 characters; the next field still starts after the separator
        {"abcdefghijklmnopqrstuvwxyz b", {" |abcdefghijklmnopqrst", " |b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitOf(c.line), c.expected) << '"' << c.line << '"';
}

TEST(SplitFields, WordsPastTheTwentiethRunIntoFieldTwenty) {
    std::string line;
    for (int i = 1; i <= 19; ++i) line += std::to_string(i) + " ";
    line += "x/yy:zzz  " + std::string(30, 'w');
    splitFields(line);
    for (int i = 1; i <= 19; ++i) EXPECT_EQ(split.fields[i], std::to_string(i));
    EXPECT_EQ(split.fields[20], "xyyzzz" + std::string(14, 'w'));
    EXPECT_EQ(split.fieldSeparator[20], ' ');
}

TEST(SplitFields, EachCallStartsAfresh) {
    splitFields("1/2/3/4");
    splitFields("a");
    EXPECT_EQ(split.fields[1], "a");
    for (int i = 2; i <= FieldCount; ++i) {
        EXPECT_TRUE(split.fields[i].empty()) << i;
        EXPECT_EQ(split.fieldSeparator[i], ' ') << i;
    }
}

} // namespace
