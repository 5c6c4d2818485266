// One timer a movie started: which form hears it, its system timer and its running count.
#pragma once

#include "projector/timer/TimingService.h"

#include <memory>

class CCommandsHandler;

class CApplicationTimer
{
public:
    // Holds the service's finest period for as long as the object lives.
    CApplicationTimer(CCommandsHandler& commandsHandler, CTimingService& timingService, int formId);
    ~CApplicationTimer();
    CApplicationTimer(const CApplicationTimer&) = delete;
    CApplicationTimer& operator=(const CApplicationTimer&) = delete;

    // A refused system timer leaves the object without one; it then never fires.
    void Start(int timerId, int intervalMs, bool bRepeat);
    void Stop();

    int GetCount() const { return m_count; }
    bool HasSystemTimer() const { return m_systemTimer != CTimingService::kNoTimer; }

private:
    // On the thread that runs commands.
    void OnExpiry();

    CCommandsHandler& m_commandsHandler;
    CTimingService& m_timingService;
    int m_timerId = 0;
    int m_formId;
    CTimingService::TimerId m_systemTimer = CTimingService::kNoTimer;
    std::shared_ptr<void> m_pPeriod;
    int m_count = 0;
};
