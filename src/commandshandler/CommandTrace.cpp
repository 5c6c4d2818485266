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

std::wstring TraceCallLine(const std::wstring& strFunction, const std::wstring& strParams)
{
    return strFunction + L" - " + strParams + L"\n";
}

std::wstring TraceResultLine(const std::wstring& strFunction, const std::wstring& strResult)
{
    const std::wstring strLength = std::to_wstring(strResult.size());
    const std::wstring strShown =
        ResultIsSecret(strFunction) ? L"(hidden, " + strLength + L" characters)" : strResult;
    return strShown + L"\nsize = " + strLength + L"\n";
}

} // namespace kiv::dispatch
