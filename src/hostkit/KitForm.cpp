/*
 * Implements the form behaviour all hosts share: carrying out window-rule outcomes, and a
 * mutex-guarded queue of call strings that any thread may fill and the movie empties.
 */
#include "hostkit/KitForm.h"

#include <iterator>

void CKitForm::EnableExitHandler()
{
    m_bExitHandler = true;
}

void CKitForm::Apply(EWindowOutcome outcome)
{
    switch (outcome) {
    case EWindowOutcome::Keep:
        break;
    case EWindowOutcome::StopMovie:
        StopPlayback();
        break;
    case EWindowOutcome::Hide:
        hide();
        break;
    case EWindowOutcome::Close:
        close();
        break;
    case EWindowOutcome::EndApplication:
        EndRun();
        break;
    }
}

void CKitForm::QueueCall(const std::wstring& strCall)
{
    const std::lock_guard<std::mutex> lock(m_queueLock);
    m_queuedCalls.push_back(strCall);
    // The cap applies only while delivery is pushed and nothing has collected yet; dropping the
    // oldest string keeps the queue at kPushedQueueLimit entries at most.
    if (m_bPushed && !m_bCollected && m_queuedCalls.size() > kPushedQueueLimit) {
        m_queuedCalls.pop_front();
    }
}

std::vector<std::wstring> CKitForm::TakeQueuedCalls()
{
    std::deque<std::wstring> calls;
    {
        const std::lock_guard<std::mutex> lock(m_queueLock);
        // Swapping under the lock empties the queue in one step, and the strings are moved out
        // after the lock is released.
        calls.swap(m_queuedCalls);
        m_bCollected = true;
    }
    return std::vector<std::wstring>(std::make_move_iterator(calls.begin()),
                                     std::make_move_iterator(calls.end()));
}

void CKitForm::SetPushedDelivery(bool bPushed)
{
    const std::lock_guard<std::mutex> lock(m_queueLock);
    m_bPushed = bPushed;
}
