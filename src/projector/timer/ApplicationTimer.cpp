/*
 * Ties one movie timer to a system timer from the timing service and turns each expiry into a
 * Timer event in the form that started it. Start replaces any system timer the object already has.
 * The destructor stops it, relying on StopTimer's rule that no expiry is delivered afterwards,
 * because the expiry callback captures this.
 */
#include "projector/timer/ApplicationTimer.h"

#include "commandshandler/CommandsHandler.h"
#include "commandshandler/EventRaiser.h"

CApplicationTimer::CApplicationTimer(CCommandsHandler& commandsHandler,
                                     CTimingService& timingService, int formId)
    : m_commandsHandler(commandsHandler), m_timingService(timingService), m_formId(formId),
      m_pPeriod(timingService.HoldFinestPeriod())
{}

CApplicationTimer::~CApplicationTimer()
{
    Stop();
}

void CApplicationTimer::Start(int timerId, int intervalMs, bool bRepeat)
{
    // Stop first, so a system timer from an earlier Start is killed rather than left posting into
    // this object.
    Stop();
    m_timerId = timerId;
    m_systemTimer = m_timingService.StartTimer(intervalMs, bRepeat, [this] { OnExpiry(); });
}

void CApplicationTimer::Stop()
{
    if (m_systemTimer != CTimingService::kNoTimer) {
        m_timingService.StopTimer(m_systemTimer);
        // Reset, so a second Stop, such as the destructor's, does nothing.
        m_systemTimer = CTimingService::kNoTimer;
    }
}

void CApplicationTimer::OnExpiry()
{
    // A closed form silences the timer but does not stop it: the count runs on.
    if (CCommandsHandlerForm* pForm = m_commandsHandler.FindForm(m_formId)) {
        kiv::events::RaiseTimer(*pForm, m_timerId, m_count);
    }
    // The event carries the count of earlier expiries: the first expiry raises 0, the second 1.
    ++m_count;
}
