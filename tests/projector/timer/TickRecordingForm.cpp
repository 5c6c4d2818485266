/*
 * Records which thread raised each event and reads timer ticks back out of the recorded calls.
 * Both transmit overrides note the calling thread under a mutex and then hand the call to the base
 * recording form, so the test thread can read the thread list while events are still arriving.
 * GetTicks walks the recorded calls in order and pairs each onAppTimer call with the dispatch call
 * that must come right after it.
 */
#include "projector/timer/TickRecordingForm.h"

#include "commandshandler/BridgeTokens.h"
#include "commandshandler/FunctionCallString.h"
#include "system/SysStringHelper.h"

namespace {

// Calls whose function name starts with this prefix are the ticks; whatever follows the prefix is
// the timer id.
const std::wstring kDirectPrefix = L"onAppTimer";

} // namespace

bool CTickRecordingForm::TransmitEventVariable(const std::wstring& strFunction,
                                               const std::wstring& strJoinedArguments)
{
    // Noted before forwarding, so every transmitted call is counted whether or not the base
    // recording accepts it.
    NoteThread();
    return CRecordingForm::TransmitEventVariable(strFunction, strJoinedArguments);
}

bool CTickRecordingForm::TransmitEventCallback(const std::wstring& strInvokeXml)
{
    NoteThread();
    return CRecordingForm::TransmitEventCallback(strInvokeXml);
}

void CTickRecordingForm::NoteThread()
{
    std::lock_guard<std::mutex> lock(m_threadMutex);
    m_vThreads.push_back(std::this_thread::get_id());
}

std::vector<std::thread::id> CTickRecordingForm::GetEventThreads() const
{
    std::lock_guard<std::mutex> lock(m_threadMutex);
    return m_vThreads;
}

std::vector<STick> CTickRecordingForm::GetTicks() const
{
    const CSysStringHelper& helper = CSysStringHelper::GetSingleton();
    const std::vector<SFormCall> vCalls = GetCallsWithoutId();
    std::vector<STick> vTicks;
    for (std::size_t i = 0; i < vCalls.size(); ++i) {
        const SFormCall& call = vCalls[i];
        // Skips every call that is not a TransmitEventVariable whose function name begins with the
        // prefix, such as dispatch calls and callbacks.
        if (call.strName != L"TransmitEventVariable" ||
            call.vArgs.at(0).compare(0, kDirectPrefix.size(), kDirectPrefix) != 0) {
            continue;
        }
        const std::wstring strId = call.vArgs[0].substr(kDirectPrefix.size());
        const std::wstring& strCount = call.vArgs[1];
        // The count stays -1 unless the following call confirms it, so a missing or mismatched
        // event shows up in the tick list.
        STick tick{helper.ToInt(strId), -1};
        // For id 3 and count 0, the text joined here is
        // "Timer3{}Application.Timer{}{}count<{z}>0", which the next call must carry as its
        // arguments.
        const std::wstring strExpectedEvent = kiv::bridge::JoinCallArguments(
            L"Timer" + strId + L"{}Application.Timer{}{}count<{z}>" + strCount, L"{}");
        if (i + 1 < vCalls.size() && vCalls[i + 1].strName == L"TransmitEventVariable" &&
            vCalls[i + 1].vArgs.at(0) == kiv::bridge::tokens::kDispatchEventFunction &&
            vCalls[i + 1].vArgs.at(1) == strExpectedEvent) {
            tick.count = helper.ToInt(strCount);
        }
        vTicks.push_back(tick);
    }
    return vTicks;
}
