// The Windows timing service: one multimedia timer event per timer at the finest period of the
// timer device. The system calls back on its own timer thread; the expiry is handed to the delivery
// from there.
#pragma once

#include "projector/timer/TimingService.h"

#include <map>
#include <memory>
#include <mutex>

class CExpiryDelivery;
class CExpiryTarget;

class CMultimediaTimingService : public CTimingService
{
public:
    explicit CMultimediaTimingService(CExpiryDelivery& delivery);
    ~CMultimediaTimingService() override;
    CMultimediaTimingService(const CMultimediaTimingService&) = delete;
    CMultimediaTimingService& operator=(const CMultimediaTimingService&) = delete;

    TimerId StartTimer(int intervalMs, bool bRepeat, std::function<void()> onExpiry) override;
    void StopTimer(TimerId id) override;
    std::shared_ptr<void> HoldFinestPeriod() override;

    // The device's smallest period, but not more than its largest.
    unsigned GetResolution() const { return m_resolution; }

private:
    struct STimer
    {
        // 0 once a one-shot timer fired: the system has freed its event.
        unsigned eventId;
        std::shared_ptr<CExpiryTarget> pTarget;
        bool bRepeat;
    };

    // On the system's timer thread.
    void Expire(unsigned eventId);
    friend struct SMultimediaCallback;

    CExpiryDelivery& m_delivery;
    unsigned m_resolution = 1;
    std::mutex m_mutex;
    // Own ids, never reused: the system reuses event ids, and a stop aimed at a spent one-shot
    // timer must not kill a newer timer that got its event id.
    std::map<TimerId, STimer> m_mTimers;
    std::map<unsigned, TimerId> m_mEvents;
    TimerId m_nextId = 1;
};
