/*
 * Checks how screensaver switches are read and what the screensaver module sends to its calling
 * form. A table of word lists goes through ParseArguments, comparing mode and window and requiring
 * a problem text exactly when the mode is Refused. One test checks that this text quotes the bad
 * word. The module test reads the module's name, version and method list, then drives both
 * commands against a recording form.
 */
#include "commandshandler/RecordingForm.h"
#include "commandsplugin/Command.h"
#include "projector/CommandsPluginApplicationScreensaver.h"
#include "projector/ScreensaverArguments.h"

#include <gtest/gtest.h>

namespace {

using kiv::screensaver::EMode;
using kiv::screensaver::ParseArguments;

// One parse: the words as passed, the expected mode, and the expected window, which is 0 where
// none is read.
struct ArgumentsCase
{
    std::vector<std::wstring> vWords;
    EMode mode;
    std::uint64_t window;
};

class ScreensaverArgumentsTest : public ::testing::TestWithParam<ArgumentsCase>
{
};

TEST_P(ScreensaverArgumentsTest, ReadsTheSwitchesWindowsPasses)
{
    const auto arguments = ParseArguments(GetParam().vWords);
    EXPECT_EQ(arguments.mode, GetParam().mode);
    EXPECT_EQ(arguments.window, GetParam().window);
    // A problem text is set for a refusal and only then, so an accepted mode never carries one.
    EXPECT_EQ(arguments.strProblem.empty(), arguments.mode != EMode::Refused);
}

// By these cases a switch is one letter after / or - in either case, so /save and /x give None.
// The window follows a colon or comes as the next word. A bad number under /c still configures
// with window 0. /p refuses when the number is missing, empty, text, zero, negative, or larger
// than 64 bits hold.
INSTANTIATE_TEST_SUITE_P(
    Switches, ScreensaverArgumentsTest,
    ::testing::Values(
        ArgumentsCase{{}, EMode::None, 0}, ArgumentsCase{{L"hello"}, EMode::None, 0},
        ArgumentsCase{{L"/x"}, EMode::None, 0}, ArgumentsCase{{L"/save"}, EMode::None, 0},
        ArgumentsCase{{L"/s"}, EMode::Show, 0}, ArgumentsCase{{L"-S"}, EMode::Show, 0},
        ArgumentsCase{{L"/p", L"1234"}, EMode::Preview, 1234},
        ArgumentsCase{{L"/P:98765"}, EMode::Preview, 98765},
        ArgumentsCase{{L"/c"}, EMode::Configure, 0},
        ArgumentsCase{{L"/c:4242"}, EMode::Configure, 4242},
        ArgumentsCase{{L"/c:junk"}, EMode::Configure, 0},
        // A preview without a usable window cannot be shown.
        ArgumentsCase{{L"/p"}, EMode::Refused, 0}, ArgumentsCase{{L"/p:"}, EMode::Refused, 0},
        ArgumentsCase{{L"/p", L"window"}, EMode::Refused, 0},
        ArgumentsCase{{L"/p", L"0"}, EMode::Refused, 0},
        ArgumentsCase{{L"/p", L"-5"}, EMode::Refused, 0},
        ArgumentsCase{{L"/p", L"99999999999999999999999"}, EMode::Refused, 0}));

TEST(ScreensaverArgumentsTest, TheRefusalNamesWhatWasGiven)
{
    const auto arguments = ParseArguments({L"/p", L"window"});
    EXPECT_NE(arguments.strProblem.find(L"\"window\""), std::wstring::npos);
}

TEST(ScreensaverModuleTest, SetsTheCallingFormsSwitchesFromExactlyTrue)
{
    CCommandsPluginApplicationScreensaver module;
    ASSERT_TRUE(module.Initialise());
    EXPECT_EQ(module.GetModuleName(), L"kiv.Application.Screensaver");
    EXPECT_EQ(module.GetVersion(), L"1.0.0");
    EXPECT_EQ(module.GetMethodNames(),
              (std::vector<std::wstring>{L"keyPressExits", L"mouseMoveExits"}));
    CRecordingForm form;
    // Only the exact text true sends true: TRUE sends false, and a second word is ignored. No
    // argument sends nothing, and a null form gets no call, so three calls are recorded.
    module.GetCommand(L"mouseMoveExits")->OnExecute(&form, {L"false"});
    module.GetCommand(L"keyPressExits")->OnExecute(&form, {L"TRUE"});
    module.GetCommand(L"keyPressExits")->OnExecute(&form, {L"true", L"extra"});
    module.GetCommand(L"mouseMoveExits")->OnExecute(&form, {});
    module.GetCommand(L"mouseMoveExits")->OnExecute(nullptr, {L"true"});
    EXPECT_EQ(form.GetCallsWithoutId(),
              (std::vector<SFormCall>{{L"setScrMouseMoveExists", {L"false"}},
                                      {L"setScrKeyPressExists", {L"false"}},
                                      {L"setScrKeyPressExists", {L"true"}}}));
}

} // namespace
