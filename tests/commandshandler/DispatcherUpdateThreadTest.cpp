// The Windows module update thread; the Mac flavour has none.
#include "commandshandler/CommandsHandler.h"
#include "commandshandler/DispatcherTestModule.h"
#include "system/Platform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

bool WaitForUpdates(const CTestModule& module, int count, std::chrono::milliseconds limit)
{
    const Clock::time_point deadline = Clock::now() + limit;
    while (module.GetUpdateCount() < count) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(DispatcherUpdateThread, MacFlavourStartsNoThread)
{
    if (kWindowsFlavour) {
        GTEST_SKIP() << "Windows flavour";
    }
    CCommandsHandler handler;
    EXPECT_FALSE(handler.InitialiseThread());
    handler.ReleaseThread();
}

TEST(DispatcherUpdateThread, IdlesUntilInitialisedThenUpdatesAndStopsPromptly)
{
    if (!kWindowsFlavour) {
        GTEST_SKIP() << "no update thread in the Mac flavour";
    }
    CCommandsHandler handler;
    CTestModule module(L"kiv.Extensions.Ticker");
    handler.AddPluginLookup(L"kiv.Extensions.Ticker", &module);

    ASSERT_TRUE(handler.InitialiseThread());
    EXPECT_TRUE(handler.InitialiseThread()) << "a second start keeps the running thread";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(module.GetUpdateCount(), 0);

    handler.Initialised();
    // About one update per 40 ms.
    EXPECT_TRUE(WaitForUpdates(module, 3, std::chrono::seconds(5)));

    const Clock::time_point stopStart = Clock::now();
    handler.ReleaseThread();
    EXPECT_LT(Clock::now() - stopStart, std::chrono::seconds(1));
    const int stoppedAt = module.GetUpdateCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(module.GetUpdateCount(), stoppedAt);
}

TEST(DispatcherUpdateThread, ReleaseStopsTheThreadBeforeEmptyingTheTables)
{
    if (!kWindowsFlavour) {
        GTEST_SKIP() << "no update thread in the Mac flavour";
    }
    CTestModule module(L"kiv.Extensions.Ticker");
    {
        CCommandsHandler handler;
        handler.AddPluginLookup(L"kiv.Extensions.Ticker", &module);
        handler.Initialised();
        ASSERT_TRUE(handler.InitialiseThread());
        EXPECT_TRUE(WaitForUpdates(module, 1, std::chrono::seconds(5)));
    }
    const int stoppedAt = module.GetUpdateCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(module.GetUpdateCount(), stoppedAt);
}

} // namespace
