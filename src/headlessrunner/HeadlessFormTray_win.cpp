// The tray slots only the Windows flavour's form interface has.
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
