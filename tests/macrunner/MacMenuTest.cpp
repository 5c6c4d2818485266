// The movie's menus: which menu-bar calls the names lead to, and what a click raises.
#include "wrappermac/MacMenu.h"
#include "commandshandler/RecordingForm.h"

#include <cwchar>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Numbers its handles h1, h2 ... and i1, i2 ... and writes down every call.
class CFakeBar : public CMenuBarBackend
{
public:
    // Each header gets the next name, h1, h2 and so on, and the log line "header <title> -> hN".
    // The handle returned is what the menu passes back to the other calls later.
    void* AddHeader(const std::wstring& strTitle) override
    {
        return New("h", "header " + Narrow(strTitle));
    }
    // Removals only log the handle's name. A handle keeps its name for the whole test, so "remove
    // h2" can be told apart from a removal of h1.
    void RemoveHeader(void* header) override { m_vLog.push_back("remove " + Name(header)); }
    void AddDivider(void* header) override { m_vLog.push_back("divider " + Name(header)); }
    void* AddItem(void* header, const std::wstring& strTitle) override
    {
        return New("i", "item " + Name(header) + " " + Narrow(strTitle));
    }
    void RemoveItem(void* header, void* item) override
    {
        m_vLog.push_back("remove " + Name(header) + " " + Name(item));
    }
    void SetChecked(void* item, bool bChecked) override
    {
        m_vLog.push_back("check " + Name(item) + (bChecked ? " on" : " off"));
    }
    void SetEnabled(void* item, bool bEnabled) override
    {
        m_vLog.push_back("enable " + Name(item) + (bEnabled ? " on" : " off"));
    }

    std::vector<std::string> m_vLog;

private:
    // Each wide character is cut down to one char, which reads correctly for the ASCII titles used
    // here.
    static std::string Narrow(const std::wstring& str)
    {
        return std::string(str.begin(), str.end());
    }
    // Headers and items keep separate counters but share one name list. The handle is the 1-based
    // position in that list: the first header becomes (void*)1 and "h1", and an item made next
    // becomes (void*)2 and "i1". Starting at 1 keeps every handle non-null.
    void* New(const char* prefix, const std::string& strCall)
    {
        m_vNames.push_back(prefix + std::to_string(prefix[0] == 'h' ? ++m_headers : ++m_items));
        m_vLog.push_back(strCall + " -> " + m_vNames.back());
        return reinterpret_cast<void*>(m_vNames.size());
    }
    std::string Name(void* handle) const
    {
        // Reverses New: handle 2 reads m_vNames[1]. A handle that was never handed out makes at()
        // throw std::out_of_range, so the test fails loudly instead of logging a made-up name.
        return m_vNames.at(reinterpret_cast<std::size_t>(handle) - 1);
    }
    std::vector<std::string> m_vNames;
    int m_headers = 0;
    int m_items = 0;
};

// The second "Open" (i2) takes the check, the enable and the removal. Once i2 is removed the name
// leads nowhere, so the next check and removal make no call although i1 is still on the bar. The
// second "File" header (h2) hides h1 the same way. "Edit" was never inserted, so none of its calls
// reach the bar.
TEST(MacMenuTest, NamesLeadToTheLatestMenuOrItemOfThatName)
{
    CFakeBar bar;
    CMacMenu menu(bar);
    menu.insertHeader(L"File");
    menu.insertItem(L"File", L"Open");
    menu.insertDivider(L"File");
    menu.insertItem(L"File", L"Open");
    menu.itemChecked(L"File", L"Open", true);
    menu.itemEnabled(L"File", L"Open", false);
    menu.removeItem(L"File", L"Open");
    // Forgotten: the earlier item of that name is no longer reachable.
    menu.itemChecked(L"File", L"Open", false);
    menu.removeItem(L"File", L"Open");
    menu.insertHeader(L"File");
    menu.insertItem(L"File", L"Close");
    menu.removeHeader(L"File");
    // Finds nothing: h2 is gone and h1 is no longer reachable by its name, so no second "remove"
    // is logged.
    menu.removeHeader(L"File");
    // Names never inserted.
    menu.insertItem(L"Edit", L"Copy");
    menu.insertDivider(L"Edit");
    menu.itemEnabled(L"Edit", L"Copy", true);
    menu.removeItem(L"Edit", L"Copy");
    menu.removeHeader(L"Edit");
    const std::vector<std::string> vExpected = {
        "header File -> h1",   "item h1 Open -> i1", "divider h1",   "item h1 Open -> i2",
        "check i2 on",         "enable i2 off",      "remove h1 i2", "header File -> h2",
        "item h2 Close -> i3", "remove h2"};
    EXPECT_EQ(bar.m_vLog, vExpected);
}

TEST(MacMenuTest, AClickRaisesTheDispatchEventThenTheLegacyOneInTheMainForm)
{
    struct SCase
    {
        const wchar_t* title;
        const wchar_t* name;
    };
    // As these cases expect, the click name drops "&" and turns each other non-alphanumeric
    // character into "_". For example, "Open (recent)" gives "Open", "_", "_", "recent", "_".
    const SCase kCases[] = {
        {L"Save As...", L"Save_As___"},
        {L"&Open", L"Open"},
        {L"Open (recent)", L"Open__recent_"},
        {L"a,b\"c{d}", L"a_b_c_d_"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::wcslen(c.name)));
        CRecordingForm form(0, L"main");
        // The type is "frame", yet both events are still expected, so the click does not depend on
        // the menu type.
        form.SetMainMenuType(L"frame"); // not consulted on the Mac
        EXPECT_TRUE(CMacMenu::OnClick(&form, c.title));
        const std::vector<SFormCall> vCalls = form.GetCallsWithoutId();
        // Exactly two calls, in this order: the dispatcher event with status true, then the legacy
        // "onMenuClick_" call with "true".
        ASSERT_EQ(vCalls.size(), 2U);
        EXPECT_EQ(vCalls[0], (SFormCall{L"TransmitEventVariable",
                                        {L"kiv.__dispatchEvent",
                                         std::wstring(L"MenuClick_") + c.name +
                                             L"!}}v{}!Menu.Main!}}v{}!!}}v{}!status<{z}>true"}}));
        EXPECT_EQ(vCalls[1], (SFormCall{L"TransmitEventVariable",
                                        {std::wstring(L"onMenuClick_") + c.name, L"true"}}));
    }
    // Without a form the click raises nothing and reports false.
    EXPECT_FALSE(CMacMenu::OnClick(nullptr, L"Open"));
}

} // namespace
