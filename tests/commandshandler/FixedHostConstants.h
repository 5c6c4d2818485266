// Host constants with fixed values, so that description texts are the same on every machine.
// Windows() and Mac() give the values the golden description files were written with.
#pragma once

#include "commandshandler/HostConstants.h"

#include <map>
#include <string>

class CFixedHostConstants : public CHostConstants
{
public:
    std::wstring strProgramPath;
    std::wstring strBundleFolder;
    std::wstring strResourceFolder;
    std::wstring strBundlePath;
    std::wstring strTempFolder;
    std::wstring strSystemVersion;
    std::map<EHostFolder, std::wstring> mFolders; // missing folders are unresolved
    int screenWidth = 1280;
    int screenHeight = 800;

    std::wstring GetProgramPath() const override { return strProgramPath; }
    std::wstring GetBundleFolder() const override { return strBundleFolder; }
    std::wstring GetResourceFolder() const override { return strResourceFolder; }
    std::wstring GetBundlePath() const override { return strBundlePath; }
    std::wstring GetTempFolder() const override { return strTempFolder; }
    std::wstring GetSystemVersion() const override { return strSystemVersion; }
    int GetScreenWidth() const override { return screenWidth; }
    int GetScreenHeight() const override { return screenHeight; }
    std::wstring GetFolder(EHostFolder folder) const override
    {
        const auto found = mFolders.find(folder);
        return found == mFolders.end() ? std::wstring() : found->second;
    }

    static CFixedHostConstants Windows()
    {
        CFixedHostConstants host;
        // A doubled backslash inside the folder: the description carries it once.
        host.strProgramPath = L"C:\\Kiosk\\\\Demo\\demo.exe";
        host.strTempFolder = L"C:\\Temp\\";
        host.mFolders = {
            {EHostFolder::Programs, L"C:\\Users\\kiv\\Start Menu\\Programs"},
            {EHostFolder::ProgramFiles, L"C:\\Program Files"},
            {EHostFolder::Windows, L"C:\\Windows"},
            {EHostFolder::System, L"C:\\Windows\\system32"},
            {EHostFolder::Desktop, L"C:\\Users\\kiv\\Desktop"},
            {EHostFolder::Personal, L"C:\\Users\\kiv\\Documents"},
            {EHostFolder::Favorites, L"C:\\Users\\kiv\\Favorites"},
            {EHostFolder::Startup, L"C:\\Users\\kiv\\Start Menu\\Programs\\Startup"},
            {EHostFolder::Recent, L"C:\\Users\\kiv\\Recent"},
            {EHostFolder::Fonts, L"C:\\Windows\\Fonts"},
            {EHostFolder::History, L"C:\\Users\\kiv\\History"},
            {EHostFolder::Cookies, L"C:\\Users\\kiv\\Cookies"},
            {EHostFolder::NetHood, L"C:\\Users\\kiv\\NetHood"},
            {EHostFolder::StartMenu, L"C:\\Users\\kiv\\Start Menu"},
            {EHostFolder::AppData, L"C:\\Users\\kiv\\AppData"},
            // CommonAdminTools left unresolved.
            {EHostFolder::CommonAppData, L"C:\\ProgramData"},
            {EHostFolder::CommonPrograms, L"C:\\ProgramData\\Programs"},
            {EHostFolder::CommonStartMenu, L"C:\\ProgramData\\Start Menu"},
            {EHostFolder::CommonStartup, L"C:\\ProgramData\\Startup"},
        };
        return host;
    }

    static CFixedHostConstants Mac()
    {
        CFixedHostConstants host;
        host.strBundleFolder = L"/Applications/Demo";
        host.strResourceFolder = L"/Applications/Demo/Demo.app/Contents/Resources";
        host.strBundlePath = L"/Applications/Demo/Demo.app";
        host.strTempFolder = L"/private/tmp";
        host.strSystemVersion = L"10.6.8";
        host.mFolders = {
            {EHostFolder::Fonts, L"/Users/kiv/Library/Fonts"},
            {EHostFolder::Desktop, L"/Users/kiv/Desktop"},
            {EHostFolder::Preferences, L"/Users/kiv/Library/Preferences"},
        };
        return host;
    }
};
