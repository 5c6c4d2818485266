#include "headlessrunner/ScriptedMessageBoxPresenter.h"

#include "headlessrunner/HeadlessOutput.h"
#include "system/MessageBox.h"
#include "system/MessageBoxButtons.h"

#include <utility>

CScriptedMessageBoxPresenter::CScriptedMessageBoxPresenter(const std::vector<unsigned>& vAnswers)
    : m_dAnswers(vAnswers.begin(), vAnswers.end())
{}

int CScriptedMessageBoxPresenter::Present(const std::wstring& message, const std::wstring& caption,
                                          unsigned flags, void*)
{
    CHeadlessOutput::GetSingleton().Box(flags, caption, message);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_dAnswers.empty()) {
        return static_cast<int>(GetDefaultMessageBoxResult(flags));
    }
    const unsigned answer = m_dAnswers.front();
    m_dAnswers.pop_front();
    return static_cast<int>(answer);
}

void CScriptedMessageBoxPresenter::QueueAnswer(unsigned result)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_dAnswers.push_back(result);
}

std::optional<unsigned> CScriptedMessageBoxPresenter::AnswerFromName(const std::wstring& strName)
{
    static const std::pair<const wchar_t*, unsigned> kAnswers[] = {
        {L"ok", KIV_MSGBOX_RESULT_OK},       {L"cancel", KIV_MSGBOX_RESULT_CANCEL},
        {L"yes", KIV_MSGBOX_RESULT_YES},     {L"no", KIV_MSGBOX_RESULT_NO},
        {L"abort", KIV_MSGBOX_RESULT_ABORT}, {L"ignore", KIV_MSGBOX_RESULT_IGNORE},
        {L"retry", KIV_MSGBOX_RESULT_RETRY},
    };
    for (const auto& [pName, result] : kAnswers) {
        if (strName == pName) {
            return result;
        }
    }
    return std::nullopt;
}
