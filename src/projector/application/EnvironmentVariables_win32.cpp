/*
 * Reads and sets environment variables through the Win32 wide API. Reads grow their buffer until
 * the value fits, and writes update both the Win32 copy and the C runtime copy.
 */
#include "projector/application/EnvironmentVariables.h"

#include <windows.h>

#include <cstdlib>
#include <vector>

bool CEnvironmentVariables::Get(const std::wstring& strName, std::wstring& strValue) const
{
    if (strName.empty()) {
        return false;
    }
    std::vector<wchar_t> buffer(256);
    for (;;) {
        // Cleared first because a zero length means either a missing variable or an empty value,
        // and only the error code tells them apart.
        SetLastError(ERROR_SUCCESS);
        const DWORD length = GetEnvironmentVariableW(strName.c_str(), buffer.data(),
                                                     static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
                return false;
            }
            strValue.clear();
            return true;
        }
        // A value that fits returns its length without the terminator; a longer one returns the
        // size needed with it, so a 300-character value asks for 301, and the buffer grows once
        // before the retry.
        if (length < buffer.size()) {
            strValue.assign(buffer.data(), length);
            return true;
        }
        buffer.resize(length);
    }
}

// Both copies are set: the Win32 block that child processes inherit and the C runtime's, which
// _wgetenv and libraries built on it read.
bool CEnvironmentVariables::Set(const std::wstring& strName, const std::wstring& strValue)
{
    if (strName.empty() || strName.find(L'=') != std::wstring::npos) {
        return false;
    }
    if (!SetEnvironmentVariableW(strName.c_str(), strValue.c_str())) {
        return false;
    }
    const std::wstring strAssignment = strName + L"=" + strValue;
    return _wputenv(strAssignment.c_str()) == 0;
}
