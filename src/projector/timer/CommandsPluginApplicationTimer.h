// "kiv.Application.Timer": timers a movie starts under ids of its own, each raising its event in
// the form that started it at every expiry.
#pragma once

#include "commandsplugin/CommandTable.h"
#include "commandsplugin/CommandsPlugin.h"

#include <cstdint>
#include <map>
#include <memory>

class CApplicationTimer;
class CCommandsHandler;
class CExpiryQueue;
class CTimingService;

class CCommandsPluginApplicationTimer : public CCommandsPlugin
{
public:
    // Runs on the platform's timing service, whose expiries wait in GetSingletonExpiryQueue.
    static CCommandsPluginApplicationTimer& GetSingleton();
    // The host drains this queue on the thread that runs commands (or hooks its wake handler).
    static CExpiryQueue& GetSingletonExpiryQueue();

    // Separate instances serve tests and hosts with a timing service of their own. Neither
    // argument is owned; both must outlive the module.
    CCommandsPluginApplicationTimer(CCommandsHandler& commandsHandler,
                                    CTimingService& timingService);
    ~CCommandsPluginApplicationTimer() override;

    // The module's name and commands (TimerCommands.def).
    static const kiv::commands::SModuleTable& CommandTable();

    bool Initialise() override;
    // Deletes the commands, then stops and destroys every timer.
    void Release() override;
    void OnUpdate() override;

    // Replaces what the id named: the earlier timer is stopped and destroyed first, so no timer is
    // left running out of reach.
    void StartTimer(int formId, int timerId, int intervalMs, bool bRepeat);
    void StopTimer(int timerId);
    // In id order.
    void StopAllTimers();

    // The entry under the id, spent or stopped ones included; null when never started.
    const CApplicationTimer* FindTimer(int timerId) const;

private:
    void ReleaseTimers();

    CCommandsHandler& m_commandsHandler;
    CTimingService& m_timingService;
    std::map<std::int32_t, std::unique_ptr<CApplicationTimer>> m_mTimers;
};
