// Every command of both tables through the dispatcher: what it asks of the forms, the projector
// and the host, and the encoded answer the movie receives.
#include "ApplicationFixture.h"

#include "commandsplugin/Command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace kiv::application::test {
namespace {

// Short names keep each case row to few lines.
constexpr EFlavour kMac = EFlavour::Mac;
constexpr EFlavour kWin = EFlavour::Windows;
using Calls = std::vector<SFormCall>;
using Log = std::vector<std::wstring>;

// One row: the flavour, the method as the movie names it, the calling form's id and the arguments.
// Then come the calls expected on form 0 and on form 1, the host log, and the exact encoded
// answer.
struct SCommandCase
{
    EFlavour flavour;
    const wchar_t* strMethod;
    // Id of the calling form, 0 or 1, the two forms reached through FormWithId.
    int callerId;
    std::vector<std::wstring> vArgs;
    Calls vMainCalls;
    Calls vSecondCalls;
    // Host and projector requests as Name(arguments) strings, in call order.
    Log vHostLog;
    // The text the movie receives, already encoded; empty where the command answers nothing.
    std::wstring strResult;
};

// Lets gtest print a failing row as flavour, method, caller and bracketed arguments. Narrowing
// keeps one char per code unit, which is enough for ASCII text.
std::ostream& operator<<(std::ostream& out, const SCommandCase& c)
{
    std::wstring args;
    for (const std::wstring& arg : c.vArgs) {
        args += L"[" + arg + L"]";
    }
    const std::wstring text = std::wstring(FlavourName(c.flavour)) + L" " + c.strMethod +
                              L" from " + std::to_wstring(c.callerId) + L" " + args;
    return out << std::string(text.begin(), text.end());
}

// Each row builds a module of its own flavour through MakeModule before running.
class ApplicationCommandTable : public ApplicationTest,
                                public ::testing::WithParamInterface<SCommandCase>
{
};

// Each row is checked whole: the answer, the calls on both forms, the host log in order, and that
// no message box appeared. A command doing anything beyond its row fails.
TEST_P(ApplicationCommandTable, CallsExactlyTheNamedOperationAndAnswers)
{
    const SCommandCase& c = GetParam();
    MakeModule(c.flavour);
    // Run gets the method, the caller id and the arguments; its return is compared as text with
    // the row's answer.
    EXPECT_EQ(Run(c.strMethod, c.callerId, c.vArgs), c.strResult);
    // Form calls are compared without ids, so only names, arguments and order count.
    EXPECT_EQ(FormWithId(0).GetCallsWithoutId(), c.vMainCalls);
    EXPECT_EQ(FormWithId(1).GetCallsWithoutId(), c.vSecondCalls);
    EXPECT_EQ(m_vLog, c.vHostLog);
    EXPECT_TRUE(m_boxes.GetRecorded().empty());
}

// The encoded string answer for a lookup that finds nothing, given instead of an empty answer.
const std::wstring kNotFound = L"&quot;kiv_notfound&quot;";

// In the Windows rows, a missing required argument gives no call and an empty answer. A flag
// counts only as the exact text true, so TRUE turns minimizeToTray off and leaves switchFullScreen
// idle, as does false. A non-number reads as 0: exitWithCode(seven) logs EndWithCode(0). minimize
// passes the caller id to the host, and exit ends the same way with or without ask. bArray,
// doEvents and several other names answer empty and do nothing. createForm logs the movie before
// the style; with six of its seven arguments it answers false and calls nothing.
INSTANTIATE_TEST_SUITE_P(
    Windows, ApplicationCommandTable,
    ::testing::Values(
        SCommandCase{kWin, L"bringToFront", 1, {}, {}, {}, {L"BringToFront()"}, L""},
        SCommandCase{kWin, L"sendToBack", 1, {}, {}, {}, {L"SendToBack()"}, L""},
        SCommandCase{kWin, L"delay", 0, {L"15"}, {}, {}, {L"Pause(15)"}, L""},
        SCommandCase{kWin, L"delay", 0, {}, {}, {}, {}, L""},
        SCommandCase{kWin, L"bArray", 0, {L"x"}, {}, {}, {}, L""},
        SCommandCase{kWin, L"deleteForm", 0, {L"second"}, {}, {}, {}, L""},
        SCommandCase{kWin, L"doEvents", 0, {}, {}, {}, {}, L""},
        SCommandCase{kWin, L"showTips", 0, {L"x"}, {}, {}, {}, L""},
        SCommandCase{kWin, L"textAreaEnhance", 0, {L"x"}, {}, {}, {}, L""},
        SCommandCase{kWin, L"getfilenameUnix", 0, {}, {}, {}, {}, L""},
        SCommandCase{kWin, L"getpathUnix", 0, {}, {}, {}, {}, L""},
        SCommandCase{kWin, L"enableExitHandler", 1, {}, {}, {{L"EnableExitHandler", {}}}, {}, L""},
        SCommandCase{kWin, L"exit", 1, {}, {}, {}, {L"End()"}, L""},
        SCommandCase{kWin, L"exit", 0, {L"ask"}, {}, {}, {L"End()"}, L""},
        SCommandCase{kWin, L"exit", 0, {L"Ask", L"Sure?"}, {}, {}, {L"End()"}, L""},
        SCommandCase{kWin, L"exitWithCode", 0, {L"7"}, {}, {}, {L"EndWithCode(7)"}, L""},
        SCommandCase{kWin, L"exitWithCode", 0, {L"seven"}, {}, {}, {L"EndWithCode(0)"}, L""},
        SCommandCase{kWin, L"exitWithCode", 0, {}, {}, {}, {}, L""},
        SCommandCase{kWin, L"exitWithModalResult", 1, {L"ok"}, {}, {{L"hide", {}}}, {}, L""},
        SCommandCase{kWin, L"exitWithModalResult", 1, {}, {}, {}, {}, L""},
        SCommandCase{kWin, L"getCMDParams", 0, {}, {}, {}, {}, L"&quot;&quot;"},
        SCommandCase{kWin, L"getCMDParams", 0, {L"0"}, {}, {}, {}, L"&quot;&quot;"},
        SCommandCase{kWin, L"getGlobalVar", 0, {L"name"}, {}, {}, {}, kNotFound},
        SCommandCase{kWin, L"getGlobalVar", 0, {}, {}, {}, {}, kNotFound},
        SCommandCase{kWin, L"getSecureVar", 0, {L"name"}, {}, {}, {}, kNotFound},
        SCommandCase{kWin, L"maximize", 1, {}, {}, {{L"maximize", {}}}, {}, L""},
        SCommandCase{kWin, L"minimize", 1, {}, {}, {}, {L"Minimize(1)"}, L""},
        SCommandCase{kWin, L"minimize", 0, {}, {}, {}, {L"Minimize(0)"}, L""},
        SCommandCase{
            kWin, L"minimizeToTray", 0, {L"true"}, {}, {}, {L"SetMinimiseToTray(true)"}, L""},
        SCommandCase{
            kWin, L"minimizeToTray", 0, {L"TRUE"}, {}, {}, {L"SetMinimiseToTray(false)"}, L""},
        SCommandCase{kWin, L"minimizeToTray", 0, {}, {}, {}, {}, L""},
        SCommandCase{kWin, L"restore", 1, {}, {}, {}, {L"RestoreAll()"}, L""},
        SCommandCase{kWin, L"say", 0, {L"hello"}, {}, {}, {L"Speak(hello)"}, L""},
        SCommandCase{kWin, L"say", 0, {}, {}, {}, {}, L""},
        SCommandCase{kWin, L"setEnvVar", 0, {L"KIV_A", L"b"}, {}, {}, {L"SetEnv(KIV_A,b)"}, L""},
        SCommandCase{kWin, L"setEnvVar", 0, {L"KIV_A"}, {}, {}, {}, L""},
        SCommandCase{kWin, L"shake", 1, {L"3"}, {}, {}, {L"Shake(3)"}, L""},
        SCommandCase{kWin, L"shake", 1, {}, {}, {}, {}, L""},
        SCommandCase{kWin, L"settitle", 1, {L"Title"}, {}, {}, {L"SetTitle(Title)"}, L""},
        SCommandCase{kWin, L"settitle", 1, {}, {}, {}, {}, L""},
        SCommandCase{kWin,
                     L"getFormNames",
                     1,
                     {},
                     {},
                     {},
                     {L"FormNames()"},
                     L"[&quot;main&quot;,&quot;second&quot;]"},
        SCommandCase{kWin, L"switchFullScreen", 0, {L"true"}, {}, {}, {L"EnterFullScreen()"}, L""},
        SCommandCase{kWin, L"switchFullScreen", 0, {L"TRUE"}, {}, {}, {}, L""},
        SCommandCase{kWin, L"switchFullScreen", 0, {L"false"}, {}, {}, {}, L""},
        SCommandCase{kWin, L"switchFullScreen", 0, {}, {}, {}, {}, L""},
        SCommandCase{kWin, L"getisMinimized", 1, {}, {}, {}, {L"IsMinimized()"}, L"true"},
        SCommandCase{kWin, L"getfilename", 0, {}, {}, {}, {L"GetProcessFilePath()"}, L"demo.exe"},
        SCommandCase{
            kWin, L"getfilenameUnicode", 0, {}, {}, {}, {L"GetProcessFilePath()"}, L"demo.exe"},
        // The older bridge movie halves the backslashes again.
        SCommandCase{
            kWin, L"getpath", 0, {}, {}, {}, {L"GetModuleFilePath()"}, L"C:\\\\apps\\\\demo.exe"},
        SCommandCase{kWin,
                     L"getpathUnicode",
                     0,
                     {},
                     {},
                     {},
                     {L"GetModuleFilePath()"},
                     L"C:\\\\apps\\\\demo.exe"},
        SCommandCase{kWin,
                     L"createForm",
                     0,
                     {L"extra", L"tool", L"movie.swf", L"10", L"20", L"300", L"200"},
                     {},
                     {},
                     {L"CreateForm(extra,movie.swf,tool,10,20,300,200)"},
                     L"true"},
        SCommandCase{kWin,
                     L"createForm",
                     0,
                     {L"extra", L"tool", L"movie.swf", L"10", L"20", L"300"},
                     {},
                     {},
                     {},
                     L"false"}));

// In the Mac rows, maximize, minimize and restore reach form 0 only when form 0 calls; from form 1
// they do nothing. From form 1, exit with ask closes form 0, and settitle and switchFullScreen go
// to form 0. switchFullScreen passes true or false to the form rather than to the host, with TRUE
// read as false. shake goes to the calling form with its count. createForm reads the non-number x
// as 0, keeps -5, and answers false with no arguments. The shared lookups answer as on Windows.
INSTANTIATE_TEST_SUITE_P(
    Mac, ApplicationCommandTable,
    ::testing::Values(
        SCommandCase{kMac, L"exit", 1, {L"ask", L"Sure?"}, {{L"close", {}}}, {}, {}, L""},
        SCommandCase{kMac, L"enableExitHandler", 1, {}, {}, {}, {}, L""},
        SCommandCase{kMac, L"maximize", 0, {}, {{L"maximize", {}}}, {}, {}, L""},
        SCommandCase{kMac, L"maximize", 1, {}, {}, {}, {}, L""},
        SCommandCase{kMac, L"minimize", 0, {}, {{L"minimize", {}}}, {}, {}, L""},
        SCommandCase{kMac, L"minimize", 1, {}, {}, {}, {}, L""},
        SCommandCase{kMac, L"restore", 0, {}, {{L"restore", {}}}, {}, {}, L""},
        SCommandCase{kMac, L"restore", 1, {}, {}, {}, {}, L""},
        SCommandCase{kMac, L"say", 1, {L"hello"}, {}, {}, {L"Speak(hello)"}, L""},
        SCommandCase{kMac, L"say", 1, {}, {}, {}, {}, L""},
        SCommandCase{kMac, L"shake", 1, {L"2"}, {}, {{L"shake", {L"2"}}}, {}, L""},
        SCommandCase{kMac, L"shake", 1, {}, {}, {}, {}, L""},
        SCommandCase{
            kMac, L"switchFullScreen", 1, {L"true"}, {{L"showFullScreen", {L"true"}}}, {}, {}, L""},
        SCommandCase{kMac,
                     L"switchFullScreen",
                     1,
                     {L"TRUE"},
                     {{L"showFullScreen", {L"false"}}},
                     {},
                     {},
                     L""},
        SCommandCase{kMac, L"switchFullScreen", 1, {}, {}, {}, {}, L""},
        SCommandCase{kMac, L"settitle", 1, {L"Title"}, {{L"settitle", {L"Title"}}}, {}, {}, L""},
        SCommandCase{kMac, L"settitle", 1, {}, {}, {}, {}, L""},
        SCommandCase{kMac, L"getGlobalVar", 0, {L"name"}, {}, {}, {}, kNotFound},
        SCommandCase{kMac, L"getSecureVar", 0, {}, {}, {}, {}, kNotFound},
        SCommandCase{kMac, L"getCMDParams", 0, {}, {}, {}, {}, L"&quot;&quot;"},
        SCommandCase{kMac,
                     L"getFormNames",
                     0,
                     {},
                     {},
                     {},
                     {L"FormNames()"},
                     L"[&quot;main&quot;,&quot;second&quot;]"},
        SCommandCase{kMac,
                     L"createForm",
                     1,
                     {L"extra", L"transparent", L"m.swf", L"-5", L"x", L"30", L"40"},
                     {},
                     {},
                     {L"CreateForm(extra,m.swf,transparent,-5,0,30,40)"},
                     L"true"},
        SCommandCase{kMac, L"createForm", 1, {}, {}, {}, {}, L"false"},
        SCommandCase{kMac, L"collectEvents", 0, {}, {}, {}, {}, L""},
        SCommandCase{kMac, L"setProxyUsername", 0, {L"user"}, {}, {}, {}, L""}));

// Names as the movie calls them, in the order the module adds them.
const std::vector<std::wstring> kMacCommands = {L"collectEvents",
                                                L"exit",
                                                L"enableExitHandler",
                                                L"maximize",
                                                L"minimize",
                                                L"restore",
                                                L"say",
                                                L"shake",
                                                L"switchFullScreen",
                                                L"getSecureVar",
                                                L"getGlobalVar",
                                                L"getCMDParams",
                                                L"createForm",
                                                L"getFormNames",
                                                L"getHttpProxyServer",
                                                L"getHttpProxyPort",
                                                L"getHttpsProxyServer",
                                                L"getHttpsProxyPort",
                                                L"setProxyUsername",
                                                L"setProxyPassword",
                                                L"settitle"};
// Both lists share names such as exit and createForm, so the set test expects a name to be absent
// only when its own list lacks it.
const std::vector<std::wstring> kWindowsCommands = {L"bArray",
                                                    L"createForm",
                                                    L"deleteForm",
                                                    L"bringToFront",
                                                    L"delay",
                                                    L"doEvents",
                                                    L"enableExitHandler",
                                                    L"exit",
                                                    L"exitWithCode",
                                                    L"exitWithModalResult",
                                                    L"getCMDParams",
                                                    L"getEnvVar",
                                                    L"getSecureVar",
                                                    L"maximize",
                                                    L"minimize",
                                                    L"minimizeToTray",
                                                    L"printVar",
                                                    L"restore",
                                                    L"say",
                                                    L"sendToBack",
                                                    L"setEnvVar",
                                                    L"shake",
                                                    L"showTips",
                                                    L"textAreaEnhance",
                                                    L"getGlobalVar",
                                                    L"getfilename",
                                                    L"getfilenameUnicode",
                                                    L"getfilenameUnix",
                                                    L"getisMinimized",
                                                    L"getpath",
                                                    L"getpathUnicode",
                                                    L"getpathUnix",
                                                    L"settitle",
                                                    L"getFormNames",
                                                    L"switchFullScreen"};

class ApplicationCommandSet : public ApplicationTest, public ::testing::WithParamInterface<EFlavour>
{
};

TEST_P(ApplicationCommandSet, HoldsExactlyItsPlatformsCommands)
{
    const EFlavour flavour = GetParam();
    MakeModule(flavour);
    // This flavour's own list, and the other list for checking absences.
    const auto& vOwn = flavour == kMac ? kMacCommands : kWindowsCommands;
    const auto& vOther = flavour == kMac ? kWindowsCommands : kMacCommands;
    for (const std::wstring& strName : vOwn) {
        const CCommand* pCommand = m_module->GetCommand(strName);
        ASSERT_NE(pCommand, nullptr) << std::string(strName.begin(), strName.end());
        // Each own name resolves to a command that reports that same name.
        EXPECT_EQ(pCommand->GetMethodName(), strName);
    }
    // A name from the other list must be missing unless both flavours have it, as exit and
    // getCMDParams do.
    for (const std::wstring& strName : vOther) {
        if (std::find(vOwn.begin(), vOwn.end(), strName) == vOwn.end()) {
            EXPECT_EQ(m_module->GetCommand(strName), nullptr)
                << std::string(strName.begin(), strName.end());
        }
    }
    // Both flavours share one module name and version.
    EXPECT_EQ(m_module->GetModuleName(), L"kiv.Application");
    EXPECT_EQ(m_module->GetVersion(), L"1.0.0");
}

// A command of the other platform is a missing method: the warning box and an empty answer.
TEST_P(ApplicationCommandSet, OtherPlatformsCommandGetsTheMissingMethodWarning)
{
    const EFlavour flavour = GetParam();
    MakeModule(flavour);
    // Each flavour calls a name that only the other list holds: getEnvVar is Windows only and
    // collectEvents is Mac only.
    const wchar_t* strForeign = flavour == kMac ? L"getEnvVar" : L"collectEvents";
    // The unknown method answers empty and raises exactly one box.
    EXPECT_EQ(Run(strForeign, 0, {L"PATH"}), L"");
    const auto vBoxes = m_boxes.GetRecorded();
    ASSERT_EQ(vBoxes.size(), 1U);
    // The caption and the message frame are fixed text; the method name sits between single
    // quotes, followed by the module name.
    EXPECT_EQ(vBoxes[0].strCaption, L"RUNTIME ERROR");
    EXPECT_EQ(vBoxes[0].strMessage, std::wstring(L"Error: couldn't locate method '") + strForeign +
                                        L"' in runtime module: kiv.Application");
}

// Release empties the command set and Initialise fills it again, so the two can run in turn on one
// module.
TEST_P(ApplicationCommandSet, ReleaseLeavesNoCommands)
{
    MakeModule(GetParam());
    // Release alone, without destroying the module, must already drop exit.
    m_module->Release();
    EXPECT_EQ(m_module->GetCommand(L"exit"), nullptr);
    EXPECT_TRUE(m_module->Initialise());
    EXPECT_NE(m_module->GetCommand(L"exit"), nullptr);
}

// With no name generator, the two cases are named by index: 0 for Mac and 1 for Windows.
INSTANTIATE_TEST_SUITE_P(BothFlavours, ApplicationCommandSet, ::testing::Values(kMac, kWin));

} // namespace
} // namespace kiv::application::test

namespace kiv::application::test {
namespace {

TEST(ApplicationSingleton, IsOneModuleOnTheProjectorWithTheBuildsTable)
{
    // Two calls return the same address, so the singleton is one object.
    CCommandsPluginApplication& module = CCommandsPluginApplication::GetSingleton();
    EXPECT_EQ(&module, &CCommandsPluginApplication::GetSingleton());
    // Its projector is the projector singleton itself, compared by address.
    EXPECT_EQ(&module.GetProjector(), &CProjector::GetSingleton());
    // The singleton takes the flavour fixed for this build, not one chosen per test.
    EXPECT_EQ(module.GetFlavour(), kBuildFlavour);
    EXPECT_EQ(module.GetModuleName(), L"kiv.Application");
}

} // namespace
} // namespace kiv::application::test
