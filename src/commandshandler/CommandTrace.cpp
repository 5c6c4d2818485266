#include "commandshandler/CommandTrace.h"

namespace kiv::dispatch {

namespace {

// Secure variables are the package's secrets and global variables may carry the same; a debugger
// attached to a shipped program must not be able to read them off the trace.
bool ResultIsSecret(const std::wstring& strFunction)
{
    return strFunction == L"kiv.Application.getSecureVar" ||
           strFunction == L"kiv.Application.getGlobalVar";
}

} // namespace

std::wstring TraceCallLine(std::wstring_view function, std::wstring_view params)
{
    constexpr std::wstring_view kBetween = L" - ";
    std::wstring strLine;
    strLine.reserve(function.size() + kBetween.size() + params.size() + 1);
    strLine.append(function).append(kBetween).append(params).append(1, L'\n');
    return strLine;
}

std::wstring TraceResultLine(const std::wstring& strFunction, const std::wstring& strResult)
{
    const std::wstring strLength = std::to_wstring(strResult.size());
    const std::wstring strShown =
        ResultIsSecret(strFunction) ? L"(hidden, " + strLength + L" characters)" : strResult;
    return strShown + L"\nsize = " + strLength + L"\n";
}

} // namespace kiv::dispatch
