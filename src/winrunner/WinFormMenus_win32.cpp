// The main menu of a form, and the form operations on the application's context menu and tray
// icon. Items are records (hostkit/MenuTable.h); the menus are rebuilt from them as they open.
#include "winrunner/WinForm.h"

#include "commandshandler/EventRaiser.h"
#include "package/Package.h"
#include "projector/Projector.h"
#include "winrunner/WinAppMenus.h"

namespace kiv::winrunner {
using kiv::menus::CMenuTable;
using kiv::menus::EMenuKind;
using kiv::menus::SMenuItem;

namespace {

// Returns null when the projector has no main form or its main form is not a CWinForm.
CWinForm* MainForm()
{
    return dynamic_cast<CWinForm*>(CProjector::GetSingleton().GetMainForm());
}

// Handle of the main form's window, or null without a main form; it is passed as the owner window
// for the tray and context popups.
HWND MainWindow()
{
    CWinForm* pMain = MainForm();
    return pMain != nullptr ? static_cast<HWND>(pMain->GetHWND()) : nullptr;
}

// Tray and context tables are application-wide, held by CWinAppMenus rather than by any one form.
CMenuTable& AppTable(EMenuKind kind)
{
    return CWinAppMenus::Get().Table(kind);
}

// Makes the window as much taller (or shorter) as the menu bar takes, so the client area keeps
// its size.
void GrowByMenuBar(HWND hWnd, int sign)
{
    RECT rc = {};
    GetWindowRect(hWnd, &rc);
    // sign is 1 when a bar appears and -1 when it goes; e.g. a 400-pixel-tall window with a
    // 20-pixel menu height becomes 420 or 380 pixels tall.
    MoveWindow(hWnd, rc.left, rc.top, rc.right - rc.left,
               rc.bottom - rc.top + sign * GetSystemMetrics(SM_CYMENU), TRUE);
}

} // namespace

// Post-increment: returns the current value and advances, so each call hands out a new id from
// this form's counter.
int CWinForm::NextMenuId()
{
    return m_nextMenuId++;
}

// Tray and context ids come from the main form's counter, the same one its main-menu ids use, so
// within the main form one id never names items in two tables; without a main form this form's own
// counter is used.
int CWinForm::NextAppMenuId()
{
    CWinForm* pMain = MainForm();
    return pMain != nullptr ? pMain->NextMenuId() : NextMenuId();
}

// Finds a header's top-level position by comparing captions; the walk stops at the first position
// without a submenu, which is the end of the bar because every header is inserted as a popup.
// Captions longer than 255 characters are compared truncated; -1 means no bar or no match.
int CWinForm::HeaderPosition(const std::wstring& strHeader) const
{
    if (m_hMenuBar == nullptr) {
        return -1;
    }
    for (int position = 0; GetSubMenu(m_hMenuBar, position) != nullptr; ++position) {
        wchar_t szCaption[256] = {};
        GetMenuStringW(m_hMenuBar, static_cast<UINT>(position), szCaption, 256, MF_BYPOSITION);
        if (strHeader == szCaption) {
            return position;
        }
    }
    return -1;
}

// The header only gates the lookup: it must be registered and still on the bar, and then the item
// is found by its name across the whole main-menu table.
SMenuItem* CWinForm::MainMenuItem(const std::wstring& strHeader, const std::wstring& strItem)
{
    if (m_mHeaders.count(strHeader) == 0 || HeaderPosition(strHeader) < 0) {
        return nullptr;
    }
    return m_mainMenu.FindByName(strItem);
}

// Runs on WM_INITMENU for the bar: every recorded item is deleted from its submenu by command id
// and AppendEntries adds them back from the records, so checked, enabled, visible and removed
// flags take effect as the menu opens.
void CWinForm::RebuildMainMenu()
{
    for (const SMenuItem& item : m_mainMenu.Items()) {
        DeleteMenu(reinterpret_cast<HMENU>(item.menu), static_cast<UINT>(item.id), MF_BYCOMMAND);
    }
    AppendEntries(m_mainMenu);
    DrawMenuBar(m_hWnd);
    OutputDebugStringA("WM_INITMENU\n");
}

// All three tables are checked with the same id; the event carries the caption and that menu's
// type, so the movie sees names, not ids.
void CWinForm::DispatchMenuCommand(int id)
{
    if (const SMenuItem* pItem = m_mainMenu.FindById(id)) {
        kiv::events::RaiseMainMenuClick(*this, pItem->strCaption, GetMainMenuType());
    }
    if (const SMenuItem* pItem = AppTable(EMenuKind::Tray).FindById(id)) {
        kiv::events::RaiseTrayMenuClick(*this, pItem->strCaption, m_strTrayMenuType);
    }
    if (const SMenuItem* pItem = AppTable(EMenuKind::Context).FindById(id)) {
        kiv::events::RaiseContextMenuClick(*this, pItem->strCaption, m_strCtxMenuType);
    }
}

// Reached from a right-button release over the player; does nothing while the application's
// context menu is disabled.
void CWinForm::ShowContextMenu(POINT screen)
{
    if (CWinAppMenus::Get().IsContextEnabled()) {
        CWinAppMenus::Get().ShowPopup(EMenuKind::Context, screen, MainWindow());
    }
}

// wParam carries the icon id and the low word of lParam the mouse or notification message.
void CWinForm::OnTrayNotify(WPARAM wParam, LPARAM lParam)
{
    if (wParam != kTrayIconId) {
        return;
    }
    switch (LOWORD(lParam)) {
    // Both the context-menu notification and a plain right-button release open the tray popup at
    // the cursor.
    case WM_CONTEXTMENU:
    case WM_RBUTTONUP: {
        POINT cursor = {};
        GetCursorPos(&cursor);
        CWinAppMenus::Get().ShowPopup(EMenuKind::Tray, cursor, MainWindow());
        break;
    }
    case WM_LBUTTONDBLCLK:
        // Goes through WM_SYSCOMMAND so the form's SC_RESTORE handling raises the restore event.
        SendMessageW(m_hWnd, WM_SYSCOMMAND, SC_RESTORE, 0);
        break;
    case NIN_BALLOONUSERCLICK:
        if (!CWinAppMenus::Get().GetBalloonFunction().empty()) {
            // Empty argument text with the "|" separator splits into a single empty argument.
            callFunction(CWinAppMenus::Get().GetBalloonFunction(), std::wstring(), L"|");
        }
        break;
    default:
        break;
    }
}

// ---- Main menu.

void CWinForm::mainMenu_insertHeader(const std::wstring& strHeader)
{
    // The first header creates and attaches the bar and makes the window taller by the bar's
    // height.
    if (m_hMenuBar == nullptr) {
        m_hMenuBar = CreateMenu();
        SetMenu(m_hWnd, m_hMenuBar);
        GrowByMenuBar(m_hWnd, 1);
    }
    // Lookups here use only the key; positions always come from HeaderPosition by caption.
    m_mHeaders[strHeader] = NextMenuId();
    // Position -1 with MF_BYPOSITION appends the new popup after the existing headers.
    InsertMenuW(m_hMenuBar, static_cast<UINT>(-1), MF_BYPOSITION | MF_POPUP,
                reinterpret_cast<UINT_PTR>(CreatePopupMenu()), strHeader.c_str());
    DrawMenuBar(m_hWnd);
}

void CWinForm::mainMenu_insertItem(const std::wstring& strHeader, const std::wstring& strItem)
{
    // An unknown header, or one no longer on the bar, drops the item without a trace.
    const int position = m_mHeaders.count(strHeader) != 0 ? HeaderPosition(strHeader) : -1;
    if (position < 0) {
        return;
    }
    HMENU hSubmenu = GetSubMenu(m_hMenuBar, position);
    const int id = NextMenuId();
    // The record keeps the submenu handle so RebuildMainMenu can delete the entry from the right
    // popup.
    m_mainMenu.AddItem(id, reinterpret_cast<std::uintptr_t>(hSubmenu), strItem);
    AppendMenuW(hSubmenu, MF_STRING, static_cast<UINT_PTR>(id), strItem.c_str());
    DrawMenuBar(m_hWnd);
}

void CWinForm::mainMenu_insertDivider(const std::wstring& strHeader)
{
    const int position = m_mHeaders.count(strHeader) != 0 ? HeaderPosition(strHeader) : -1;
    if (position >= 0) {
        // A divider is only recorded; it appears when the menu is next rebuilt.
        m_mainMenu.AddDivider(NextMenuId(),
                              reinterpret_cast<std::uintptr_t>(GetSubMenu(m_hMenuBar, position)));
    }
}

void CWinForm::mainMenu_itemChecked(const std::wstring& strHeader, const std::wstring& strItem,
                                    bool bChecked)
{
    if (SMenuItem* pItem = MainMenuItem(strHeader, strItem)) {
        pItem->bChecked = bChecked;
        DrawMenuBar(m_hWnd);
    }
}

void CWinForm::mainMenu_itemEnabled(const std::wstring& strHeader, const std::wstring& strItem,
                                    bool bEnabled)
{
    if (SMenuItem* pItem = MainMenuItem(strHeader, strItem)) {
        // Enabled, visible and removed flags are stored without a redraw; the next WM_INITMENU
        // rebuild applies them.
        pItem->bEnabled = bEnabled;
    }
}

void CWinForm::mainMenu_itemVisible(const std::wstring& strHeader, const std::wstring& strItem,
                                    bool bVisible)
{
    if (SMenuItem* pItem = MainMenuItem(strHeader, strItem)) {
        pItem->bVisible = bVisible;
    }
}

void CWinForm::mainMenu_removeItem(const std::wstring& strHeader, const std::wstring& strItem)
{
    if (SMenuItem* pItem = MainMenuItem(strHeader, strItem)) {
        // The record is flagged rather than erased; the rebuild decides what is shown.
        pItem->bRemoved = true;
    }
}

void CWinForm::mainMenu_removeHeader(const std::wstring& strHeader)
{
    if (m_mHeaders.count(strHeader) == 0) {
        return;
    }
    // A header known to the map but gone from the bar is still erased from the map.
    const int position = HeaderPosition(strHeader);
    if (position >= 0) {
        DeleteMenu(m_hMenuBar, static_cast<UINT>(position), MF_BYPOSITION);
    }
    m_mHeaders.erase(strHeader);
    // The window shrinks by the bar's height when the last header goes.
    if (m_mHeaders.empty()) {
        GrowByMenuBar(m_hWnd, -1);
    }
    DrawMenuBar(m_hWnd);
}

void CWinForm::mainMenu_setmenuType(const std::wstring& strType)
{
    SetMainMenuType(strType);
}

// ---- Tray menu and icon.

void CWinForm::trayMenu_insertItem(const std::wstring& strItem)
{
    CMenuTable& table = AppTable(EMenuKind::Tray);
    // Tray items record the application's tray popup handle as their menu.
    table.AddItem(NextAppMenuId(),
                  reinterpret_cast<std::uintptr_t>(CWinAppMenus::Get().Popup(EMenuKind::Tray)),
                  strItem);
}

void CWinForm::trayMenu_insertDivider()
{
    AppTable(EMenuKind::Tray)
        .AddDivider(NextAppMenuId(),
                    reinterpret_cast<std::uintptr_t>(CWinAppMenus::Get().Popup(EMenuKind::Tray)));
}

void CWinForm::trayMenu_itemChecked(const std::wstring& strItem, bool bChecked)
{
    if (SMenuItem* pItem = AppTable(EMenuKind::Tray).FindByName(strItem)) {
        pItem->bChecked = bChecked;
    }
}

void CWinForm::trayMenu_itemEnabled(const std::wstring& strItem, bool bEnabled)
{
    if (SMenuItem* pItem = AppTable(EMenuKind::Tray).FindByName(strItem)) {
        pItem->bEnabled = bEnabled;
    }
}

void CWinForm::trayMenu_itemVisible(const std::wstring& strItem, bool bVisible)
{
    if (SMenuItem* pItem = AppTable(EMenuKind::Tray).FindByName(strItem)) {
        pItem->bVisible = bVisible;
    }
}

void CWinForm::trayMenu_removeItem(const std::wstring& strItem)
{
    if (SMenuItem* pItem = AppTable(EMenuKind::Tray).FindByName(strItem)) {
        pItem->bRemoved = true;
    }
}

void CWinForm::trayMenu_setmenuType(const std::wstring& strType)
{
    // Read by DispatchMenuCommand when a tray item is clicked; the constructor starts it as
    // "function".
    m_strTrayMenuType = strType;
}

void CWinForm::trayIcon_show()
{
    const CProjector& projector = CProjector::GetSingleton();
    CWinAppMenus::Get().ShowIcon(m_hInstance, projector.GetPackage(),
                                 projector.GetWindowsRunFolder(), MainWindow());
}

void CWinForm::trayIcon_remove()
{
    CWinAppMenus::Get().RemoveIcon();
}

void CWinForm::trayIcon_setIcon(const std::wstring& strFile)
{
    CWinAppMenus::Get().SetIconFile(strFile);
}

void CWinForm::trayIcon_setHint(const std::wstring& strHint)
{
    CWinAppMenus::Get().SetHint(strHint);
}

void CWinForm::trayIcon_showBalloon(const std::wstring& strTitle, const std::wstring& strText,
                                    const std::wstring& strType, const std::wstring& strTimeout,
                                    const std::wstring& strFunction)
{
    CWinAppMenus::Get().ShowBalloon(strTitle, strText, strType, strTimeout, strFunction);
}

// ---- Context menu.

void CWinForm::ctxMenu_insertItem(const std::wstring& strItem)
{
    AppTable(EMenuKind::Context)
        .AddItem(NextAppMenuId(),
                 reinterpret_cast<std::uintptr_t>(CWinAppMenus::Get().Popup(EMenuKind::Context)),
                 strItem);
}

void CWinForm::ctxMenu_insertDivider()
{
    AppTable(EMenuKind::Context)
        .AddDivider(NextAppMenuId(), reinterpret_cast<std::uintptr_t>(
                                         CWinAppMenus::Get().Popup(EMenuKind::Context)));
}

void CWinForm::ctxMenu_itemChecked(const std::wstring& strItem, bool bChecked)
{
    if (SMenuItem* pItem = AppTable(EMenuKind::Context).FindByName(strItem)) {
        pItem->bChecked = bChecked;
    }
}

void CWinForm::ctxMenu_itemEnabled(const std::wstring& strItem, bool bEnabled)
{
    if (SMenuItem* pItem = AppTable(EMenuKind::Context).FindByName(strItem)) {
        pItem->bEnabled = bEnabled;
    }
}

void CWinForm::ctxMenu_itemVisible(const std::wstring& strItem, bool bVisible)
{
    if (SMenuItem* pItem = AppTable(EMenuKind::Context).FindByName(strItem)) {
        pItem->bVisible = bVisible;
    }
}

void CWinForm::ctxMenu_removeItem(const std::wstring& strItem)
{
    if (SMenuItem* pItem = AppTable(EMenuKind::Context).FindByName(strItem)) {
        pItem->bRemoved = true;
    }
}

void CWinForm::ctxMenu_setmenuType(const std::wstring& strType)
{
    // Read by DispatchMenuCommand when a context item is clicked.
    m_strCtxMenuType = strType;
}

void CWinForm::ctxMenu_enable()
{
    // Checked by ShowContextMenu on each right-button release.
    CWinAppMenus::Get().SetContextEnabled(true);
}

void CWinForm::ctxMenu_disable()
{
    CWinAppMenus::Get().SetContextEnabled(false);
}

// The application's own types are kept for the movie to read back; clicks follow the form's.
std::wstring CWinForm::GetAppTrayMenuType()
{
    return CWinAppMenus::Get().GetAppTrayMenuType();
}

void CWinForm::SetAppTrayMenuType(const std::wstring& strType)
{
    CWinAppMenus::Get().SetAppTrayMenuType(strType);
}

std::wstring CWinForm::GetAppCtxMenuType()
{
    return CWinAppMenus::Get().GetAppCtxMenuType();
}

void CWinForm::SetAppCtxMenuType(const std::wstring& strType)
{
    CWinAppMenus::Get().SetAppCtxMenuType(strType);
}

} // namespace kiv::winrunner
