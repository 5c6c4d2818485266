// The constant values the module description carries: folders, screen size, system version. Each
// host fills them from its platform; tests use fixed values.
#pragma once

#include <string>

// The folders the description names. Fonts and Desktop serve both platforms, Preferences only the
// Mac, the others only Windows (each is the shell folder of the same name).
enum class EHostFolder {
    Programs,
    ProgramFiles,
    Windows,
    System,
    Desktop,
    Personal,
    Favorites,
    Startup,
    Recent,
    Fonts,
    History,
    Cookies,
    NetHood,
    StartMenu,
    AppData,
    CommonAdminTools,
    CommonAppData,
    CommonPrograms,
    CommonStartMenu,
    CommonStartup,
    Preferences,
};

class CHostConstants
{
public:
    virtual ~CHostConstants() = default;

    // Windows: the full file name of the running executable.
    virtual std::wstring GetProgramPath() const = 0;
    // Mac: the folder holding the application bundle, the bundle's resource folder and the
    // bundle's own path, all without a trailing separator.
    virtual std::wstring GetBundleFolder() const = 0;
    virtual std::wstring GetResourceFolder() const = 0;
    virtual std::wstring GetBundlePath() const = 0;
    // Windows: as the system reports it, with its trailing backslash. Mac: without a trailing
    // slash.
    virtual std::wstring GetTempFolder() const = 0;
    // Without a trailing separator; empty when the system cannot resolve it.
    virtual std::wstring GetFolder(EHostFolder folder) const = 0;
    // Mac: the system version text ("10.6.8").
    virtual std::wstring GetSystemVersion() const = 0;
    // The main screen in pixels (Windows) or points (Mac).
    virtual int GetScreenWidth() const = 0;
    virtual int GetScreenHeight() const = 0;
};
