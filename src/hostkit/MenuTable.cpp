/*
 * Keeps menu records in a vector and maps each name to the id of its latest record. Lookups by
 * name go through the map and then search the vector, and Build filters the records into what to
 * show.
 */
#include "hostkit/MenuTable.h"

#include <algorithm>

namespace kiv::menus {

void CMenuTable::AddItem(int id, std::uintptr_t menu, const std::wstring& strCaption)
{
    SMenuItem item;
    item.id = id;
    item.menu = menu;
    item.strCaption = strCaption;
    // Ids grow, so appending keeps the records in id order.
    m_vItems.push_back(item);
    // Reusing a caption points the name at the new id; the older record stays in the vector but
    // can no longer be found by name.
    m_mNames[strCaption] = id;
}

void CMenuTable::AddDivider(int id, std::uintptr_t menu)
{
    SMenuItem item;
    item.id = id;
    item.menu = menu;
    item.strCaption = kDividerCaption;
    item.bDivider = true;
    m_vItems.push_back(item);
    m_mNames[kDividerCaption] = id;
}

SMenuItem* CMenuTable::FindByName(const std::wstring& strName)
{
    const auto it = m_mNames.find(strName);
    if (it == m_mNames.end()) {
        return nullptr;
    }
    const int id = it->second;
    const auto item = std::find_if(m_vItems.begin(), m_vItems.end(),
                                   [id](const SMenuItem& i) { return i.id == id; });
    return item != m_vItems.end() ? &*item : nullptr;
}

const SMenuItem* CMenuTable::FindById(int id) const
{
    const auto item = std::find_if(m_vItems.begin(), m_vItems.end(),
                                   [id](const SMenuItem& i) { return i.id == id; });
    return item != m_vItems.end() ? &*item : nullptr;
}

std::vector<SMenuEntry> CMenuTable::Build() const
{
    std::vector<SMenuEntry> vEntries;
    bool bItemBefore = false;
    for (const SMenuItem& item : m_vItems) {
        // Only shown non-divider items set bItemBefore, so a leading divider is skipped. For
        // example, the records divider, "Open", divider build as "Open", divider.
        if (!item.bVisible || item.bRemoved || (item.bDivider && !bItemBefore)) {
            continue;
        }
        bItemBefore = bItemBefore || !item.bDivider;
        vEntries.push_back(
            {item.id, item.menu, item.strCaption, item.bDivider, item.bEnabled, item.bChecked});
    }
    return vEntries;
}

} // namespace kiv::menus
