// A form's queue of function-call strings waiting for the movie to collect them: filled by event
// raising, emptied by "collectEvents", possibly on different threads.
#pragma once

#include <mutex>
#include <string>
#include <vector>

class CFormCallQueue
{
public:
    void Append(const std::wstring& strCall);
    // Everything queued, oldest first; the queue is empty afterwards.
    std::vector<std::wstring> TakeAll();

private:
    std::mutex m_lock;
    std::vector<std::wstring> m_vCalls;
};
