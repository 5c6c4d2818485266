#include "refgen/CaptureForm.h"

#include "commandshandler/BridgeTokens.h"

#include <type_traits>

namespace kiv::refgen {

namespace {

std::wstring Text(const std::wstring& value)
{
    return value;
}

std::wstring Text(bool value)
{
    return value ? L"true" : L"false";
}

std::wstring Text(int value)
{
    return std::to_wstring(value);
}

template <typename... TValues> std::vector<std::wstring> Texts(const TValues&... values)
{
    return {Text(values)...};
}

} // namespace

CCaptureForm::CCaptureForm(int id, const std::wstring& name) : m_id(id)
{
    SetName(name);
}

void CCaptureForm::Note(const wchar_t* slot, const std::vector<std::wstring>& arguments)
{
    const std::wstring name = slot;
    if (name == L"TransmitEventVariable" && arguments.size() == 2) {
        m_lines.push_back(arguments[0] + bridge::tokens::kFieldSeparator + arguments[1]);
    } else if (name == L"TransmitEventCallback" && arguments.size() == 1) {
        m_lines.push_back(arguments[0]);
    } else if (name == L"setvariable" && arguments.size() == 2) {
        m_lines.push_back(L"(movie variable " + arguments[0] + L" set to " + arguments[1] + L")");
    } else if (name == L"goToLabel" && arguments.size() == 1) {
        m_lines.push_back(L"(movie goes to frame label " + arguments[0] + L")");
    }
}

template <typename TResult> TResult CCaptureForm::Answer(const wchar_t* slot) const
{
    if constexpr (std::is_same_v<TResult, int>) {
        return std::wstring(slot) == L"GetId" ? m_id : 0;
    } else if constexpr (std::is_same_v<TResult, bool>) {
        return true;
    } else if constexpr (!std::is_void_v<TResult>) {
        return TResult{};
    }
}

#define KIV_FORM_SLOT(flavour, result, name, params, args)                                         \
    KIV_FORM_SLOT_IN(                                                                              \
        flavour, result CCaptureForm::name params {                                                \
            Note(L"" #name, Texts args);                                                           \
            return Answer<result>(L"" #name);                                                      \
        })
#include "commandshandler/FormSlots.def"

} // namespace kiv::refgen
