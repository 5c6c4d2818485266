#include "commandshandler/SystemHostConstants.h"

#include "system/System.h"

namespace {

constexpr wchar_t kBundleSuffix[] = L".app";

bool EndsWithBundleSuffix(const std::wstring& strPath)
{
    const std::wstring suffix = kBundleSuffix;
    return strPath.size() > suffix.size() &&
           strPath.compare(strPath.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

std::wstring CSystemHostConstants::GetBundlePath() const
{
    // The innermost folder named like a bundle that holds the program; a program outside any
    // bundle stands for itself.
    std::wstring strProgram = CSystem::GetSingleton().GetProgramPath();
    for (std::wstring strPath = strProgram; !strPath.empty();) {
        if (EndsWithBundleSuffix(strPath)) {
            return strPath;
        }
        const std::size_t slash = strPath.find_last_of(L'/');
        strPath =
            (slash == std::wstring::npos || slash == 0) ? std::wstring() : strPath.substr(0, slash);
    }
    return strProgram;
}

std::wstring CSystemHostConstants::GetTempFolder() const
{
    std::wstring strTemp = CSystem::GetSingleton().GetTempPath();
    while (strTemp.size() > 1 && strTemp.back() == L'/') {
        strTemp.pop_back();
    }
    return strTemp;
}

std::wstring CSystemHostConstants::GetFolder(EHostFolder /*folder*/) const
{
    // The user's fonts, desktop and preferences folders come from the Mac host's folder lookup.
    return std::wstring();
}
