// A recording form that also notes which thread raised each event, and reads the timer ticks back
// out of the raised calls.
#pragma once

#include "commandshandler/RecordingForm.h"

#include <mutex>
#include <thread>
#include <vector>

struct STick
{
    int timerId;
    int count;

    bool operator==(const STick& other) const
    {
        return timerId == other.timerId && count == other.count;
    }
};

class CTickRecordingForm : public CRecordingForm
{
public:
    using CRecordingForm::CRecordingForm;

    bool TransmitEventVariable(const std::wstring& strFunction,
                               const std::wstring& strJoinedArguments) override;
    bool TransmitEventCallback(const std::wstring& strInvokeXml) override;

    // One tick per "onAppTimer<id>" call; the call after it must be the matching event, otherwise
    // the tick is reported with count -1.
    std::vector<STick> GetTicks() const;
    std::vector<std::thread::id> GetEventThreads() const;

private:
    void NoteThread();

    mutable std::mutex m_threadMutex;
    std::vector<std::thread::id> m_vThreads;
};
