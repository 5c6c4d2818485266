// The items of one menu kept as records in id order, from which a host rebuilds its native menu
// each time it opens: the main menu of a form, the application's context menu or its tray menu.
// A record is never deleted: a removed item stays and is never shown again, and inserting its name
// again makes a new record with a new id. Ids come from a counter the caller keeps.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kiv::menus {

enum class EMenuKind { Main = 0, Context = 1, Tray = 2 };

inline constexpr wchar_t kDividerCaption[] = L"---";

struct SMenuItem
{
    int id = 0;
    std::wstring strCaption;
    // The native submenu that shows the item, as the host's handle.
    std::uintptr_t menu = 0;
    bool bDivider = false;
    bool bVisible = true;
    bool bEnabled = true;
    bool bChecked = false;
    bool bRemoved = false;
};

// One entry of a built menu, in the order to append.
struct SMenuEntry
{
    int id = 0;
    std::uintptr_t menu = 0;
    std::wstring strCaption;
    bool bDivider = false;
    bool bEnabled = true;
    bool bChecked = false;
};

class CMenuTable
{
public:
    explicit CMenuTable(EMenuKind kind) : m_kind(kind) {}

    EMenuKind GetKind() const { return m_kind; }

    // A new enabled, visible, unchecked item; the name now addresses it.
    void AddItem(int id, std::uintptr_t menu, const std::wstring& strCaption);
    // A divider, entered under the name "---".
    void AddDivider(int id, std::uintptr_t menu);

    // The item the name addresses (the last inserted under it); null when unknown.
    SMenuItem* FindByName(const std::wstring& strName);
    const SMenuItem* FindById(int id) const;
    // Every record, removed ones included, in id order.
    const std::vector<SMenuItem>& Items() const { return m_vItems; }

    // What to show, in id order: visible items that were not removed. A divider shows only when
    // an item came before it in this build, in any submenu of the table.
    std::vector<SMenuEntry> Build() const;

private:
    EMenuKind m_kind;
    std::vector<SMenuItem> m_vItems;
    std::map<std::wstring, int> m_mNames;
};

} // namespace kiv::menus
