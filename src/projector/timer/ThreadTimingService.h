// The portable timing service: one worker thread keeps every deadline on the steady clock and
// hands expiries to the delivery. Periodic deadlines advance from the previous deadline, not from
// the moment of firing, so lateness never accumulates.
#pragma once

#include "projector/timer/TimingService.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

class CExpiryDelivery;
class CExpiryTarget;

class CThreadTimingService : public CTimingService
{
public:
    explicit CThreadTimingService(CExpiryDelivery& delivery);
    ~CThreadTimingService() override;
    CThreadTimingService(const CThreadTimingService&) = delete;
    CThreadTimingService& operator=(const CThreadTimingService&) = delete;

    TimerId StartTimer(int intervalMs, bool bRepeat, std::function<void()> onExpiry) override;
    void StopTimer(TimerId id) override;

private:
    using Clock = std::chrono::steady_clock;

    struct STimer
    {
        std::shared_ptr<CExpiryTarget> pTarget;
        Clock::time_point deadline;
        Clock::duration period;
        bool bRepeat;
        // A fired one-shot timer: kept only so that stopping can still drop its expiry.
        bool bSpent;
    };

    void Run();
    // Under the lock: posts the due timers and moves their deadlines on.
    void FireDue(Clock::time_point now);

    CExpiryDelivery& m_delivery;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<TimerId, STimer> m_mTimers;
    // Ids are never reused, so a late stop cannot hit a newer timer.
    TimerId m_nextId = 1;
    bool m_bQuit = false;
    // Started with the first timer: a module that never starts one costs no thread.
    std::thread m_thread;
};
