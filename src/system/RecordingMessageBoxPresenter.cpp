#include "system/RecordingMessageBoxPresenter.h"

#include "system/MessageBoxButtons.h"

int CRecordingMessageBoxPresenter::Present(const std::wstring& message, const std::wstring& caption,
                                           unsigned flags, void* /*hwnd*/)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vRecorded.push_back({message, caption, flags});
    if (m_dScripted.empty()) {
        return static_cast<int>(GetDefaultMessageBoxResult(flags));
    }
    const int result = m_dScripted.front();
    m_dScripted.pop_front();
    return result;
}

void CRecordingMessageBoxPresenter::QueueResult(int result)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_dScripted.push_back(result);
}

std::vector<SRecordedMessageBox> CRecordingMessageBoxPresenter::GetRecorded() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_vRecorded;
}

void CRecordingMessageBoxPresenter::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vRecorded.clear();
    m_dScripted.clear();
}
