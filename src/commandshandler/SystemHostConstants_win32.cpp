/*
 * The Windows side of the platform-specific members: an always-empty bundle path, the temp path
 * exactly as the system returns it, and a switch that sends each host folder to its system lookup.
 */
#include "commandshandler/SystemHostConstants.h"

#include "system/System.h"

std::wstring CSystemHostConstants::GetBundlePath() const
{
    return std::wstring();
}

std::wstring CSystemHostConstants::GetTempFolder() const
{
    // Unlike the POSIX version, trailing separators are not trimmed here.
    return CSystem::GetSingleton().GetTempPath();
}

// One case per folder kind. The catalogue's allUsers names reuse the Common kinds, so both names
// report the same system path. Preferences, and any value no case names, end at the empty return.
std::wstring CSystemHostConstants::GetFolder(EHostFolder folder) const
{
    const CSystem& system = CSystem::GetSingleton();
    switch (folder) {
    case EHostFolder::Programs:
        return system.GetProgramsFolder();
    case EHostFolder::ProgramFiles:
        return system.GetProgramFilesFolder();
    case EHostFolder::Windows:
        return system.GetWindowsFolder();
    case EHostFolder::System:
        return system.GetSystemFolder();
    case EHostFolder::Desktop:
        return system.GetDesktopFolder();
    case EHostFolder::Personal:
        return system.GetDocumentsFolder();
    case EHostFolder::Favorites:
        return system.GetFavoritesFolder();
    case EHostFolder::Startup:
        return system.GetStartupFolder();
    case EHostFolder::Recent:
        return system.GetRecentFolder();
    case EHostFolder::Fonts:
        return system.GetFontsFolder();
    case EHostFolder::History:
        return system.GetHistoryFolder();
    case EHostFolder::Cookies:
        return system.GetCookiesFolder();
    case EHostFolder::NetHood:
        return system.GetNetHoodFolder();
    case EHostFolder::StartMenu:
        return system.GetStartMenuFolder();
    case EHostFolder::AppData:
        return system.GetAppDataFolder();
    case EHostFolder::CommonAdminTools:
        return system.GetCommonAdminToolsFolder();
    case EHostFolder::CommonAppData:
        return system.GetCommonAppDataFolder();
    case EHostFolder::CommonPrograms:
        return system.GetCommonProgramsFolder();
    case EHostFolder::CommonStartMenu:
        return system.GetCommonStartMenuFolder();
    case EHostFolder::CommonStartup:
        return system.GetCommonStartupFolder();
    // There is no Windows lookup for it here; the break leads to the empty result.
    case EHostFolder::Preferences:
        break;
    }
    return std::wstring();
}
