#include "host/options.h"

#include <gtest/gtest.h>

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
