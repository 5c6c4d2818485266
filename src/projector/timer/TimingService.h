// The clock behind the Timer module. Each host brings its own (multimedia timers on Windows,
// run-loop timers on the Mac); a portable one runs on a worker thread. Every service hands its
// expiries to a CExpiryDelivery, so the callbacks run on the thread that runs commands.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class CTimingService
{
public:
    using TimerId = std::uint32_t;
    static constexpr TimerId kNoTimer = 0;

    virtual ~CTimingService() = default;

    // Fires after intervalMs, then every intervalMs when bRepeat, else once. kNoTimer when the
    // service refuses (intervals of 0 or less among others): that timer never fires.
    virtual TimerId StartTimer(int intervalMs, bool bRepeat, std::function<void()> onExpiry) = 0;
    // On the delivery thread. No expiry of the timer is delivered after this returns, not even one
    // already on its way; unknown ids are ignored. A fired one-shot timer is remembered until it
    // is stopped too, so every started timer must be stopped in the end.
    virtual void StopTimer(TimerId id) = 0;

    // Asks for the finest timer period the system offers for as long as the answer is kept.
    // Services without such a setting answer null.
    virtual std::shared_ptr<void> HoldFinestPeriod() { return nullptr; }
};
