// The pumped delivery: order, the cut-off at each call and the wake hook.
#include "projector/timer/ExpiryQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

TEST(ExpiryQueueTest, RunsWorkInPostingOrderOnTheCallingThread)
{
    CExpiryQueue queue;
    std::vector<int> vOrder;
    std::vector<std::thread::id> vThreads;
    // Posting happens on another thread and is joined first, so nothing has run before
    // ProcessExpiries. That call runs all five on the caller's thread in post order.
    std::thread poster([&] {
        for (int i = 0; i < 5; ++i) {
            queue.Post([&, i] {
                vOrder.push_back(i);
                vThreads.push_back(std::this_thread::get_id());
            });
        }
    });
    poster.join();

    EXPECT_TRUE(vOrder.empty());
    EXPECT_EQ(queue.ProcessExpiries(), 5u);
    EXPECT_EQ(vOrder, (std::vector<int>{0, 1, 2, 3, 4}));
    for (const std::thread::id& thread : vThreads) {
        EXPECT_EQ(thread, std::this_thread::get_id());
    }
    // The queue is empty afterwards, so a second call runs nothing and returns 0.
    EXPECT_EQ(queue.ProcessExpiries(), 0u);
}

TEST(ExpiryQueueTest, WorkPostedWhileProcessingWaitsForTheNextCall)
{
    CExpiryQueue queue;
    int runs = 0;
    // Each run posts itself again. Getting 1 rather than an endless loop shows a call runs only
    // the work present when it began.
    std::function<void()> repost = [&] {
        ++runs;
        queue.Post(repost);
    };
    queue.Post(repost);
    EXPECT_EQ(queue.ProcessExpiries(), 1u);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(queue.HasWork());
    EXPECT_EQ(queue.ProcessExpiries(), 1u);
    EXPECT_EQ(runs, 2);
}

TEST(ExpiryQueueTest, WaitReturnsWithWorkFromAnotherThreadOrAtTheTimeout)
{
    CExpiryQueue queue;
    // With nothing queued, the wait ends at the timeout and reports 0.
    EXPECT_EQ(queue.WaitAndProcess(std::chrono::milliseconds(1)), 0u);

    std::atomic<bool> bRan{false};
    std::thread poster([&] { queue.Post([&] { bRan = true; }); });
    std::size_t ran = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Retries in 1-second waits under a 10-second deadline, since the post may land after a wait
    // has already timed out.
    while (ran == 0 && std::chrono::steady_clock::now() < deadline) {
        ran = queue.WaitAndProcess(std::chrono::seconds(1));
    }
    poster.join();
    EXPECT_EQ(ran, 1u);
    EXPECT_TRUE(bRan);
}

TEST(ExpiryQueueTest, WakeHandlerHearsEveryPostUntilSwitchedOff)
{
    CExpiryQueue queue;
    int wakes = 0;
    // The handler fires once per post while set. Clearing it stops the calls but not the queueing,
    // so three items still run.
    queue.SetWakeHandler([&] { ++wakes; });
    queue.Post([] {});
    queue.Post([] {});
    queue.SetWakeHandler(nullptr);
    queue.Post([] {});
    EXPECT_EQ(wakes, 2);
    EXPECT_EQ(queue.ProcessExpiries(), 3u);
}
