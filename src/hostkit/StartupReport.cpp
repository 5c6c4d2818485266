/*
 * Reads the variable that suppresses the error box and formats the single diagnostic line for a
 * failed start.
 */
#include "hostkit/StartupReport.h"

#include <cstdlib>
#include <cstring>

namespace kiv::hostkit {

bool IsErrorBoxSuppressed()
{
    const char* pValue = std::getenv(kNoErrorBoxVariable);
    return pValue != nullptr && *pValue != '\0' && std::strcmp(pValue, "0") != 0;
}

std::wstring StartupFailureLine(const std::wstring& strProgram, const std::wstring& strReason,
                                const std::wstring& strFallback)
{
    std::wstring strLine = strProgram + L": start-up failed: ";
    strLine += strReason.empty() ? strFallback : strReason;
    // Both \n and \r become spaces, so "a\r\nb" becomes "a  b", with two spaces.
    for (wchar_t& c : strLine) {
        if (c == L'\n' || c == L'\r') {
            c = L' ';
        }
    }
    return strLine;
}

} // namespace kiv::hostkit
