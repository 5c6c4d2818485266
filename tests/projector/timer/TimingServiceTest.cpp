// The timing services alone, each behind the same interface.
#include "projector/timer/TimingService.h"
#include "projector/timer/ExpiryQueue.h"
#include "projector/timer/TimingServiceKinds.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

class TimingServiceTest : public ::testing::TestWithParam<STimingServiceKind>
{
protected:
    // m_queue is declared before m_pService, so the queue exists when the factory binds the
    // service to it, and it outlives the service on destruction.
    TimingServiceTest() : m_pService(GetParam().pfnMake(m_queue)) {}

    // Expiries are only delivered while this thread waits in the queue. The condition is checked
    // before each wait of up to 20 ms, and the loop gives up with false after 10 seconds, so a
    // broken timer fails the test instead of hanging it.
    bool PumpUntil(const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            m_queue.WaitAndProcess(std::chrono::milliseconds(20));
        }
        return true;
    }

    CExpiryQueue m_queue;
    std::unique_ptr<CTimingService> m_pService;
};

TEST_P(TimingServiceTest, RefusesIntervalsOfZeroOrLess)
{
    // Zero and negative intervals must both be refused with kNoTimer.
    for (int interval : {0, -1, -1000}) {
        EXPECT_EQ(m_pService->StartTimer(interval, true, [] {}), CTimingService::kNoTimer)
            << interval;
    }
}

TEST_P(TimingServiceTest, EveryTimerGetsItsOwnIdAndStopsOnlyItself)
{
    int fastRuns = 0;
    int slowRuns = 0;
    const CTimingService::TimerId fast = m_pService->StartTimer(5, true, [&] { ++fastRuns; });
    const CTimingService::TimerId slow = m_pService->StartTimer(5, true, [&] { ++slowRuns; });
    ASSERT_NE(fast, CTimingService::kNoTimer);
    ASSERT_NE(slow, CTimingService::kNoTimer);
    EXPECT_NE(fast, slow);
    // Both 5 ms periodic timers must fire at least twice before either one is stopped.
    ASSERT_TRUE(PumpUntil([&] { return fastRuns >= 2 && slowRuns >= 2; }));

    m_pService->StopTimer(fast);
    const int fastAtStop = fastRuns;
    const int slowAtStop = slowRuns;
    // Three more slow runs give a stopped fast timer time to show itself. fastRuns must stay
    // frozen, so no fast expiry is delivered after StopTimer.
    ASSERT_TRUE(PumpUntil([&] { return slowRuns >= slowAtStop + 3; }));
    EXPECT_EQ(fastRuns, fastAtStop);
    m_pService->StopTimer(slow);
}

TEST_P(TimingServiceTest, StoppingFromInsideAnExpiryEndsTheTimer)
{
    int runs = 0;
    CTimingService::TimerId id = CTimingService::kNoTimer;
    // The lambda reads id by reference when it runs, and that only happens inside PumpUntil, after
    // this assignment has stored the real id.
    id = m_pService->StartTimer(5, true, [&] {
        ++runs;
        m_pService->StopTimer(id);
    });
    ASSERT_TRUE(PumpUntil([&] { return runs >= 1; }));
    // After 100 ms, about twenty more 5 ms periods, whatever has been queued is delivered. runs
    // must still be 1.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    m_queue.ProcessExpiries();
    EXPECT_EQ(runs, 1);
}

TEST_P(TimingServiceTest, StoppingASpentOneShotTimerDoesNotTouchANewerTimer)
{
    int oneShotRuns = 0;
    int laterRuns = 0;
    const CTimingService::TimerId oneShot =
        m_pService->StartTimer(5, false, [&] { ++oneShotRuns; });
    ASSERT_TRUE(PumpUntil([&] { return oneShotRuns == 1; }));
    const CTimingService::TimerId later = m_pService->StartTimer(5, true, [&] { ++laterRuns; });
    // The spent id is stopped only after a newer timer exists. If the service handed out that id
    // again, this would stop later, and the pump below would time out.
    m_pService->StopTimer(oneShot);
    ASSERT_TRUE(PumpUntil([&] { return laterRuns >= 2; }));
    m_pService->StopTimer(later);
    EXPECT_EQ(oneShotRuns, 1);
}

TEST_P(TimingServiceTest, StoppingAFiredOneShotTimerDropsItsExpiryOnTheWay)
{
    int runs = 0;
    const CTimingService::TimerId id = m_pService->StartTimer(5, false, [&] { ++runs; });
    // Fired but not yet delivered: nobody pumps.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // This polls HasWork without delivering until the one-shot's expiry sits queued, for up to 10
    // seconds.
    while (!m_queue.HasWork() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(m_queue.HasWork());
    // The stop falls between queueing and delivery, so the queued expiry must be dropped, and the
    // processing below must not run it.
    m_pService->StopTimer(id);
    m_queue.ProcessExpiries();
    EXPECT_EQ(runs, 0);
}

TEST_P(TimingServiceTest, UnknownIdsAreIgnored)
{
    m_pService->StopTimer(CTimingService::kNoTimer);
    // This id was never issued by this service. Both calls must return without effect.
    m_pService->StopTimer(12345);
    SUCCEED();
}

// Each kind becomes one parameter, and its strName suffixes the test names, such as
// RefusesIntervalsOfZeroOrLess/Thread.
INSTANTIATE_TEST_SUITE_P(Services, TimingServiceTest, ::testing::ValuesIn(TimingServiceKinds()),
                         [](const auto& kind) { return TimingServiceKindName(kind.param); });
