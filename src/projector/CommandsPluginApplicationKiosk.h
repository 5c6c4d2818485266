// "kiv.Application.Kiosk": the movie of a kiosk package locks and unlocks system keys and parts
// of the Windows shell. The module does none of it itself; it calls the kiosk kit, a library the
// host binds at run time, through CKioskKit.
#pragma once

#include "commandsplugin/CommandTable.h"
#include "commandsplugin/CommandsPlugin.h"

#include <string>

// The kit's entry points the module calls. All run on the UI thread.
class CKioskKit
{
public:
    virtual ~CKioskKit() = default;
    // Makes the kit ready; false fails the module's initialisation (and a kiosk start-up).
    virtual bool Bind() = 0;
    // Lets the kit go (its library is unloaded).
    virtual void Unbind() = 0;
    // The key (a virtual-key code) with the modifier mask (MOD_ALT 1, MOD_CONTROL 2, MOD_WIN 8)
    // disabled (1) or enabled again (0); hWindow is the calling form's window or null.
    virtual void DisableKey(void* hWindow, int key, int modifiers, int disable) = 0;
    // A part of the shell: 2 the desktop, 3 the Start button, 5 the taskbar.
    virtual void DisableItem(int item, int disable) = 0;
    virtual void InstallGina(int value) = 0;
    virtual void UninstallGina(int value) = 0;
    virtual bool IsGinaInstalled() = 0;
    // The folder the kit's library lies in, current while the login screen is installed.
    virtual std::wstring GetFolder() const = 0;
};

// Every name the binding resolves, in order; a replacement library must export each of them.
inline constexpr const char* kKioskEntryPoints[] = {"wlVersion",
                                                    "wlDisableKey",
                                                    "wlIsKeyDisabled",
                                                    "wlGetDisabledKey",
                                                    "wlSetKeySendMessage",
                                                    "wlSetKeyPostMessage",
                                                    "wlSetKeyCallback",
                                                    "wlRestoreAll",
                                                    "wlDisableItem",
                                                    "wlIsItemDisabled",
                                                    "wlInstallGina",
                                                    "wlUninstallGina",
                                                    "wlIsGinaInstalled",
                                                    "wlIsNTSystem",
                                                    "wlNeedGinaInstall",
                                                    "wlExitWindows",
                                                    "wlWinVersion",
                                                    "wlGetKeyState",
                                                    "wlSetKeyState",
                                                    "wlIsAdmin",
                                                    "wlEnableAutologin",
                                                    "wlMapScancode",
                                                    "wlDisableDesktopIcon",
                                                    "wlDesktopIconCount",
                                                    "wlRestoreDesktopIcons",
                                                    "wlExit"};

class CCommandsPluginApplicationKiosk : public CCommandsPlugin
{
public:
    // The kit is not owned and must outlive the module.
    explicit CCommandsPluginApplicationKiosk(CKioskKit& kit);

    // Binds the kit, then registers the commands; false when the kit cannot be bound.
    bool Initialise() override;
    // Deletes the commands and lets the kit go.
    void Release() override;

    CKioskKit& GetKit() const { return m_kit; }
    // The commands as the reference for authors lists them.
    static const kiv::commands::SModuleTable& CommandTable();

private:
    CKioskKit& m_kit;
    bool m_bBound = false;
};
