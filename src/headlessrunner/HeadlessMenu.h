// A menu kept as a record: headers (main menu only) holding items and dividers with their states.
// Flat menus (context, tray) use one unnamed header.
#pragma once

#include <string>
#include <vector>

class CHeadlessMenu
{
public:
    void InsertHeader(const std::wstring& strHeader);
    // Unknown headers are created, the way a menu builder adds a header on first use.
    void InsertItem(const std::wstring& strHeader, const std::wstring& strItem);
    void InsertDivider(const std::wstring& strHeader);
    void SetChecked(const std::wstring& strHeader, const std::wstring& strItem, bool bChecked);
    void SetEnabled(const std::wstring& strHeader, const std::wstring& strItem, bool bEnabled);
    void SetVisible(const std::wstring& strHeader, const std::wstring& strItem, bool bVisible);
    void RemoveHeader(const std::wstring& strHeader);
    void RemoveItem(const std::wstring& strHeader, const std::wstring& strItem);
    bool HasItem(const std::wstring& strHeader, const std::wstring& strItem) const;

    // Headers as "Header[items]" joined by ";" (flat menus: the items alone); items joined by
    // "|", a divider as "-", a check mark as a trailing "*", disabled "!", hidden "~".
    std::wstring Describe() const;

private:
    struct SEntry
    {
        std::wstring strCaption;
        bool bDivider = false;
        bool bChecked = false;
        bool bEnabled = true;
        bool bVisible = true;
    };
    struct SHeader
    {
        std::wstring strName;
        std::vector<SEntry> vEntries;
    };

    SHeader& HeaderNamed(const std::wstring& strHeader);
    SEntry* FindItem(const std::wstring& strHeader, const std::wstring& strItem);
    const SEntry* FindItem(const std::wstring& strHeader, const std::wstring& strItem) const;

    std::vector<SHeader> m_vHeaders;
};
