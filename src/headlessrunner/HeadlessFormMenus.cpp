// The menu slots every flavour has.
#include "headlessrunner/HeadlessForm.h"

void CHeadlessForm::mainMenu_insertDivider(const std::wstring& strHeader)
{
    m_record.mainMenu.InsertDivider(strHeader);
}

void CHeadlessForm::mainMenu_insertHeader(const std::wstring& strHeader)
{
    m_record.mainMenu.InsertHeader(strHeader);
}

void CHeadlessForm::mainMenu_insertItem(const std::wstring& strHeader, const std::wstring& strItem)
{
    m_record.mainMenu.InsertItem(strHeader, strItem);
}

void CHeadlessForm::mainMenu_itemChecked(const std::wstring& strHeader, const std::wstring& strItem,
                                         bool bChecked)
{
    m_record.mainMenu.SetChecked(strHeader, strItem, bChecked);
}

void CHeadlessForm::mainMenu_itemEnabled(const std::wstring& strHeader, const std::wstring& strItem,
                                         bool bEnabled)
{
    m_record.mainMenu.SetEnabled(strHeader, strItem, bEnabled);
}

void CHeadlessForm::mainMenu_itemVisible(const std::wstring& strHeader, const std::wstring& strItem,
                                         bool bVisible)
{
    m_record.mainMenu.SetVisible(strHeader, strItem, bVisible);
}

void CHeadlessForm::mainMenu_removeHeader(const std::wstring& strHeader)
{
    m_record.mainMenu.RemoveHeader(strHeader);
}

void CHeadlessForm::mainMenu_removeItem(const std::wstring& strHeader, const std::wstring& strItem)
{
    m_record.mainMenu.RemoveItem(strHeader, strItem);
}

void CHeadlessForm::mainMenu_setmenuType(const std::wstring& strType)
{
    m_strMenuType = strType;
}

void CHeadlessForm::ctxMenu_insertItem(const std::wstring& strItem)
{
    m_record.contextMenu.InsertItem(std::wstring(), strItem);
}

void CHeadlessForm::ctxMenu_itemChecked(const std::wstring& strItem, bool bChecked)
{
    m_record.contextMenu.SetChecked(std::wstring(), strItem, bChecked);
}

void CHeadlessForm::ctxMenu_itemEnabled(const std::wstring& strItem, bool bEnabled)
{
    m_record.contextMenu.SetEnabled(std::wstring(), strItem, bEnabled);
}

void CHeadlessForm::ctxMenu_itemVisible(const std::wstring& strItem, bool bVisible)
{
    m_record.contextMenu.SetVisible(std::wstring(), strItem, bVisible);
}

void CHeadlessForm::ctxMenu_removeItem(const std::wstring& strItem)
{
    m_record.contextMenu.RemoveItem(std::wstring(), strItem);
}

void CHeadlessForm::ctxMenu_setmenuType(const std::wstring& strType)
{
    m_record.strAppCtxMenuType = strType;
}

void CHeadlessForm::ctxMenu_disable()
{
    m_record.bContextMenu = false;
}

void CHeadlessForm::ctxMenu_enable()
{
    m_record.bContextMenu = true;
}

void CHeadlessForm::ctxMenu_insertDivider()
{
    m_record.contextMenu.InsertDivider(std::wstring());
}
