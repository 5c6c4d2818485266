// Menu clicks, the identifiers made from captions, and the separators of direct calls.
#include "RecordingForm.h"

#include "commandshandler/DirectCallArguments.h"
#include "commandshandler/EventRaiser.h"
#include "commandshandler/MenuIdentifier.h"
#include "system/SysStringHelper.h"

#include <gtest/gtest.h>

namespace {

namespace events = kiv::events;

SFormCall Call(const std::wstring& function, const std::wstring& joinedArguments)
{
    return {L"TransmitEventVariable", {function, joinedArguments}};
}

SFormCall ClickEvent(const std::wstring& name, const std::wstring& objectPath)
{
    return Call(L"kiv.__dispatchEvent",
                name + L"!}}v{}!" + objectPath + L"!}}v{}!!}}v{}!status<{z}>true");
}

using MenuRaiser = bool (*)(CCommandsHandlerForm&, const std::wstring&, const std::wstring&,
                            EFlavour);

struct SMenuKind
{
    const char* label;
    MenuRaiser raise;
    const wchar_t* eventPrefix;
    const wchar_t* objectPath;
};

const SMenuKind kMenuKinds[] = {
    {"Main", &events::RaiseMainMenuClick, L"MenuClick_", L"Menu.Main"},
    {"Context", &events::RaiseContextMenuClick, L"ContextMenuClick_", L"Menu.Context"},
    {"Tray", &events::RaiseTrayMenuClick, L"TrayMenuClick_", L"Menu.Tray"},
};

class EventsMenuTest : public ::testing::TestWithParam<SMenuKind>
{
};

TEST_P(EventsMenuTest, WindowsActsByTheMenuTypeAfterTheEvent)
{
    const SMenuKind& kind = GetParam();
    const std::wstring eventName = std::wstring(kind.eventPrefix) + L"Open_recent";
    const SFormCall event = ClickEvent(eventName, kind.objectPath);
    const struct
    {
        const wchar_t* menuType;
        std::vector<SFormCall> expected;
    } cases[] = {
        {L"function", {event, Call(L"on" + eventName, L"true")}},
        {L"variable", {event, {L"setvariable", {L"menu_Open_recent", L"true"}}}},
        {L"frame", {event, {L"goToLabel", {L"Open_recent"}}}},
        {L"normal", {event}},
        {L"", {event}},
        {L"Function", {event}},
    };
    for (const auto& c : cases) {
        CRecordingForm form(0, L"main");
        EXPECT_TRUE(kind.raise(form, L"Open (recent)", c.menuType, EFlavour::Windows));
        EXPECT_EQ(c.expected, form.GetCallsWithoutId()) << c.menuType;
    }
}

TEST_P(EventsMenuTest, MacAlwaysMakesTheDirectCall)
{
    const SMenuKind& kind = GetParam();
    const std::wstring eventName = std::wstring(kind.eventPrefix) + L"Open__recent_";
    for (const wchar_t* menuType : {L"normal", L"variable", L"function"}) {
        CRecordingForm form(0, L"main");
        EXPECT_TRUE(kind.raise(form, L"Open (recent)", menuType, EFlavour::Mac));
        const std::vector<SFormCall> expected = {ClickEvent(eventName, kind.objectPath),
                                                 Call(L"on" + eventName, L"true")};
        EXPECT_EQ(expected, form.GetCallsWithoutId()) << menuType;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, EventsMenuTest, ::testing::ValuesIn(kMenuKinds),
                         [](const ::testing::TestParamInfo<SMenuKind>& testInfo) {
                             return std::string(testInfo.param.label);
                         });

TEST(MenuIdentifierTest, CaptionsPerFlavour)
{
    const struct
    {
        const wchar_t* caption;
        const wchar_t* windows;
        const wchar_t* mac;
    } cases[] = {
        {L"&Save As...", L"Save_As___", L"Save_As___"},
        {L"Open (recent)", L"Open_recent", L"Open__recent_"},
        {L"a,b", L"ab", L"a_b"},
        {L"say \"{hi}\"", L"say___hi__", L"say___hi__"},
        {L"&&&", L"", L""},
        {L"", L"", L""},
        {L"Über-Öffnen_1", L"Über-Öffnen_1", L"Über-Öffnen_1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.windows, events::MenuItemIdentifier(c.caption, EFlavour::Windows)) << c.caption;
        EXPECT_EQ(c.mac, events::MenuItemIdentifier(c.caption, EFlavour::Mac)) << c.caption;
    }
}

TEST(DirectCallArgumentsTest, PicksASeparatorNoArgumentHolds)
{
    const std::wstring unit(1, wchar_t(0x1F));
    const std::wstring firstPrivate(1, wchar_t(0xE000));
    const std::wstring secondPrivate(1, wchar_t(0xE001));
    const struct
    {
        std::vector<std::wstring> arguments;
        std::wstring separator;
    } cases[] = {
        {{L"main", L"true"}, unit},
        {{L"a" + unit + L"b", L"c"}, firstPrivate},
        {{unit, L"x" + firstPrivate}, secondPrivate},
    };
    for (const auto& c : cases) {
        const auto joined = events::JoinDirectCallArguments(c.arguments);
        ASSERT_TRUE(joined.has_value());
        EXPECT_EQ(c.separator, joined->strSeparator);
        std::vector<std::wstring> fields;
        CSysStringHelper::GetSingleton().SplitByDelimiter(joined->strText, joined->strSeparator,
                                                          fields, true);
        EXPECT_EQ(c.arguments, fields);
    }
}

TEST(DirectCallArgumentsTest, NoArgumentsIsOneEmptyArgument)
{
    const auto joined = events::JoinDirectCallArguments({});
    ASSERT_TRUE(joined.has_value());
    EXPECT_EQ(L"", joined->strText);
}

TEST(DirectCallArgumentsTest, RefusesWhenEveryCandidateIsTaken)
{
    std::wstring everything(1, wchar_t(0x1F));
    for (wchar_t ch = 0xE000; ch <= 0xF8FF; ++ch) {
        everything += ch;
    }
    EXPECT_FALSE(events::JoinDirectCallArguments({everything}).has_value());

    // The event is then raised without its direct call.
    CRecordingForm form(0, everything);
    EXPECT_FALSE(events::RaiseFormChangeFocus(form, true));
    const std::vector<SFormCall> calls = form.GetCallsWithoutId();
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(L"kiv.__dispatchEvent", calls[0].vArgs[0]);
}

} // namespace
