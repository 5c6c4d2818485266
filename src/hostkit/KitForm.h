// What every host form shares beyond the per-form interface: the Windows exit-handler switch,
// which each form keeps for itself, and the Mac queue of function-call strings that the movie
// fetches with "collectEvents". A host derives its form from this class and implements the rest.
#pragma once

#include "commandshandler/CommandsHandlerForm.h"
#include "hostkit/WindowRules.h"

#include <cstddef>
#include <deque>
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

    // The host also pushes every string to this form's movie, so the queue is only for a movie
    // that collects as well. Until the movie first collects, the queue keeps the newest
    // kPushedQueueLimit strings: one that never collects cannot make it grow without end, and
    // one that does collect loses nothing from then on.
    void SetPushedDelivery(bool bPushed);
    static constexpr std::size_t kPushedQueueLimit = 1024;

private:
    bool m_bExitHandler = false;
    std::mutex m_queueLock;
    std::deque<std::wstring> m_queuedCalls;
    bool m_bPushed = false;
    bool m_bCollected = false;
};
