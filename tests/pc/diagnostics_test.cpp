/*
 * Captures stderr to check how warnings are printed, escaped, deduplicated and limited per file.
 * The record of warnings outlives a single test, so each test clears it before and after its own
 * calls.
 */
#include "pc/diagnostics.h"

#include <gtest/gtest.h>

TEST(DiagnosticsTest, EachDistinctLineIsSaidOnce) {
    resetDiagnostics();
    testing::internal::CaptureStderr();
    // A repeat needs the same place and the same message: the second call prints nothing, while
    // the third names another place and is printed.
    warn("quconfig.dat:3", "unknown keyword NOCTIY");
    warn("quconfig.dat:3", "unknown keyword NOCTIY");
    warn("command line", "unknown keyword NOCTIY");
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, "quconfig.dat:3: unknown keyword NOCTIY\n"
                       "command line: unknown keyword NOCTIY\n");
    ASSERT_EQ(warningsSaid().size(), 2u);
    resetDiagnostics();
    EXPECT_TRUE(warningsSaid().empty());
}

TEST(DiagnosticsTest, ControlCharactersShowEscaped) {
    struct Case {
        std::string where, message, printed;
    };
    // The NUL case passes its length, 23, because a string built from the bare literal would end
    // at the NUL. Place and message are both escaped, but the bytes of ü pass unchanged.
    const Case cases[] = {
        {"quconfig.dat:1", "unknown keyword \"10 10 \x1b[2J\"",
         "quconfig.dat:1: unknown keyword \"10 10 \\x1b[2J\"\n"},
        {"quconfig.dat:2", std::string("a NUL\0 and what follows", 23),
         "quconfig.dat:2: a NUL\\x00 and what follows\n"},
        {"MAP\n1.EGA", "tab\t, delete \x7f, Zürich",
         "MAP\\x0a1.EGA: tab\\x09, delete \\x7f, Zürich\n"},
    };
    for (const Case& c : cases) {
        resetDiagnostics();
        testing::internal::CaptureStderr();
        warn(c.where, c.message);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.printed);
    }
    resetDiagnostics();
}

// A file's first lines are said; the rest are counted, each distinct line once, and the count
// said once for the lines met since it was last said.
TEST(DiagnosticsTest, AFilesLinesAfterTheFirstOnesAreCounted) {
    resetDiagnostics();
    testing::internal::CaptureStderr();
    for (int line = 1; line <= 25; ++line) warn("qui3.dat:" + std::to_string(line), "bad");
    warn("qui3.dat:25", "bad");
    warn("quconfig.dat:1", "bad");
    sayWarningsLeftOut();
    // Nothing new has been left out since the call before, so this prints nothing.
    sayWarningsLeftOut();
    warn("qui3.dat:26", "bad");
    sayWarningsLeftOut();
    const std::string printed = testing::internal::GetCapturedStderr();
    std::string expected;
    for (int line = 1; line <= 20; ++line)
        expected += "qui3.dat:" + std::to_string(line) + ": bad\n";
    expected += "quconfig.dat:1: bad\n"
                "qui3.dat: 5 more problems, not shown\n"
                "qui3.dat: 1 more problem, not shown\n";
    EXPECT_EQ(printed, expected);
    // Said are 20 lines of one file and 1 of the other. The count adds the 6 left out, giving 27,
    // without the repeat or the summaries.
    EXPECT_EQ(warningsSaid().size(), 21u);
    EXPECT_EQ(warningCount(), 27u);
    resetDiagnostics();
}
