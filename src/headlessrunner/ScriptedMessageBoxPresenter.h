// Message boxes of a headless run: each is written as "box <flags> <caption>: <message>" and
// answered from the scripted list, then with the box's default button.
#pragma once

#include "system/MessageBoxPresenter.h"

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class CScriptedMessageBoxPresenter : public CMessageBoxPresenter
{
public:
    // Answers are KIV_MSGBOX_RESULT_* codes, used in order.
    explicit CScriptedMessageBoxPresenter(const std::vector<unsigned>& vAnswers = {});

    int Present(const std::wstring& message, const std::wstring& caption, unsigned flags,
                void* hwnd) override;

    void QueueAnswer(unsigned result);

    // "ok", "cancel", "yes", "no", "abort", "ignore", "retry" as KIV_MSGBOX_RESULT_* codes.
    static std::optional<unsigned> AnswerFromName(const std::wstring& strName);

private:
    std::mutex m_mutex;
    std::deque<unsigned> m_dAnswers;
};
