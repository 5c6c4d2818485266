// The hooks a terminating signal runs: each added hook once, a removed one no more.
#include "system/TerminationHooks.h"

#include <gtest/gtest.h>

namespace {

int g_first = 0;
int g_second = 0;

void First()
{
    ++g_first;
}

void Second()
{
    ++g_second;
}

TEST(TerminationHooksTest, RunsWhatIsAddedUntilItIsRemoved)
{
    g_first = g_second = 0;
    ASSERT_TRUE(CTerminationHooks::Add(First));
    ASSERT_TRUE(CTerminationHooks::Add(Second));
    // A library loaded twice adds its hook twice; unloading one copy leaves the other's.
    ASSERT_TRUE(CTerminationHooks::Add(Second));
    CTerminationHooks::RunAll();
    EXPECT_EQ(g_first, 1);
    EXPECT_EQ(g_second, 2);

    CTerminationHooks::Remove(Second);
    CTerminationHooks::Remove(First);
    CTerminationHooks::RunAll();
    EXPECT_EQ(g_first, 1);
    EXPECT_EQ(g_second, 3);

    CTerminationHooks::Remove(Second);
    CTerminationHooks::RunAll();
    EXPECT_EQ(g_first, 1);
    EXPECT_EQ(g_second, 3);
}

} // namespace
