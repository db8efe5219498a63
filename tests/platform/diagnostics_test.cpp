/*
 * Checks that warn prints a repeated pair of place and message once to standard error, and that
 * resetDiagnostics forgets what was said.
 */
#include "platform/diagnostics.h"

#include <gtest/gtest.h>

TEST(DiagnosticsTest, EachDistinctLineIsSaidOnce) {
    resetDiagnostics();
    testing::internal::CaptureStderr();
    warn("quconfig.dat:3", "unknown keyword NOCTIY");
    warn("quconfig.dat:3", "unknown keyword NOCTIY");
    // The same message from another place counts as a new line.
    warn("command line", "unknown keyword NOCTIY");
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, "quconfig.dat:3: unknown keyword NOCTIY\n"
                       "command line: unknown keyword NOCTIY\n");
    ASSERT_EQ(warningsSaid().size(), 2u);
    resetDiagnostics();
    EXPECT_TRUE(warningsSaid().empty());
}
