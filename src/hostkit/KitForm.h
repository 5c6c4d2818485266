// What every host form shares beyond the per-form interface: the Windows exit-handler switch,
// which each form keeps for itself, and the Mac queue of function-call strings that the movie
// fetches with "collectEvents". A host derives its form from this class and implements the rest.
#pragma once

#include "commandshandler/CommandsHandlerForm.h"
#include "hostkit/WindowRules.h"

#include <mutex>
#include <string>
#include <vector>

class CKitForm : public CCommandsHandlerForm
{
public:
    void EnableExitHandler() override;

    // Carries out what the window rules decided for this form: hiding and closing through the
    // form's own operations, the two below through its host.
    void Apply(EWindowOutcome outcome);
    // Keep the window, stop its movie's playback.
    virtual void StopPlayback() = 0;
    // The main form goes: its fade-out if it fades, then the end of the run.
    virtual void EndRun() = 0;

    bool IsExitHandlerOn() const { return m_bExitHandler; }

    // Mac: a function-call string for the movie to collect; safe from any thread.
    void QueueCall(const std::wstring& strCall);
    // Every waiting string, oldest first; the queue is empty afterwards.
    std::vector<std::wstring> TakeQueuedCalls();

private:
    bool m_bExitHandler = false;
    std::mutex m_queueLock;
    std::vector<std::wstring> m_vQueuedCalls;
};
