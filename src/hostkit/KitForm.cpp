#include "hostkit/KitForm.h"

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
    m_vQueuedCalls.push_back(strCall);
}

std::vector<std::wstring> CKitForm::TakeQueuedCalls()
{
    std::vector<std::wstring> vCalls;
    const std::lock_guard<std::mutex> lock(m_queueLock);
    vCalls.swap(m_vQueuedCalls);
    return vCalls;
}
