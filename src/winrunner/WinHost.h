// The Windows host: the form window class, the player kit loaded from the program's BIN/135, the
// loader movie from BIN/137, one CWinForm per form, the start-up password, the application's
// menus and tray icon, and a screensaver package's modes.
#pragma once

#include "hostkit/KitHost.h"
#include "projector/ScreensaverArguments.h"
#include "projector/application/ApplicationHostOperations.h"

#include <windows.h>

#include <memory>

class CCommandsPluginApplicationKiosk;
class CPackage;
class CWindowRules;

namespace kiv::winrunner {

class CWinForm;
class CWinKioskKit;

class CWinHost : public CKitHost
{
public:
    explicit CWinHost(HINSTANCE hInstance);
    ~CWinHost() override;
    CWinHost(const CWinHost&) = delete;
    CWinHost& operator=(const CWinHost&) = delete;

    // The kit's rules, which every form reports its happenings to; set before start-up.
    void SetRules(CWindowRules& rules) { m_pRules = &rules; }

    // The switches of the command line; they count only for a screensaver package.
    void SetScreensaverArguments(const kiv::screensaver::SArguments& arguments)
    {
        m_screensaver = arguments;
    }
    // A screensaver asked to configure itself said so and ended: the run ends without failure.
    bool EndedAfterConfiguring() const { return m_bConfigured; }

    bool AcceptPackage(const CPackage& package) override;
    CCommandsPlugin* GetPlatformModule(EBuiltInModule module) override;
    bool LoadPlayer(const std::wstring& strResourcePath) override;
    bool AskPassword(const CPackage& package, std::wstring& strEntered) override;
    CCommandsHandlerForm* CreateFormWindow(int id, CPackageForm& packageForm,
                                           const SPreparedMovie& movie) override;
    bool GetLoaderMovie(std::vector<unsigned char>& vLoader) override;
    void GetScreenSize(int& width, int& height) override;
    void PrepareMenus() override;
    void AddTrayIcon(const CPackage& package) override;
    bool FinishStartup() override;
    void BeginShutdown() override;
    void WakeLoop() override;

    // Whether the main form has closed: the loop ends.
    bool IsMainFormQuitting() const;
    // After the kit's shutdown: the hidden owner window and the loaded control go.
    void ReleasePlayer();

private:
    HINSTANCE m_hInstance;
    DWORD m_uiThread;
    CWindowRules* m_pRules = nullptr;
    void* m_hControl = nullptr;
    HWND m_hOwnerWindow = nullptr;
    CWinForm* m_pMainForm = nullptr;
    std::unique_ptr<CWinKioskKit> m_pKioskKit;
    std::unique_ptr<CCommandsPluginApplicationKiosk> m_pKioskModule;
    kiv::screensaver::SArguments m_screensaver;
    bool m_bScreensaverPackage = false;
    HWND m_hPreviewParent = nullptr;
    bool m_bConfigured = false;
};

// "kiv.Application" operations that need the window system's own messages.
class CWinApplicationOperations : public CApplicationHostOperations
{
public:
    using CApplicationHostOperations::CApplicationHostOperations;
    // Closing goes through WM_CLOSE, so an exit handler hears of it.
    void EndWithCode(int code) override;

protected:
    void MinimiseMainFormToTray(CCommandsHandlerForm& mainForm) override;
};

} // namespace kiv::winrunner
