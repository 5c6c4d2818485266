// The commands on a started projector and the default host operations: variables from a real
// package, the command line, forms from real movies, the exit protocol and the window state.
#include "ApplicationFixture.h"

#include "commandshandler/DescriptionCatalogue.h"
#include "commandsplugin/Command.h"

#include "projector/CommandLine.h"
#include "system/MessageBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace kiv::application::test {
namespace {

using kiv::projector::test::Form;
using kiv::projector::test::MakeMovie;
using kiv::projector::test::WriteAll;

package::VariableSource Variable(const std::string& name, const std::string& value, int kind)
{
    package::VariableSource variable;
    variable.name = name;
    variable.value = value;
    variable.kind = kind;
    return variable;
}

package::PackageSource TwoFormPackage()
{
    package::PackageSource source;
    // "Demo" is what gettitle answers before any settitle. "marker" holds the same text the module
    // answers on a miss, and "key" sits only among the secure variables, so the cases below can
    // tell a miss from a hit and keep the two lists apart.
    source.title = "Demo";
    source.forms = {Form("main", 9), Form("second", 9)};
    source.globalVars = {Variable("colour", "blue", 0), Variable("quoted", "say \"hi\"", 1),
                         Variable("wrapped", "\"w\"", 0), Variable("marker", "kiv_notfound", 1)};
    source.secureVars = {Variable("key", "s3cr3t", 1), Variable("plain", "open", 0)};
    return source;
}

// Every test here runs once per flavour on a projector started from TwoFormPackage, so the module
// works on the default host operations.
class ApplicationOnProjector : public ApplicationTest,
                               public ::testing::WithParamInterface<EFlavour>
{
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        StartModule(GetParam(), TwoFormPackage());
    }
    bool IsMac() const { return GetParam() == EFlavour::Mac; }
};

struct SVariableCase
{
    const wchar_t* strMethod;
    std::vector<std::wstring> vArgs;
    const wchar_t* strResult;
};

TEST_P(ApplicationOnProjector, VariablesComeFromThePackageQuotedOrNotFound)
{
    const std::wstring kNotFound = L"&quot;kiv_notfound&quot;";
    // Lookups are case sensitive ("Colour" misses), the global and secure lists do not see each
    // other, and a call with no name answers the not-found text.
    const SVariableCase cases[] = {
        {L"getGlobalVar", {L"colour"}, L"&quot;blue&quot;"},
        // Inner quotes reach the movie intact through the bridge's own escape.
        {L"getGlobalVar", {L"quoted"}, L"&quot;say @q@hi@q@&quot;"},
        {L"getGlobalVar", {L"wrapped"}, L"&quot;@q@w@q@&quot;"},
        {L"getGlobalVar", {L"marker"}, kNotFound.c_str()},
        {L"getGlobalVar", {L"Colour"}, kNotFound.c_str()},
        {L"getGlobalVar", {L"key"}, kNotFound.c_str()},
        {L"getGlobalVar", {}, kNotFound.c_str()},
        {L"getSecureVar", {L"key"}, L"&quot;s3cr3t&quot;"},
        {L"getSecureVar", {L"plain"}, L"&quot;open&quot;"},
        {L"getSecureVar", {L"colour"}, kNotFound.c_str()},
        {L"getSecureVar", {}, kNotFound.c_str()},
    };
    for (const SVariableCase& c : cases) {
        // A failure names the case by its first argument, or by nothing when the case has none.
        EXPECT_EQ(Run(c.strMethod, 1, c.vArgs), c.strResult) << std::string(
            c.vArgs.empty() ? "" : std::string(c.vArgs[0].begin(), c.vArgs[0].end()));
    }
}

TEST_P(ApplicationOnProjector, CommandLineFollowsEachPlatformsIndexRule)
{
    const char* const argv[] = {"/apps/demo", "first arg", "second"};
    m_projector->StoreCmdLineParams(3, argv);
    std::vector<std::wstring> vExpected;
    // On Windows the expected list is the process's own command line when it can be read, not the
    // argv stored above; on the Mac, or when reading fails, it is that argv.
    if (IsMac() || !kiv::projector::ReadSystemCommandLine(vExpected)) {
        vExpected = {L"/apps/demo", L"first arg", L"second"};
    }
    auto quoted = [](const std::wstring& s) { return L"&quot;" + s + L"&quot;"; };
    // Indexes past the end expect an empty string, because the real process command line may be
    // shorter than argv.
    auto at = [&vExpected](std::size_t i) { return i < vExpected.size() ? vExpected[i] : L""; };

    // Index 0 is the program path on the Mac and never handed out on Windows.
    EXPECT_EQ(Run(L"getCMDParams", 0, {L"0"}), quoted(IsMac() ? L"/apps/demo" : L""));
    EXPECT_EQ(Run(L"getCMDParams", 0, {L"1"}), quoted(at(1)));
    EXPECT_EQ(Run(L"getCMDParams", 0, {L"-1"}), quoted(L""));
    EXPECT_EQ(Run(L"getCMDParams", 0, {L"99"}), quoted(L""));
    // A non-numeric index acts as index 0, so it gives the program path on the Mac and an empty
    // string on Windows.
    EXPECT_EQ(Run(L"getCMDParams", 0, {L"x"}), quoted(IsMac() ? L"/apps/demo" : L""));
    // With no argument at all, both flavours answer an empty quoted string.
    EXPECT_EQ(Run(L"getCMDParams", 0, {}), quoted(L""));
}

TEST_P(ApplicationOnProjector, CreateFormOpensARealMovieUnderAFreeName)
{
    const auto moviePath = PathOf("extra.swf");
    // A real movie file is written so the form can actually load it.
    WriteAll(moviePath, MakeMovie(9, "extra"));
    // The style word is spelt differently per flavour.
    const std::wstring strStyle = IsMac() ? L"sizablestandard" : L"sizeablestandard";
    // Arguments go as name, style, movie path, then x, y, width and height.
    EXPECT_EQ(Run(L"createForm", 1,
                  {L"extra", strStyle, moviePath.wstring(), L"10", L"20", L"300", L"200"}),
              L"true");
    // The new form opens a third host window, after the two from the package.
    ASSERT_EQ(m_host->m_vWindows.size(), 3U);
    EXPECT_EQ(m_host->m_vWindows[2].strFormName, L"extra");
    EXPECT_EQ(m_projector->GetNumberOfForms(), 3);
    // Names come back in creation order.
    EXPECT_EQ(Run(L"getFormNames", 0, {}),
              L"[&quot;main&quot;,&quot;second&quot;,&quot;extra&quot;]");
}

TEST_P(ApplicationOnProjector, CreateFormRefusesATakenNameAMissingMovieAndTooFewArguments)
{
    const auto moviePath = PathOf("extra.swf");
    WriteAll(moviePath, MakeMovie(9, "extra"));
    const std::wstring strMovie = moviePath.wstring();
    // The name "second" is already taken, so this is refused.
    EXPECT_EQ(Run(L"createForm", 0, {L"second", L"tool", strMovie, L"0", L"0", L"10", L"10"}),
              L"false");
    // The movie file does not exist.
    EXPECT_EQ(Run(L"createForm", 0,
                  {L"other", L"tool", PathOf("none.swf").wstring(), L"0", L"0", L"10", L"10"}),
              L"false");
    // Only six of the seven arguments are given.
    EXPECT_EQ(Run(L"createForm", 0, {L"other", L"tool", strMovie, L"0", L"0", L"10"}), L"false");
    // None of the three refused calls opened a window or added a form.
    EXPECT_EQ(m_host->m_vWindows.size(), 2U);
    EXPECT_EQ(m_projector->GetNumberOfForms(), 2);
    EXPECT_EQ(Run(L"getFormNames", 0, {}), L"[&quot;main&quot;,&quot;second&quot;]");
}

TEST_P(ApplicationOnProjector, FormNamesLeaveOutClosedForms)
{
    m_handler->Delete_Form(0);
    EXPECT_EQ(Run(L"getFormNames", 1, {}), L"[&quot;second&quot;]");
    m_handler->Delete_Form(1);
    // With no forms left, the command is called directly rather than through Run, and the answer
    // is an empty list.
    EXPECT_EQ(m_module->GetCommand(L"getFormNames")->OnExecute(m_projector->GetForms()[0], {}),
              std::wstring(L"[]"));
}

TEST_P(ApplicationOnProjector, TitleIsStoredAndShownOnTheMainForm)
{
    // The title is set from form 1 but must appear on the main form, id 0.
    Run(L"settitle", 1, {L"New title"});
    EXPECT_EQ(m_projector->GetCurrentTitle(), L"New title");
    const auto vCalls = FormWithId(0).GetCallsWithoutId();
    ASSERT_FALSE(vCalls.empty());
    EXPECT_EQ(vCalls.back(), (SFormCall{L"settitle", {L"New title"}}));
}

TEST_P(ApplicationOnProjector, TitleAndOpenedFileAreReadBack)
{
    // Before any settitle the title is the package's; a later settitle shows from any form.
    EXPECT_EQ(Run(L"gettitle", 1, {}), L"&quot;Demo&quot;");
    Run(L"settitle", 1, {L"New title"});
    EXPECT_EQ(Run(L"gettitle", 0, {}), L"&quot;New title&quot;");
    if (IsMac()) {
        // Both method names give the same path, spaces kept as they are, and an empty opened file
        // gives an empty quoted string.
        for (const wchar_t* pMethod : {L"getopenedFilename", L"getopenedFilenameUnix"}) {
            m_projector->SetOpenedFile(L"");
            EXPECT_EQ(Run(pMethod, 0, {}), L"&quot;&quot;") << pMethod;
            m_projector->SetOpenedFile(L"/Users/a/My letter.txt");
            EXPECT_EQ(Run(pMethod, 0, {}), L"&quot;/Users/a/My letter.txt&quot;") << pMethod;
        }
    }
    // None of these commands may raise a message box.
    EXPECT_TRUE(m_boxes.GetRecorded().empty());
}

// What the module description promises a movie it can read or write on the built-in modules,
// each property called the way the movie's library does it ("get" or "set" and its name).
TEST_P(ApplicationOnProjector, EveryPropertyTheDescriptionDeclaresOnABuiltInModuleAnswers)
{
    std::size_t calls = 0;
    for (const auto& entry : kiv::description::GetCatalogue(GetParam())) {
        // rfind with position 0 is a prefix test, so only "Application" itself and paths below it
        // are tried.
        if (entry.strPath != L"Application" && entry.strPath.rfind(L"Application.", 0) != 0) {
            continue;
        }
        for (const auto& property : entry.vProperties) {
            std::wstring strAccess = property.strAccess;
            // Any '@' is removed before the access is compared.
            strAccess.erase(std::remove(strAccess.begin(), strAccess.end(), L'@'), strAccess.end());
            const bool bGet = strAccess == L"get" || strAccess == L"getset";
            const bool bSet = strAccess == L"set" || strAccess == L"getset";
            std::vector<std::wstring> vMethods;
            if (bGet) {
                vMethods.push_back(L"get" + property.strName);
            }
            if (bSet) {
                vMethods.push_back(L"set" + property.strName);
            }
            for (const std::wstring& strMethod : vMethods) {
                const std::wstring strCommand = L"kiv." + entry.strPath + L"." + strMethod;
                // Setters get the single argument "sample" and getters none, always from form id
                // 0.
                m_handler->OnExecuteCommand(strCommand, L"000000",
                                            Params(strMethod[0] == L's'
                                                       ? std::vector<std::wstring>{L"sample"}
                                                       : std::vector<std::wstring>{}));
                ++calls;
                const auto vBoxes = m_boxes.GetRecorded();
                // A message box counts as a failure, and its first message is printed with the
                // command.
                EXPECT_TRUE(vBoxes.empty())
                    << std::string(strCommand.begin(), strCommand.end()) << ": "
                    << (vBoxes.empty() ? std::string()
                                       : std::string(vBoxes[0].strMessage.begin(),
                                                     vBoxes[0].strMessage.end()));
                // Cleared so that each command is judged on its own boxes.
                m_boxes.Clear();
            }
        }
    }
    // The catalogue must have yielded at least this many calls, so the loop cannot pass on an
    // empty catalogue.
    EXPECT_GE(calls, IsMac() ? 4u : 3u);
}

INSTANTIATE_TEST_SUITE_P(BothFlavours, ApplicationOnProjector,
                         ::testing::Values(EFlavour::Mac, EFlavour::Windows));

bool HasEvent(const CRecordingForm& form, const std::wstring& strFunction,
              const std::wstring& strArguments)
{
    for (const SFormCall& call : form.GetCalls()) {
        // An event matches only when both arguments are equal, so a call with other arguments does
        // not count.
        if (call.strName == L"TransmitEventVariable" && call.vArgs.size() == 2 &&
            call.vArgs[0] == strFunction && call.vArgs[1] == strArguments) {
            return true;
        }
    }
    return false;
}

std::size_t CountCalls(const CRecordingForm& form, const std::wstring& strName)
{
    std::size_t count = 0;
    for (const SFormCall& call : form.GetCalls()) {
        // Counts calls by name alone, whatever their arguments.
        count += call.strName == strName ? 1 : 0;
    }
    return count;
}

TEST_F(ApplicationTest, ProjectorStartsTheModuleAndReleasesItAtShutdown)
{
    StartModule(EFlavour::Windows, TwoFormPackage());
    EXPECT_NE(m_module->GetCommand(L"exitWithCode"), nullptr);
    // Starting registers the module as the handler's first plugin.
    EXPECT_EQ(m_handler->GetPlugins().front().second, m_module.get());
    m_projector->Release();
    // After Release the module no longer resolves its commands.
    EXPECT_EQ(m_module->GetCommand(L"exitWithCode"), nullptr);
}

// The movie takes over exit, hears about the close request, and ends the program itself.
TEST_F(ApplicationTest, MacExitHandlerProtocol)
{
    StartModule(EFlavour::Mac, TwoFormPackage());
    CRecordingForm& main = FormWithId(0);
    // On the Mac the switch is kept by the projector itself.
    EXPECT_EQ(Run(L"enableExitHandler", 1, {}), L"");
    EXPECT_TRUE(m_projector->IsExitHandlerEnabled());

    m_projector->OnAppExitHandler();
    // The close request reaches the main form both as the onAppExit event and through the
    // dispatched event, and nothing is closed yet.
    EXPECT_TRUE(HasEvent(main, L"onAppExit", L"true"));
    EXPECT_TRUE(HasEvent(main, L"kiv.__dispatchEvent",
                         L"AppExit!}}v{}!Application!}}v{}!!}}v{}!status<{z}>true"));
    EXPECT_EQ(CountCalls(main, L"close"), 0U);

    // exit clears the switch and closes the main form once.
    EXPECT_EQ(Run(L"exit", 1, {}), L"");
    EXPECT_FALSE(m_projector->IsExitHandlerEnabled());
    EXPECT_EQ(CountCalls(main, L"close"), 1U);
}

// Windows keeps the switch per form and ends by closing the main form; "ask" asks first.
TEST_F(ApplicationTest, WindowsExitAsksAndCancelKeepsRunning)
{
    StartModule(EFlavour::Windows, TwoFormPackage());
    CRecordingForm& main = FormWithId(0);
    Run(L"enableExitHandler", 1, {});
    // On Windows the request goes to the calling form, form 1, and the projector's own switch
    // stays off.
    EXPECT_EQ(CountCalls(FormWithId(1), L"EnableExitHandler"), 1U);
    EXPECT_FALSE(m_projector->IsExitHandlerEnabled());

    // A queued Cancel answer for the question makes exit do nothing.
    m_boxes.QueueResult(static_cast<int>(KIV_MSGBOX_RESULT_CANCEL));
    EXPECT_EQ(Run(L"exit", 1, {L"ask", L"Really quit?"}), L"");
    const auto vBoxes = m_boxes.GetRecorded();
    ASSERT_EQ(vBoxes.size(), 1U);
    EXPECT_EQ(vBoxes[0].strMessage, L"Really quit?");
    EXPECT_EQ(vBoxes[0].strCaption, L"Information");
    EXPECT_EQ(vBoxes[0].flags, 0x204U);
    EXPECT_EQ(CountCalls(main, L"close"), 0U);

    // With OK, the same call closes the main form.
    m_boxes.QueueResult(static_cast<int>(KIV_MSGBOX_RESULT_OK));
    Run(L"exit", 1, {L"ask", L"Really quit?"});
    EXPECT_EQ(CountCalls(main, L"close"), 1U);
}

TEST_F(ApplicationTest, WindowsExitWithCodeStoresTheCodeAndCloses)
{
    StartModule(EFlavour::Windows, TwoFormPackage());
    Run(L"exitWithCode", 1, {L"42"});
    // The code is stored on the projector before the main form closes.
    EXPECT_EQ(m_projector->GetExitCode(), 42);
    EXPECT_EQ(CountCalls(FormWithId(0), L"close"), 1U);
}

TEST_F(ApplicationTest, WindowsModalResultIsKeptUntilReplaced)
{
    StartModule(EFlavour::Windows, TwoFormPackage());
    Run(L"exitWithModalResult", 1, {L"first"});
    Run(L"exitWithModalResult", 1, {L"second"});
    EXPECT_EQ(m_module->GetModalResult(), L"second");
    // Each call with a result hides the calling form; the call with no argument leaves the stored
    // result as it was.
    EXPECT_EQ(CountCalls(FormWithId(1), L"hide"), 2U);
    Run(L"exitWithModalResult", 1, {});
    EXPECT_EQ(m_module->GetModalResult(), L"second");
}

TEST_F(ApplicationTest, WindowsMinimizeRaisesTheApplicationEventOnTheMainForm)
{
    StartModule(EFlavour::Windows, TwoFormPackage());
    Run(L"minimize", 1, {});
    EXPECT_EQ(CountCalls(FormWithId(1), L"minimize"), 1U);
    // The calling form is minimized, but the application event goes only to the main form.
    EXPECT_EQ(CountCalls(FormWithId(0), L"minimize"), 0U);
    EXPECT_TRUE(HasEvent(FormWithId(0), L"onAppMinimize", L"true"));
    EXPECT_FALSE(HasEvent(FormWithId(1), L"onAppMinimize", L"true"));
}

TEST_F(ApplicationTest, WindowsMinimizeToTrayHidesTheMainFormWhicheverFormAsks)
{
    StartModule(EFlavour::Windows, TwoFormPackage());
    Run(L"minimizeToTray", 0, {L"true"});
    Run(L"minimize", 1, {});
    // Once minimizeToTray is on, minimize from form 1 minimizes and hides the main form and leaves
    // the caller alone.
    EXPECT_EQ(CountCalls(FormWithId(0), L"minimize"), 1U);
    EXPECT_EQ(CountCalls(FormWithId(0), L"hide"), 1U);
    EXPECT_EQ(CountCalls(FormWithId(1), L"minimize"), 0U);
    EXPECT_TRUE(HasEvent(FormWithId(0), L"onAppMinimize", L"true"));
}

TEST_F(ApplicationTest, WindowsRestoreRestoresEveryFormThenRaisesAppRestore)
{
    StartModule(EFlavour::Windows, TwoFormPackage());
    Run(L"restore", 1, {});
    // Every form is restored before onAppRestore is raised on the main form.
    EXPECT_EQ(CountCalls(FormWithId(0), L"restore"), 1U);
    EXPECT_EQ(CountCalls(FormWithId(1), L"restore"), 1U);
    EXPECT_TRUE(HasEvent(FormWithId(0), L"onAppRestore", L"true"));
}

TEST_F(ApplicationTest, WindowsShakeAndMaximizeActOnTheirForms)
{
    StartModule(EFlavour::Windows, TwoFormPackage());
    Run(L"shake", 1, {L"3"});
    // shake goes to the main form with its count, while maximize acts on the calling form.
    EXPECT_EQ(FormWithId(0).GetCallsWithoutId().back(), (SFormCall{L"shake", {L"3"}}));
    Run(L"maximize", 1, {});
    EXPECT_EQ(CountCalls(FormWithId(1), L"maximize"), 1U);
    EXPECT_EQ(CountCalls(FormWithId(0), L"maximize"), 0U);
}

TEST_F(ApplicationTest, WindowsIsMinimizedReadsTheMainFormsState)
{
    StartModule(EFlavour::Windows, TwoFormPackage());
    FormWithId(0).SetAnswer(L"getwindowState", L"min");
    // Only the main form's answer "min" counts as minimized; "max" gives "false".
    EXPECT_EQ(Run(L"getisMinimized", 1, {}), L"true");
    FormWithId(0).SetAnswer(L"getwindowState", L"max");
    EXPECT_EQ(Run(L"getisMinimized", 1, {}), L"false");
    m_handler->Delete_Form(0);
    m_projector->ReleaseForms();
    // With no main form and no form to run on, the answer is empty.
    EXPECT_EQ(m_module->GetCommand(L"getisMinimized")->OnExecute(nullptr, {}), std::wstring());
}

// Full screen switches only on a change of mode, and only on the exact words.
TEST_F(ApplicationTest, WindowsFullScreenSwitchesOnlyOnAChange)
{
    StartModule(EFlavour::Windows, TwoFormPackage());
    CRecordingForm& main = FormWithId(0);
    // The sequence switches to full screen once, ignores the repeated "true" and the word "TRUE",
    // switches back on the first "false", and ignores the repeat and "no".
    for (const wchar_t* strFlag : {L"true", L"true", L"TRUE", L"false", L"false", L"no"}) {
        Run(L"switchFullScreen", 1, {strFlag});
    }
    EXPECT_EQ(CountCalls(main, L"maximize"), 1U);
    EXPECT_EQ(CountCalls(main, L"restore"), 1U);
    EXPECT_FALSE(m_module->IsFullScreen());
    Run(L"switchFullScreen", 1, {L"true"});
    // A fresh "true" after leaving full screen switches on again.
    EXPECT_TRUE(m_module->IsFullScreen());
}

TEST_F(ApplicationTest, WindowsDelayBlocksForTheGivenTime)
{
    StartModule(EFlavour::Windows, TwoFormPackage());
    const auto start = std::chrono::steady_clock::now();
    Run(L"delay", 0, {L"30"});
    // Only a lower bound is checked, since the wait may run longer.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

TEST_F(ApplicationTest, WindowsPrintVarSplitsAtCarriageReturnsAndKeepsEmptyLines)
{
    StartModule(EFlavour::Windows, TwoFormPackage());
    // The title set here becomes the print job's document name.
    Run(L"settitle", 0, {L"Report"});
    Run(L"printVar", 1, {L"one\rtwo\r\rfour", L"true"});
    // Only the exact word "true" asks for the dialog, so "TRUE" prints without it.
    Run(L"printVar", 1, {L"single", L"TRUE"});
    // With the flag left out nothing is printed, which is why only two jobs are expected.
    Run(L"printVar", 1, {L"no flag"});
    ASSERT_EQ(m_print.m_vJobs.size(), 2U);
    EXPECT_EQ(m_print.m_vJobs[0].strDocumentName, L"Report");
    EXPECT_EQ(m_print.m_vJobs[0].vLines, (std::vector<std::wstring>{L"one", L"two", L"", L"four"}));
    EXPECT_TRUE(m_print.m_vJobs[0].bShowDialog);
    // The job's owner is the calling form, form 1, not the main form.
    EXPECT_EQ(m_print.m_vJobs[0].pOwnerForm, &FormWithId(1));
    EXPECT_EQ(m_print.m_vJobs[1].vLines, (std::vector<std::wstring>{L"single"}));
    EXPECT_FALSE(m_print.m_vJobs[1].bShowDialog);
}

} // namespace
} // namespace kiv::application::test
