#include "commandshandler/RecordingForm.h"

#include "system/SysStringHelper.h"

#include <utility>

namespace {

// Texts as given, bools as "true"/"false", integers in decimal.
std::wstring ArgumentText(const std::wstring& str)
{
    return str;
}

std::wstring ArgumentText(bool b)
{
    return b ? L"true" : L"false";
}

std::wstring ArgumentText(int value)
{
    return std::to_wstring(value);
}

template <typename... TArgs> std::vector<std::wstring> ArgumentTexts(const TArgs&... args)
{
    return {ArgumentText(args)...};
}

} // namespace

CRecordingForm::CRecordingForm(int id, const std::wstring& strName)
{
    SetName(strName);
    SetAnswer(L"GetId", std::to_wstring(id));
}

CRecordingForm::~CRecordingForm()
{
    if (m_pbDestroyed != nullptr) {
        *m_pbDestroyed = true;
    }
}

std::vector<SFormCall> CRecordingForm::GetCalls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_vCalls;
}

std::vector<SFormCall> CRecordingForm::GetCallsWithoutId() const
{
    std::vector<SFormCall> vCalls;
    for (SFormCall& call : GetCalls()) {
        if (call.strName != L"GetId") {
            vCalls.push_back(std::move(call));
        }
    }
    return vCalls;
}

void CRecordingForm::ClearCalls()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vCalls.clear();
}

void CRecordingForm::SetAnswer(const std::wstring& strOperation, const std::wstring& strAnswer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mAnswers[strOperation] = strAnswer;
}

void CRecordingForm::SetPointerAnswer(const std::wstring& strOperation, void* pAnswer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mPointerAnswers[strOperation] = pAnswer;
}

void CRecordingForm::Record(const wchar_t* strName, std::vector<std::wstring> vArgs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vCalls.push_back({strName, std::move(vArgs)});
}

template <> void CRecordingForm::Answer<void>(const wchar_t*) {}

template <> std::wstring CRecordingForm::Answer<std::wstring>(const wchar_t* strName)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_mAnswers.find(strName);
    return found == m_mAnswers.end() ? std::wstring() : found->second;
}

template <> int CRecordingForm::Answer<int>(const wchar_t* strName)
{
    return CSysStringHelper::GetSingleton().ToInt(Answer<std::wstring>(strName));
}

template <> bool CRecordingForm::Answer<bool>(const wchar_t* strName)
{
    return Answer<std::wstring>(strName) != L"false";
}

template <> void* CRecordingForm::Answer<void*>(const wchar_t* strName)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_mPointerAnswers.find(strName);
    return found == m_mPointerAnswers.end() ? nullptr : found->second;
}

template <> const wchar_t* CRecordingForm::Answer<const wchar_t*>(const wchar_t* strName)
{
    std::wstring strAnswer = Answer<std::wstring>(strName);
    std::lock_guard<std::mutex> lock(m_mutex);
    std::wstring& strKept = m_mCharacterAnswers[strName];
    strKept = std::move(strAnswer);
    return strKept.c_str();
}

// Every slot records its name and arguments, then answers from the table.
#define KIV_FORM_SLOT(flavour, result, name, params, args)                                         \
    KIV_FORM_SLOT_IN(                                                                              \
        flavour, result CRecordingForm::name params {                                              \
            Record(L"" #name, ArgumentTexts args);                                                 \
            return Answer<result>(L"" #name);                                                      \
        })
#include "commandshandler/FormSlots.def"
