// The application-wide menus and the tray icon: the context menu shown on a right click over any
// form, the tray menu, the notification-area icon with its hint and balloon tips. One per process;
// every form reaches it, and the main form's window receives their commands and notifications.
#pragma once

#include "hostkit/MenuTable.h"

#include <windows.h>

#include <shellapi.h>

#include <string>

class CPackage;

namespace kiv::winrunner {

// The tray icon's callback message at the main form.
inline constexpr UINT kTrayMessage = WM_USER + 1;
inline constexpr UINT kTrayIconId = 1;
// The name the package's tray icon has in the temporary folder while it is loaded.
inline constexpr wchar_t kTrayIconFile[] = L"kivi.i";

class CWinAppMenus
{
public:
    static CWinAppMenus& Get();

    // The two containers, each a menu bar holding one untitled popup that carries the items.
    void Prepare();
    // Deletes the icon and the containers; the tables stay (a later run in the process starts
    // from Prepare again).
    void Release();

    kiv::menus::CMenuTable& Table(kiv::menus::EMenuKind kind);
    HMENU Popup(kiv::menus::EMenuKind kind) const;
    bool IsContextEnabled() const { return m_bContextEnabled; }
    void SetContextEnabled(bool bEnabled) { m_bContextEnabled = bEnabled; }

    // Builds the context or tray menu and lets the user pick, owned by the main form's window,
    // which receives the chosen command. Nothing without a main form.
    void ShowPopup(kiv::menus::EMenuKind kind, POINT screen, HWND hMainForm);

    // Adds the icon for the main form's window: the package's own icon when it has a usable one,
    // else the program's icon 107.
    bool ShowIcon(HINSTANCE hInstance, const CPackage& package, const std::wstring& strTempFolder,
                  HWND hMainForm);
    void RemoveIcon();
    void SetIconFile(const std::wstring& strFile);
    void SetHint(const std::wstring& strHint);
    void ShowBalloon(const std::wstring& strTitle, const std::wstring& strText,
                     const std::wstring& strType, const std::wstring& strTimeout,
                     const std::wstring& strFunction);
    const std::wstring& GetBalloonFunction() const { return m_strBalloonFunction; }
    // Minimise to tray: the icon shown (added, or brought up to date), true when the shell took it.
    bool PutIconForMinimise(HINSTANCE hInstance, HWND hMainForm);

    const std::wstring& GetAppTrayMenuType() const { return m_strAppTrayMenuType; }
    void SetAppTrayMenuType(const std::wstring& strType) { m_strAppTrayMenuType = strType; }
    const std::wstring& GetAppCtxMenuType() const { return m_strAppCtxMenuType; }
    void SetAppCtxMenuType(const std::wstring& strType) { m_strAppCtxMenuType = strType; }

private:
    CWinAppMenus();
    void FillIconData(HWND hMainForm, UINT flags);
    HICON LoadPackageIcon(const CPackage& package, const std::wstring& strTempFolder);

    HMENU m_hTrayBar = nullptr;
    HMENU m_hContextBar = nullptr;
    kiv::menus::CMenuTable m_tray{kiv::menus::EMenuKind::Tray};
    kiv::menus::CMenuTable m_context{kiv::menus::EMenuKind::Context};
    bool m_bContextEnabled = true;
    NOTIFYICONDATAW m_data = {};
    HICON m_hIcon = nullptr;
    bool m_bIconAdded = false;
    std::wstring m_strBalloonFunction;
    std::wstring m_strAppTrayMenuType = L"function";
    std::wstring m_strAppCtxMenuType = L"function";
};

// Appends the built entries of a table to their menus, with their check and enable states.
void AppendEntries(const kiv::menus::CMenuTable& table);

} // namespace kiv::winrunner
