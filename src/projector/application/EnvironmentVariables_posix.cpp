/*
 * Reads and sets environment variables on POSIX. Names and values are converted to UTF-8 and
 * passed to getenv and setenv, after screening out names the C functions would misread.
 */
#include "projector/application/EnvironmentVariables.h"

#include "system/SysStringHelper.h"

#include <cstdlib>

namespace {

// setenv refuses names with '=', but an empty name or one with a zero would be cut silently.
bool IsUsableName(const std::string& strName)
{
    return !strName.empty() && strName.find('=') == std::string::npos &&
           strName.find('\0') == std::string::npos;
}

} // namespace

bool CEnvironmentVariables::Get(const std::wstring& strName, std::wstring& strValue) const
{
    const CSysStringHelper& helper = CSysStringHelper::GetSingleton();
    const std::string strNarrowName = helper.ToUTF8(strName);
    // Checked on the UTF-8 form that getenv sees; an empty name or one with '=' reads as absent.
    if (!IsUsableName(strNarrowName)) {
        return false;
    }
    const char* pValue = std::getenv(strNarrowName.c_str());
    if (pValue == nullptr) {
        return false;
    }
    strValue = helper.FromUTF8(pValue);
    return true;
}

bool CEnvironmentVariables::Set(const std::wstring& strName, const std::wstring& strValue)
{
    const CSysStringHelper& helper = CSysStringHelper::GetSingleton();
    const std::string strNarrowName = helper.ToUTF8(strName);
    const std::string strNarrowValue = helper.ToUTF8(strValue);
    // A value with an embedded zero would be cut short by setenv, so it is refused instead.
    if (!IsUsableName(strNarrowName) || strNarrowValue.find('\0') != std::string::npos) {
        return false;
    }
    // The 1 overwrites an existing variable.
    return setenv(strNarrowName.c_str(), strNarrowValue.c_str(), 1) == 0;
}
