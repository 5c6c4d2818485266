#include "headlessrunner/HeadlessMenu.h"

#include <algorithm>

CHeadlessMenu::SHeader& CHeadlessMenu::HeaderNamed(const std::wstring& strHeader)
{
    for (SHeader& header : m_vHeaders) {
        if (header.strName == strHeader) {
            return header;
        }
    }
    m_vHeaders.push_back({strHeader, {}});
    return m_vHeaders.back();
}

const CHeadlessMenu::SEntry* CHeadlessMenu::FindItem(const std::wstring& strHeader,
                                                     const std::wstring& strItem) const
{
    for (const SHeader& header : m_vHeaders) {
        if (header.strName != strHeader) {
            continue;
        }
        for (const SEntry& entry : header.vEntries) {
            if (!entry.bDivider && entry.strCaption == strItem) {
                return &entry;
            }
        }
    }
    return nullptr;
}

CHeadlessMenu::SEntry* CHeadlessMenu::FindItem(const std::wstring& strHeader,
                                               const std::wstring& strItem)
{
    return const_cast<SEntry*>(
        static_cast<const CHeadlessMenu*>(this)->FindItem(strHeader, strItem));
}

void CHeadlessMenu::InsertHeader(const std::wstring& strHeader)
{
    HeaderNamed(strHeader);
}

void CHeadlessMenu::InsertItem(const std::wstring& strHeader, const std::wstring& strItem)
{
    SEntry entry;
    entry.strCaption = strItem;
    HeaderNamed(strHeader).vEntries.push_back(entry);
}

void CHeadlessMenu::InsertDivider(const std::wstring& strHeader)
{
    SEntry entry;
    entry.bDivider = true;
    HeaderNamed(strHeader).vEntries.push_back(entry);
}

void CHeadlessMenu::SetChecked(const std::wstring& strHeader, const std::wstring& strItem,
                               bool bChecked)
{
    if (SEntry* pEntry = FindItem(strHeader, strItem)) {
        pEntry->bChecked = bChecked;
    }
}

void CHeadlessMenu::SetEnabled(const std::wstring& strHeader, const std::wstring& strItem,
                               bool bEnabled)
{
    if (SEntry* pEntry = FindItem(strHeader, strItem)) {
        pEntry->bEnabled = bEnabled;
    }
}

void CHeadlessMenu::SetVisible(const std::wstring& strHeader, const std::wstring& strItem,
                               bool bVisible)
{
    if (SEntry* pEntry = FindItem(strHeader, strItem)) {
        pEntry->bVisible = bVisible;
    }
}

void CHeadlessMenu::RemoveHeader(const std::wstring& strHeader)
{
    m_vHeaders.erase(
        std::remove_if(m_vHeaders.begin(), m_vHeaders.end(),
                       [&](const SHeader& header) { return header.strName == strHeader; }),
        m_vHeaders.end());
}

void CHeadlessMenu::RemoveItem(const std::wstring& strHeader, const std::wstring& strItem)
{
    for (SHeader& header : m_vHeaders) {
        if (header.strName != strHeader) {
            continue;
        }
        auto found =
            std::find_if(header.vEntries.begin(), header.vEntries.end(), [&](const SEntry& entry) {
                return !entry.bDivider && entry.strCaption == strItem;
            });
        if (found != header.vEntries.end()) {
            header.vEntries.erase(found);
        }
    }
}

bool CHeadlessMenu::HasItem(const std::wstring& strHeader, const std::wstring& strItem) const
{
    return FindItem(strHeader, strItem) != nullptr;
}

std::wstring CHeadlessMenu::Describe() const
{
    std::wstring strOut;
    for (const SHeader& header : m_vHeaders) {
        std::wstring strItems;
        for (const SEntry& entry : header.vEntries) {
            if (!strItems.empty()) {
                strItems += L'|';
            }
            strItems += entry.bDivider ? std::wstring(L"-") : entry.strCaption;
            strItems += entry.bChecked ? L"*" : L"";
            strItems += entry.bEnabled ? L"" : L"!";
            strItems += entry.bVisible ? L"" : L"~";
        }
        if (!strOut.empty()) {
            strOut += L';';
        }
        strOut += header.strName.empty() ? strItems : header.strName + L"[" + strItems + L"]";
    }
    return strOut;
}
