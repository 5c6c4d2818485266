// Records every box instead of showing it; answers from a script of result codes, then with the
// default button. For tests and headless runs.
#pragma once

#include "system/MessageBoxPresenter.h"

#include <deque>
#include <mutex>
#include <string>
#include <vector>

struct SRecordedMessageBox
{
    std::wstring strMessage;
    std::wstring strCaption;
    unsigned flags;
};

class CRecordingMessageBoxPresenter : public CMessageBoxPresenter
{
public:
    int Present(const std::wstring& message, const std::wstring& caption, unsigned flags,
                void* hwnd) override;

    // Queues the answer for a coming box; answers are used in the order queued.
    void QueueResult(int result);
    std::vector<SRecordedMessageBox> GetRecorded() const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<SRecordedMessageBox> m_vRecorded;
    std::deque<int> m_dScripted;
};
