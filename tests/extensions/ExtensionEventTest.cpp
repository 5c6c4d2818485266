// Events raised by an extension module on the runtime's forms. The library is built on its own
// with hidden symbols and carries no dispatcher code, so the form lookup can only go through the
// route the runtime's dispatcher starts with.
#include "commandshandler/CommandsPluginLoaderFolder.h"
#include "extensions/ExtensionTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct SEventCase
{
    const char* name;
    const wchar_t* strParams;
    const wchar_t* strResult;
    // Id of the form expected to receive the event, or -1 for none.
    int receiverId;
    SFormCall expected;
};

void PrintTo(const SEventCase& c, std::ostream* os)
{
    *os << c.name;
}

// The event library loaded and registered beside the calling form 0 and a second form 3.
class CEventExtensionTest : public CExtensionTest
{
protected:
    void SetUp() override
    {
        m_handler.Add_Form(3, &m_tool);
        ASSERT_TRUE(CCommandsPluginLoaderFolder(m_handler).RegisterPlugin(
            PlaceExtension(m_root.Path(), "ext_events", "events")));
    }

    std::wstring Raise(const std::wstring& strParams)
    {
        return m_handler.OnExecuteCommand(L"kiv.Test.Events.raise", L"0", strParams);
    }

    CRecordingForm m_tool{3, L"tool"};
};

class ExtensionEventTest : public CEventExtensionTest,
                           public ::testing::WithParamInterface<SEventCase>
{
};

TEST_P(ExtensionEventTest, ReachesTheFormOfTheIdOnly)
{
    const SEventCase& c = GetParam();
    EXPECT_EQ(Raise(c.strParams), c.strResult);
    const std::vector<SFormCall> vNone;
    const std::vector<SFormCall> vExpected{c.expected};
    EXPECT_EQ(m_form.GetCallsWithoutId(), c.receiverId == 0 ? vExpected : vNone);
    EXPECT_EQ(m_tool.GetCallsWithoutId(), c.receiverId == 3 ? vExpected : vNone);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, ExtensionEventTest,
    ::testing::Values(SEventCase{"CallingForm",
                                 L"<{kest}>0,onShellDone,exit;0,;",
                                 L"true",
                                 0,
                                 {L"TransmitEventVariable", {L"onShellDone", L"exit!}}v{}!0"}}},
                      SEventCase{"OtherForm",
                                 L"<{kest}>3,onToolReady,a|b|,|",
                                 L"true",
                                 3,
                                 {L"TransmitEventVariable", {L"onToolReady", L"a!}}v{}!b!}}v{}!"}}},
                      SEventCase{"MissingForm", L"<{kest}>9,onLost,x,;", L"false", -1, {}},
                      SEventCase{"NegativeId", L"<{kest}>-1,onLost,x,;", L"false", -1, {}},
                      SEventCase{"MissingArguments", L"<{kest}>0,onLost", L"false", -1, {}}),
    [](const ::testing::TestParamInfo<SEventCase>& param) {
        return std::string(param.param.name);
    });

using ExtensionEvents = CEventExtensionTest;

TEST_F(ExtensionEvents, FollowFormsRegisteredAndDeletedAfterLoading)
{
    const std::wstring strParams = L"<{kest}>5,onLate,1,;";
    EXPECT_EQ(Raise(strParams), L"false");

    CRecordingForm late(5);
    m_handler.Add_Form(5, &late);
    EXPECT_EQ(Raise(strParams), L"true");
    EXPECT_EQ(late.GetCallsWithoutId(),
              (std::vector<SFormCall>{{L"TransmitEventVariable", {L"onLate", L"1"}}}));

    ASSERT_TRUE(m_handler.Delete_Form(5));
    late.ClearCalls();
    EXPECT_EQ(Raise(strParams), L"false");
    EXPECT_TRUE(late.GetCallsWithoutId().empty());
}

} // namespace
