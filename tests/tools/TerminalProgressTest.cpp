#include "kivpack/TerminalProgress.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using kiv::kivpack::CTerminalProgress;

TEST(TerminalProgressTest, CountsInMebibytesAndClearsItsLine)
{
    std::ostringstream out;
    {
        CTerminalProgress progress(out, true, std::chrono::milliseconds(0));
        progress.Update(3 << 19, 3 << 20);
        EXPECT_EQ(out.str(), "\rkivpack: writing  50% (1.5 of 3.0 MiB)");
        progress.Update(3 << 19, 3 << 20); // the same percentage is not written twice
        EXPECT_EQ(out.str(), "\rkivpack: writing  50% (1.5 of 3.0 MiB)");
    }
    EXPECT_EQ(out.str(), "\rkivpack: writing  50% (1.5 of 3.0 MiB)\r\033[K");
}

TEST(TerminalProgressTest, SaysNothingWhenNotATerminal)
{
    std::ostringstream out;
    CTerminalProgress progress(out, false, std::chrono::milliseconds(0));
    progress.Update(1, 2);
    progress.Finish();
    EXPECT_TRUE(out.str().empty());
}

} // namespace
