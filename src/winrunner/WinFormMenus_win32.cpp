// Menus, the context menu and the tray icon of a form: the menu types are kept so the movie reads
// back what it set; the menus themselves come with the menus and tray work (see WinHost.h).
#include "winrunner/WinForm.h"

namespace kiv::winrunner {

void CWinForm::mainMenu_insertDivider(const std::wstring&) {}
void CWinForm::mainMenu_insertHeader(const std::wstring&) {}
void CWinForm::mainMenu_insertItem(const std::wstring&, const std::wstring&) {}
void CWinForm::mainMenu_itemChecked(const std::wstring&, const std::wstring&, bool) {}
void CWinForm::mainMenu_itemEnabled(const std::wstring&, const std::wstring&, bool) {}
void CWinForm::mainMenu_itemVisible(const std::wstring&, const std::wstring&, bool) {}
void CWinForm::mainMenu_removeHeader(const std::wstring&) {}
void CWinForm::mainMenu_removeItem(const std::wstring&, const std::wstring&) {}
void CWinForm::mainMenu_setmenuType(const std::wstring& strType)
{
    SetMainMenuType(strType);
}
void CWinForm::trayIcon_remove() {}
void CWinForm::trayMenu_insertDivider() {}
void CWinForm::trayMenu_insertItem(const std::wstring&) {}
void CWinForm::trayMenu_itemChecked(const std::wstring&, bool) {}
void CWinForm::trayMenu_itemEnabled(const std::wstring&, bool) {}
void CWinForm::trayMenu_itemVisible(const std::wstring&, bool) {}
void CWinForm::trayMenu_removeItem(const std::wstring&) {}
void CWinForm::trayIcon_setIcon(const std::wstring&) {}
void CWinForm::trayIcon_showBalloon(const std::wstring&, const std::wstring&, const std::wstring&,
                                    const std::wstring&, const std::wstring&)
{}
void CWinForm::trayIcon_show() {}
void CWinForm::trayMenu_setmenuType(const std::wstring& strType)
{
    m_strTrayMenuType = strType;
}
void CWinForm::trayIcon_setHint(const std::wstring&) {}
void CWinForm::ctxMenu_disable() {}
void CWinForm::ctxMenu_enable() {}
void CWinForm::ctxMenu_insertDivider() {}
void CWinForm::ctxMenu_insertItem(const std::wstring&) {}
void CWinForm::ctxMenu_itemChecked(const std::wstring&, bool) {}
void CWinForm::ctxMenu_itemEnabled(const std::wstring&, bool) {}
void CWinForm::ctxMenu_itemVisible(const std::wstring&, bool) {}
void CWinForm::ctxMenu_removeItem(const std::wstring&) {}
void CWinForm::ctxMenu_setmenuType(const std::wstring&) {}
std::wstring CWinForm::GetAppTrayMenuType()
{
    return m_strTrayMenuType;
}
void CWinForm::SetAppTrayMenuType(const std::wstring& strType)
{
    m_strTrayMenuType = strType;
}
std::wstring CWinForm::GetAppCtxMenuType()
{
    return m_strAppCtxMenuType;
}
void CWinForm::SetAppCtxMenuType(const std::wstring& strType)
{
    m_strAppCtxMenuType = strType;
}

} // namespace kiv::winrunner
