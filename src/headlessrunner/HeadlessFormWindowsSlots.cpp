// The slots only the Windows flavour's form interface has: handles, tray and application menus.
#include "headlessrunner/HeadlessForm.h"

void CHeadlessForm::trayMenu_insertItem(const std::wstring& strItem)
{
    m_record.trayMenu.InsertItem(std::wstring(), strItem);
}

void CHeadlessForm::trayMenu_itemChecked(const std::wstring& strItem, bool bChecked)
{
    m_record.trayMenu.SetChecked(std::wstring(), strItem, bChecked);
}

void CHeadlessForm::trayMenu_itemEnabled(const std::wstring& strItem, bool bEnabled)
{
    m_record.trayMenu.SetEnabled(std::wstring(), strItem, bEnabled);
}

void CHeadlessForm::trayMenu_itemVisible(const std::wstring& strItem, bool bVisible)
{
    m_record.trayMenu.SetVisible(std::wstring(), strItem, bVisible);
}

void CHeadlessForm::trayMenu_removeItem(const std::wstring& strItem)
{
    m_record.trayMenu.RemoveItem(std::wstring(), strItem);
}

void CHeadlessForm::trayIcon_setIcon(const std::wstring& strIconFile)
{
    m_record.strTrayIconFile = strIconFile;
}

void CHeadlessForm::trayIcon_showBalloon(const std::wstring& strTitle, const std::wstring& strText,
                                         const std::wstring& strType,
                                         const std::wstring& strTimeout,
                                         const std::wstring& strFunction)
{
    m_record.strLastBalloon =
        strTitle + L"|" + strText + L"|" + strType + L"|" + strTimeout + L"|" + strFunction;
}

void CHeadlessForm::trayMenu_setmenuType(const std::wstring& strType)
{
    m_record.strTrayMenuType = strType;
}

void CHeadlessForm::SetAppTrayMenuType(const std::wstring& strType)
{
    m_record.strAppTrayMenuType = strType;
}

void CHeadlessForm::SetAppCtxMenuType(const std::wstring& strType)
{
    m_record.strAppCtxMenuType = strType;
}

void* CHeadlessForm::GetHWND()
{
    return nullptr;
}

void* CHeadlessForm::GetHInstance()
{
    return nullptr;
}

void* CHeadlessForm::GetPlayerHWND()
{
    return nullptr;
}

bool CHeadlessForm::IsTopmost()
{
    return m_record.bTopmost;
}

const wchar_t* CHeadlessForm::GetCaption()
{
    return m_record.strTitle.c_str();
}

void CHeadlessForm::trayIcon_remove()
{
    m_record.bTrayIcon = false;
}

void CHeadlessForm::trayMenu_insertDivider()
{
    m_record.trayMenu.InsertDivider(std::wstring());
}

void CHeadlessForm::trayIcon_show()
{
    m_record.bTrayIcon = true;
}

void CHeadlessForm::trayIcon_setHint(const std::wstring& strHint)
{
    m_record.strTrayHint = strHint;
}

std::wstring CHeadlessForm::GetAppTrayMenuType()
{
    return m_record.strAppTrayMenuType;
}

std::wstring CHeadlessForm::GetAppCtxMenuType()
{
    return m_record.strAppCtxMenuType;
}
