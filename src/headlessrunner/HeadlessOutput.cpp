#include "headlessrunner/HeadlessOutput.h"

#include "system/SysStringHelper.h"

#include <cstdio>

CHeadlessOutput& CHeadlessOutput::GetSingleton()
{
    static CHeadlessOutput output;
    return output;
}

void CHeadlessOutput::WriteLine(const std::wstring& strLine)
{
    std::wstring strSafe;
    strSafe.reserve(strLine.size() + 1);
    for (wchar_t c : strLine) {
        if (c == L'\r') {
            strSafe += L"&#13;";
        } else if (c == L'\n') {
            strSafe += L"&#10;";
        } else {
            strSafe += c;
        }
    }
    std::string strBytes = CSysStringHelper::GetSingleton().ToUTF8(strSafe);
    strBytes += '\n';
    std::lock_guard<std::mutex> lock(m_mutex);
    std::fwrite(strBytes.data(), 1, strBytes.size(), stdout);
    std::fflush(stdout);
}
