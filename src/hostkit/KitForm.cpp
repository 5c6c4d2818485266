#include "hostkit/KitForm.h"

void CKitForm::EnableExitHandler()
{
    m_bExitHandler = true;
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
