/*
 * Maps each header name to the backend's handle for that header, and each item name within it to
 * the item's handle. Every call except insertHeader first looks up the header by name and does
 * nothing when the name is unknown. OnClick does not use the map; it raises the click events
 * through the main form.
 */
#include "wrappermac/MacMenu.h"

#include "commandshandler/CommandsHandlerForm.h"
#include "commandshandler/EventRaiser.h"

void CMacMenu::insertHeader(const std::wstring& strHeader)
{
    menu_t menu;
    menu.header = m_backend.AddHeader(strHeader);
    // An existing entry with this name is overwritten: the old header stays in the bar but can no
    // longer be reached by name, and its items map becomes empty.
    m_headers[strHeader] = menu;
}

void CMacMenu::insertDivider(const std::wstring& strHeader)
{
    const auto it = m_headers.find(strHeader);
    if (it != m_headers.end()) {
        m_backend.AddDivider(it->second.header);
    }
}

void CMacMenu::insertItem(const std::wstring& strHeader, const std::wstring& strItem)
{
    const auto it = m_headers.find(strHeader);
    if (it != m_headers.end()) {
        // The same happens with item names: a repeated name points at the newest item only.
        it->second.items[strItem] = m_backend.AddItem(it->second.header, strItem);
    }
}

void* CMacMenu::FindItem(const std::wstring& strHeader, const std::wstring& strItem)
{
    const auto header = m_headers.find(strHeader);
    if (header == m_headers.end()) {
        return nullptr;
    }
    const auto item = header->second.items.find(strItem);
    // Null for an unknown header or item, which every caller treats as nothing to do.
    return item == header->second.items.end() ? nullptr : item->second;
}

void CMacMenu::itemChecked(const std::wstring& strHeader, const std::wstring& strItem,
                           bool bChecked)
{
    if (void* item = FindItem(strHeader, strItem)) {
        m_backend.SetChecked(item, bChecked);
    }
}

void CMacMenu::itemEnabled(const std::wstring& strHeader, const std::wstring& strItem,
                           bool bEnabled)
{
    if (void* item = FindItem(strHeader, strItem)) {
        m_backend.SetEnabled(item, bEnabled);
    }
}

void CMacMenu::removeItem(const std::wstring& strHeader, const std::wstring& strItem)
{
    void* item = FindItem(strHeader, strItem);
    if (item != nullptr) {
        // operator[] cannot add an entry here, because FindItem has just found this header.
        menu_t& menu = m_headers[strHeader];
        m_backend.RemoveItem(menu.header, item);
        menu.items.erase(strItem);
    }
}

void CMacMenu::removeHeader(const std::wstring& strHeader)
{
    const auto it = m_headers.find(strHeader);
    if (it != m_headers.end()) {
        m_backend.RemoveHeader(it->second.header);
        // Erasing the entry drops the item handles too; the backend is only given the header's
        // handle.
        m_headers.erase(it);
    }
}

bool CMacMenu::OnClick(CCommandsHandlerForm* pMainForm, const std::wstring& strTitle)
{
    if (pMainForm == nullptr) {
        return false;
    }
    // The Mac ignores the menu type: both events always go out.
    return kiv::events::RaiseMainMenuClick(*pMainForm, strTitle, pMainForm->GetMainMenuType(),
                                           EFlavour::Mac);
}
