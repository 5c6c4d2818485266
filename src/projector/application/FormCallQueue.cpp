/*
 * Mutex-guarded call queue: Append adds at the end, and TakeAll swaps the whole vector out under
 * the lock, leaving the queue empty in constant time.
 */
#include "projector/application/FormCallQueue.h"

void CFormCallQueue::Append(const std::wstring& strCall)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_vCalls.push_back(strCall);
}

std::vector<std::wstring> CFormCallQueue::TakeAll()
{
    std::vector<std::wstring> vTaken;
    std::lock_guard<std::mutex> lock(m_lock);
    vTaken.swap(m_vCalls);
    return vTaken;
}
