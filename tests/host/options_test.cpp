/*
 * Checks which option hostOptionLike suggests for a mistyped parameter, and that the text of
 * ClockOptionsRefusal agrees with the hostOptions table. A clock option added to the table but not
 * to the sentence fails the second test.
 */
#include "host/options.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(HostOptionLike, NamesTheOptionAParameterWasMeantToBe) {
    struct Case {
        const char* parameter;
        const char* option; // "" when the parameter looks like no option
    };
    const Case cases[] = {
        {"-h", "--help"},
        {"/?", "--help"},
        {"-H", "--help"},
        {"-v", "--version"},
        {"-help", "--help"},
        {"-Headless", "--headless"},
        {"-snapshot=Now.png", "--snapshot=Now.png"},
        {"-check", "--check"},
        {"-x", ""},
        {"-", ""},
        {"-=3", ""},
        {"/LINE", ""},
        {"MAP-3", ""},
        {"h", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::hostOptionLike(c.parameter), c.option) << c.parameter;
}

// The refusal to a program without clock options names exactly the clock options of the
// table, less --fill, which only qualifies --size.
TEST(HostOptionTable, TheRefusalNamesTheClockOptions) {
    std::set<std::string> named;
    const std::string sentence(platform::ClockOptionsRefusal);
    // A name runs from its two dashes to the next space, comma or closing parenthesis. If none
    // follows, end is npos, and compare and substr stop at the end of the sentence. Searching on
    // from at + 2 keeps the same dashes from being found again.
    for (std::size_t at = sentence.find("--"); at != std::string::npos;
         at = sentence.find("--", at + 2)) {
        const std::size_t end = sentence.find_first_of(", )", at);
        if (sentence.compare(at, end - at, "--help") != 0)
            named.insert(sentence.substr(at, end - at));
    }
    std::set<std::string> clockOptions;
    for (const platform::HostOption& option : platform::hostOptions)
        if (option.isClockOption && option.name != "--fill")
            clockOptions.insert(std::string(option.name));
    EXPECT_EQ(named, clockOptions);
}
