#include "host/pacing.h"

#include <gtest/gtest.h>

namespace {

using platform::RefreshPacing;
using platform::takeDueRefresh;

// Refreshes keep the rate of their period even when each wake-up comes a little late, and a
// run that fell a whole period behind starts counting again from now.
TEST(RefreshPacing, DeadlinesFollowThePeriodNotTheWakeUps) {
    RefreshPacing pacing;
    pacing.periodNs = 1000;
    EXPECT_TRUE(takeDueRefresh(pacing, 5000)); // the first refresh counts from now
    EXPECT_EQ(pacing.nextNs, 6000);
    EXPECT_FALSE(takeDueRefresh(pacing, 5999));
    EXPECT_EQ(pacing.nextNs, 6000);
    EXPECT_TRUE(takeDueRefresh(pacing, 6300)); // late by 300: the next is still due at 7000
    EXPECT_EQ(pacing.nextNs, 7000);
    EXPECT_TRUE(takeDueRefresh(pacing, 9500)); // more than a period behind
    EXPECT_EQ(pacing.nextNs, 10500);
}

} // namespace
