/*
 * Keeps the Timer module's map from timer ids to CApplicationTimer objects and registers its
 * commands. The start, stop and stopAll commands call StartTimer, StopTimer and StopAllTimers.
 * Each timer runs on the shared timing service, whose expiries reach forms only when the host
 * drains the expiry queue. The singleton builds the queue, the service and the module together on
 * first use. Release deletes the commands before it stops and destroys the timers.
 */
#include "projector/timer/CommandsPluginApplicationTimer.h"

#include "commandshandler/CommandsHandler.h"
#include "projector/timer/ApplicationTimer.h"
#include "projector/timer/CommandTimer_start.h"
#include "projector/timer/CommandTimer_stop.h"
#include "projector/timer/CommandTimer_stopAll.h"
#include "projector/timer/ExpiryQueue.h"
#include "projector/timer/PlatformTimingService.h"
#include "projector/timer/TimingService.h"

namespace {

// Built together so that they are destroyed in the right order: module, service, queue.
struct SSingletonParts
{
    CExpiryQueue queue;
    // Members initialise in declaration order, so the service is built with a queue that already
    // exists.
    std::unique_ptr<CTimingService> pTimingService = CreatePlatformTimingService(queue);
    CCommandsPluginApplicationTimer module{CCommandsHandler::GetSingleton(), *pTimingService};
};

SSingletonParts& GetSingletonParts()
{
    static SSingletonParts parts;
    return parts;
}

} // namespace

CCommandsPluginApplicationTimer& CCommandsPluginApplicationTimer::GetSingleton()
{
    return GetSingletonParts().module;
}

CExpiryQueue& CCommandsPluginApplicationTimer::GetSingletonExpiryQueue()
{
    return GetSingletonParts().queue;
}

CCommandsPluginApplicationTimer::CCommandsPluginApplicationTimer(CCommandsHandler& commandsHandler,
                                                                 CTimingService& timingService)
    : CCommandsPlugin(L"kiv", L"1.0.0", CommandTable().name, true),
      m_commandsHandler(commandsHandler), m_timingService(timingService)
{}

CCommandsPluginApplicationTimer::~CCommandsPluginApplicationTimer()
{
    // Stops and frees every timer while the timing service is still alive, since the singleton
    // destroys the module before the service.
    CCommandsPluginApplicationTimer::Release();
}

bool CCommandsPluginApplicationTimer::Initialise()
{
// Each line of TimerCommands.def expands to one AddCommand, kept only when its flavours include
// this build's flavour.
#define KIV_COMMAND(flavours, name, cls, arguments, result, resultNote, summary)                   \
    if (kiv::commands::Includes(kiv::commands::EFlavours::flavours, kBuildFlavour)) {              \
        AddCommand(new cls(*this));                                                                \
    }
#include "projector/timer/TimerCommands.def"
    return true;
}

void CCommandsPluginApplicationTimer::Release()
{
    CCommandsPlugin::Release();
    ReleaseTimers();
}

// Nothing to do here, because expiries arrive through the expiry queue.
void CCommandsPluginApplicationTimer::OnUpdate() {}

void CCommandsPluginApplicationTimer::StartTimer(int formId, int timerId, int intervalMs,
                                                 bool bRepeat)
{
    std::unique_ptr<CApplicationTimer>& pEntry = m_mTimers[timerId];
    // For example, form 0's timer 1 is stopped and destroyed before form 1's timer 1 is created;
    // the new entry counts from 0 and raises its events in form 1.
    pEntry.reset();
    pEntry = std::make_unique<CApplicationTimer>(m_commandsHandler, m_timingService, formId);
    pEntry->Start(timerId, intervalMs, bRepeat);
}

void CCommandsPluginApplicationTimer::StopTimer(int timerId)
{
    const auto found = m_mTimers.find(timerId);
    if (found != m_mTimers.end()) {
        // Only stops the timer: the entry and its count stay visible to FindTimer.
        found->second->Stop();
    }
}

void CCommandsPluginApplicationTimer::StopAllTimers()
{
    for (auto& entry : m_mTimers) {
        entry.second->Stop();
    }
}

const CApplicationTimer* CCommandsPluginApplicationTimer::FindTimer(int timerId) const
{
    const auto found = m_mTimers.find(timerId);
    return found == m_mTimers.end() ? nullptr : found->second.get();
}

void CCommandsPluginApplicationTimer::ReleaseTimers()
{
    for (auto& entry : m_mTimers) {
        entry.second->Stop();
        entry.second.reset();
    }
    m_mTimers.clear();
}
