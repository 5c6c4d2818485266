#include "projector/timer/ThreadTimingService.h"

#include "projector/timer/ExpiryTarget.h"

#include <utility>

CThreadTimingService::CThreadTimingService(CExpiryDelivery& delivery) : m_delivery(delivery) {}

CThreadTimingService::~CThreadTimingService()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bQuit = true;
        for (auto& entry : m_mTimers) {
            entry.second.pTarget->Disarm();
        }
        m_mTimers.clear();
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

CTimingService::TimerId CThreadTimingService::StartTimer(int intervalMs, bool bRepeat,
                                                         std::function<void()> onExpiry)
{
    if (intervalMs <= 0) {
        return kNoTimer;
    }
    const Clock::duration period = std::chrono::milliseconds(intervalMs);
    TimerId id = kNoTimer;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bQuit) {
            return kNoTimer;
        }
        id = m_nextId++;
        if (m_nextId == kNoTimer) {
            m_nextId = 1;
        }
        m_mTimers[id] = STimer{std::make_shared<CExpiryTarget>(std::move(onExpiry)),
                               Clock::now() + period, period, bRepeat, false};
        if (!m_thread.joinable()) {
            m_thread = std::thread([this] { Run(); });
        }
    }
    m_wake.notify_all();
    return id;
}

void CThreadTimingService::StopTimer(TimerId id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_mTimers.find(id);
    if (found == m_mTimers.end()) {
        return;
    }
    // Expiries already posted are dropped by the target; the delivery thread is this thread.
    found->second.pTarget->Disarm();
    m_mTimers.erase(found);
}

void CThreadTimingService::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_bQuit) {
        Clock::time_point next = Clock::time_point::max();
        for (const auto& entry : m_mTimers) {
            if (!entry.second.bSpent && entry.second.deadline < next) {
                next = entry.second.deadline;
            }
        }
        if (next == Clock::time_point::max()) {
            m_wake.wait(lock);
            continue;
        }
        if (Clock::now() < next) {
            // Woken early by a start or stop: the earliest deadline is worked out again.
            m_wake.wait_until(lock, next);
            continue;
        }
        FireDue(Clock::now());
    }
}

void CThreadTimingService::FireDue(Clock::time_point now)
{
    for (auto& entry : m_mTimers) {
        STimer& timer = entry.second;
        if (timer.bSpent || timer.deadline > now) {
            continue;
        }
        // Posting takes only the delivery's own lock, which is never held while work runs.
        CExpiryTarget::Post(m_delivery, timer.pTarget);
        if (!timer.bRepeat) {
            timer.bSpent = true;
            continue;
        }
        timer.deadline += timer.period;
        // After a stall of a whole period or more (a suspended machine, a starved thread) the
        // missed ticks are dropped rather than fired in a burst; the phase stays on its grid.
        if (timer.deadline <= now) {
            const auto missed = (now - timer.deadline) / timer.period + 1;
            timer.deadline += missed * timer.period;
        }
    }
}
