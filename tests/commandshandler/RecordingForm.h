// A form that records every operation called on it, with its arguments as text, and answers
// from a table. Tests of the dispatcher, the modules and the events use it in place of a host form.
#pragma once

#include "commandshandler/CommandsHandlerForm.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

struct SFormCall
{
    std::wstring strName;
    // Texts as given; bools as "true"/"false", integers in decimal.
    std::vector<std::wstring> vArgs;

    bool operator==(const SFormCall& other) const
    {
        return strName == other.strName && vArgs == other.vArgs;
    }
};

class CRecordingForm : public CCommandsHandlerForm
{
public:
    explicit CRecordingForm(int id = 0, const std::wstring& strName = L"");
    ~CRecordingForm() override;

    std::vector<SFormCall> GetCalls() const;
    // The calls other than GetId, which lookups make all the time.
    std::vector<SFormCall> GetCallsWithoutId() const;
    void ClearCalls();

    // What an operation answers: the text itself, an integer read from it, or a bool ("false"
    // gives false; unset bools answer true, everything else answers empty or 0). GetId answers
    // the id given at construction.
    void SetAnswer(const std::wstring& strOperation, const std::wstring& strAnswer);
    void SetPointerAnswer(const std::wstring& strOperation, void* pAnswer);
    // Set to true when the form is destroyed.
    void SetDestroyedFlag(bool* pbDestroyed) { m_pbDestroyed = pbDestroyed; }

#define KIV_FORM_SLOT KIV_FORM_SLOT_OVERRIDE
#include "commandshandler/FormSlots.def"

private:
    void Record(const wchar_t* strName, std::vector<std::wstring> vArgs);
    // The answer to an operation, by the operation's result type.
    template <typename TResult> TResult Answer(const wchar_t* strName);

    mutable std::mutex m_mutex;
    std::vector<SFormCall> m_vCalls;
    std::map<std::wstring, std::wstring> m_mAnswers;
    std::map<std::wstring, void*> m_mPointerAnswers;
    // Character answers stay alive here until their operation is called again.
    std::map<std::wstring, std::wstring> m_mCharacterAnswers;
    bool* m_pbDestroyed = nullptr;
};
