#include "projector/timer/MultimediaTimingService.h"

#include "projector/timer/ExpiryTarget.h"

#include <windows.h>

#include <mmsystem.h>

#include <utility>
#include <vector>

struct SMultimediaCallback
{
    static void CALLBACK OnTimer(UINT eventId, UINT /*message*/, DWORD_PTR user, DWORD_PTR /*dw1*/,
                                 DWORD_PTR /*dw2*/)
    {
        reinterpret_cast<CMultimediaTimingService*>(user)->Expire(eventId);
    }
};

namespace {

// The period request of one timer object, given back when the last holder lets go.
class CPeriodRequest
{
public:
    explicit CPeriodRequest(UINT period) : m_period(period), m_bHeld(timeBeginPeriod(period) == 0)
    {}
    ~CPeriodRequest()
    {
        if (m_bHeld) {
            timeEndPeriod(m_period);
        }
    }
    CPeriodRequest(const CPeriodRequest&) = delete;
    CPeriodRequest& operator=(const CPeriodRequest&) = delete;

private:
    UINT m_period;
    bool m_bHeld;
};

} // namespace

CMultimediaTimingService::CMultimediaTimingService(CExpiryDelivery& delivery) : m_delivery(delivery)
{
    TIMECAPS caps{};
    if (timeGetDevCaps(&caps, sizeof(caps)) == 0 && caps.wPeriodMin > 0) {
        m_resolution = caps.wPeriodMin < caps.wPeriodMax ? caps.wPeriodMin : caps.wPeriodMax;
    }
}

CMultimediaTimingService::~CMultimediaTimingService()
{
    std::vector<UINT> vEvents;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& entry : m_mTimers) {
            entry.second.pTarget->Disarm();
            if (entry.second.eventId != 0) {
                vEvents.push_back(entry.second.eventId);
            }
        }
        m_mTimers.clear();
        m_mEvents.clear();
    }
    for (UINT eventId : vEvents) {
        timeKillEvent(eventId);
    }
}

CTimingService::TimerId CMultimediaTimingService::StartTimer(int intervalMs, bool bRepeat,
                                                             std::function<void()> onExpiry)
{
    // Held across timeSetEvent so that a first expiry arriving at once waits for the entry. The
    // system calls back outside the lock that timeSetEvent takes, so this cannot deadlock.
    std::lock_guard<std::mutex> lock(m_mutex);
    const UINT kind =
        (bRepeat ? TIME_PERIODIC : TIME_ONESHOT) | TIME_CALLBACK_FUNCTION | TIME_KILL_SYNCHRONOUS;
    // Intervals of 0 or less are outside the device's range: the system refuses them.
    const MMRESULT eventId =
        timeSetEvent(static_cast<UINT>(intervalMs), m_resolution, &SMultimediaCallback::OnTimer,
                     reinterpret_cast<DWORD_PTR>(this), kind);
    if (eventId == 0) {
        return kNoTimer;
    }
    const TimerId id = m_nextId++;
    if (m_nextId == kNoTimer) {
        m_nextId = 1;
    }
    m_mTimers[id] = STimer{eventId, std::make_shared<CExpiryTarget>(std::move(onExpiry)), bRepeat};
    m_mEvents[eventId] = id;
    return id;
}

void CMultimediaTimingService::StopTimer(TimerId id)
{
    UINT eventId = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_mTimers.find(id);
        if (found == m_mTimers.end()) {
            return;
        }
        found->second.pTarget->Disarm();
        eventId = found->second.eventId;
        m_mEvents.erase(eventId);
        m_mTimers.erase(found);
    }
    // Outside the lock: a synchronous kill waits for a callback that may be waiting for the lock.
    if (eventId != 0) {
        timeKillEvent(eventId);
    }
}

std::shared_ptr<void> CMultimediaTimingService::HoldFinestPeriod()
{
    return std::make_shared<CPeriodRequest>(m_resolution);
}

void CMultimediaTimingService::Expire(unsigned eventId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto event = m_mEvents.find(eventId);
    if (event == m_mEvents.end()) {
        return;
    }
    const auto timer = m_mTimers.find(event->second);
    if (timer == m_mTimers.end()) {
        return;
    }
    CExpiryTarget::Post(m_delivery, timer->second.pTarget);
    if (!timer->second.bRepeat) {
        // Spent: the system frees the event id, which a later timer may get again. The entry
        // stays so that stopping still drops the expiry just posted.
        timer->second.eventId = 0;
        m_mEvents.erase(event);
    }
}
