// The movie's own menus in the application's menu bar. The bookkeeping (names to menus and items,
// what a click raises) is plain C++; the menu bar itself is behind CMenuBarBackend.
#pragma once

#include <map>
#include <string>

class CCommandsHandlerForm;

// The platform's menu bar; the handles are its own objects.
class CMenuBarBackend
{
public:
    virtual ~CMenuBarBackend() = default;
    virtual void* AddHeader(const std::wstring& strTitle) = 0;
    virtual void RemoveHeader(void* header) = 0;
    virtual void AddDivider(void* header) = 0;
    virtual void* AddItem(void* header, const std::wstring& strTitle) = 0;
    virtual void RemoveItem(void* header, void* item) = 0;
    virtual void SetChecked(void* item, bool bChecked) = 0;
    virtual void SetEnabled(void* item, bool bEnabled) = 0;
};

class CMacMenu
{
public:
    explicit CMacMenu(CMenuBarBackend& backend) : m_backend(backend) {}
    virtual ~CMacMenu() = default;
    CMacMenu(const CMacMenu&) = delete;
    CMacMenu& operator=(const CMacMenu&) = delete;

    // The menu bar of the application, with the application menu in front (Objective-C side).
    static CMacMenu& GetSingleton();

    // A header inserted again under a name already used stays in the bar, but the name now means
    // the new one; the same holds for items within a header. Unknown names do nothing.
    void insertHeader(const std::wstring& strHeader);
    void insertDivider(const std::wstring& strHeader);
    void insertItem(const std::wstring& strHeader, const std::wstring& strItem);
    void itemChecked(const std::wstring& strHeader, const std::wstring& strItem, bool bChecked);
    void itemEnabled(const std::wstring& strHeader, const std::wstring& strItem, bool bEnabled);
    void removeItem(const std::wstring& strHeader, const std::wstring& strItem);
    void removeHeader(const std::wstring& strHeader);

    // A click on an item with this title: the menu-click events in the main form, whichever form
    // is active. False without a main form.
    static bool OnClick(CCommandsHandlerForm* pMainForm, const std::wstring& strTitle);

private:
    struct menu_t
    {
        void* header = nullptr;
        std::map<std::wstring, void*> items;
    };
    void* FindItem(const std::wstring& strHeader, const std::wstring& strItem);

    CMenuBarBackend& m_backend;
    std::map<std::wstring, menu_t> m_headers;
};
