#include "commandshandler/SystemHostConstants.h"

#include "system/System.h"

std::wstring CSystemHostConstants::GetBundlePath() const
{
    // Whether the program sits in a bundle is the host's layout to say; the platform knows only
    // the program itself.
    return CSystem::GetSingleton().GetProgramPath();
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
