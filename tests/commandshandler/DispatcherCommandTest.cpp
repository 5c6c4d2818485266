// Calls through the dispatcher: reserved names, module and method lookup, forms, result encoding.
#include "commandshandler/CommandsHandler.h"
#include "commandshandler/DispatcherTestModule.h"
#include "commandshandler/ModuleDescriptionSource.h"
#include "commandshandler/RecordingForm.h"
#include "system/MessageBox.h"
#include "system/Platform.h"
#include "system/RecordingMessageBoxPresenter.h"
#include "system/System.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Returns a fixed description and records every form id it is asked for. Tests can then see how
// the dispatcher parses form id text.
class CFixedDescription : public CModuleDescriptionSource
{
public:
    std::wstring InitialiseStr() override { return m_strDescription; }
    std::wstring InitForms(int formId) override
    {
        m_vAskedIds.push_back(formId);
        return L"forms of " + std::to_wstring(formId);
    }

    std::wstring m_strDescription;
    std::vector<int> m_vAskedIds;
};

class DispatcherCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Warning boxes are recorded instead of shown. TearDown uninstalls the presenter so that
        // no later test writes into this fixture's destroyed member.
        CSystem::SetMessageBoxPresenter(&m_boxes);
        // The command answers "done" in quotes and records its run count and its last form in
        // m_maximizeLog.
        m_application.AddCommand(MakeAnsweringCommand(L"maximize", L"\"done\"", &m_maximizeLog));
        m_handler.AddPluginLookup(L"kiv.Application", &m_application);
        m_handler.Add_Form(0, &m_mainForm);
    }

    void TearDown() override { CSystem::SetMessageBoxPresenter(nullptr); }

    std::vector<SRecordedMessageBox> Boxes() const { return m_boxes.GetRecorded(); }

    // Logs outlive the module whose commands write to them when deleted.
    SCommandLog m_maximizeLog;
    SCommandLog m_extraLog;
    CRecordingMessageBoxPresenter m_boxes;
    CCommandsHandler m_handler;
    CTestModule m_application{L"kiv.Application"};
    CRecordingForm m_mainForm{0, L"main"};
};

TEST_F(DispatcherCommand, RunsTheNamedCommandOnTheCallingForm)
{
    // The result passes the result encoding, which turns double quotes into &quot;.
    EXPECT_EQ(m_handler.OnExecuteCommand(L"kiv.Application.maximize", L"000000", L""),
              L"&quot;done&quot;");
    EXPECT_EQ(m_maximizeLog.runs, 1);
    EXPECT_EQ(m_maximizeLog.pLastForm, &m_mainForm);
    EXPECT_TRUE(Boxes().empty());
}

struct SMissingCase
{
    const wchar_t* strFunction;
    const wchar_t* strMessage;
};

class DispatcherMissing : public DispatcherCommand,
                          public ::testing::WithParamInterface<SMissingCase>
{
};

TEST_P(DispatcherMissing, WarnsWithTheExactTextAndAnswersNothing)
{
    // A missing module or method gives an empty answer, exactly one box with a fixed caption and
    // flags, and no run of any command.
    EXPECT_EQ(m_handler.OnExecuteCommand(GetParam().strFunction, L"000000", L""), L"");
    const std::vector<SRecordedMessageBox> vBoxes = Boxes();
    ASSERT_EQ(vBoxes.size(), 1u);
    EXPECT_EQ(vBoxes[0].strMessage, GetParam().strMessage);
    EXPECT_EQ(vBoxes[0].strCaption, L"RUNTIME ERROR");
    EXPECT_EQ(vBoxes[0].flags, 264u);
    EXPECT_EQ(m_maximizeLog.runs, 0);
}

// The function text is split at its last dot. ".maximize" therefore names an empty module, and
// "kiv.Application." names an empty method.
INSTANTIATE_TEST_SUITE_P(
    Cases, DispatcherMissing,
    ::testing::Values(
        SMissingCase{L"kiv.Application.frobnicate",
                     L"Error: couldn't locate method 'frobnicate' in runtime module: "
                     L"kiv.Application"},
        // Method names are case-sensitive.
        SMissingCase{L"kiv.Application.Maximize",
                     L"Error: couldn't locate method 'Maximize' in runtime module: "
                     L"kiv.Application"},
        SMissingCase{L"kiv.Nowhere.maximize",
                     L"Error: couldn't locate runtime module: kiv.Nowhere"},
        // The module is what precedes the last dot.
        SMissingCase{L"kiv.Application.Library.extract",
                     L"Error: couldn't locate runtime module: kiv.Application.Library"},
        SMissingCase{L".maximize", L"Error: couldn't locate runtime module: "},
        SMissingCase{L"kiv.Application.", L"Error: couldn't locate method '' in runtime module: "
                                          L"kiv.Application"}));

TEST_F(DispatcherCommand, NameWithoutDotAnswersNothingSilently)
{
    // A text without a dot is never looked up. "kivhasEI" shows that the probe needs the exact
    // name kiv.hasEI.
    for (const wchar_t* strName : {L"maximize", L"", L"kivhasEI"}) {
        EXPECT_EQ(m_handler.OnExecuteCommand(strName, L"000000", L""), L"") << strName;
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(DispatcherCommand, TwoDotsSplitAtTheLastDot)
{
    SCommandLog log;
    CTestModule library(L"kiv.Application.Library");
    library.AddCommand(MakeAnsweringCommand(L"extract", L"1", &log));
    m_handler.AddPluginLookup(L"kiv.Application.Library", &library);

    // Form id text "0" parses to form 0 just as "000000" does.
    EXPECT_EQ(m_handler.OnExecuteCommand(L"kiv.Application.Library.extract", L"0", L""), L"1");
    EXPECT_EQ(log.runs, 1);
    EXPECT_EQ(m_maximizeLog.runs, 0);
}

TEST_F(DispatcherCommand, UnregisteredFormRunsNothing)
{
    // "999999999999" does not fit in an int, and it still reaches no registered form.
    for (const wchar_t* strFormId : {L"000007", L"-1", L"999999999999"}) {
        EXPECT_EQ(m_handler.OnExecuteCommand(L"kiv.Application.maximize", strFormId, L""), L"");
    }
    EXPECT_EQ(m_maximizeLog.runs, 0);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(DispatcherCommand, FormIdTextThatIsNoNumberMeansFormZero)
{
    // "main" is not a number, so the call runs on form 0.
    EXPECT_EQ(m_handler.OnExecuteCommand(L"kiv.Application.maximize", L"main", L""),
              L"&quot;done&quot;");
    EXPECT_EQ(m_maximizeLog.pLastForm, &m_mainForm);
}

TEST_F(DispatcherCommand, FirstModuleOfANameStays)
{
    // The log outlives the module: the module's destructor deletes the command, which counts it.
    SCommandLog impostorLog;
    CTestModule impostor(L"kiv.Application");
    impostor.AddCommand(MakeAnsweringCommand(L"maximize", L"2", &impostorLog));
    // A second module under a name that is already taken is ignored, so calls still reach the
    // first one.
    m_handler.AddPluginLookup(L"kiv.Application", &impostor);

    m_handler.OnExecuteCommand(L"kiv.Application.maximize", L"0", L"");
    EXPECT_EQ(m_maximizeLog.runs, 1);
    EXPECT_EQ(impostorLog.runs, 0);
}

TEST_F(DispatcherCommand, EmptyModuleEntryAnswersNothingSilently)
{
    // A null module entry gives an empty answer without a warning box.
    m_handler.AddPluginLookup(L"kiv.Empty", nullptr);
    EXPECT_EQ(m_handler.OnExecuteCommand(L"kiv.Empty.anything", L"0", L""), L"");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(DispatcherCommand, ProbeAnswersPerFlavour)
{
    const std::wstring first = m_handler.OnExecuteCommand(L"kiv.hasEI", L"", L"");
    const std::wstring second = m_handler.OnExecuteCommand(L"kiv.hasEI", L"", L"");
    // On Windows the probe answers a six-character number that grows by one with each call.
    // Elsewhere it always answers "yes".
    if (kWindowsFlavour) {
        ASSERT_EQ(first.size(), 6u);
        EXPECT_EQ(std::stoul(second), std::stoul(first) + 1);
    } else {
        EXPECT_EQ(first, L"yes");
        EXPECT_EQ(second, L"yes");
    }
}

TEST_F(DispatcherCommand, PpsvProbeIsInvalid)
{
    EXPECT_EQ(m_handler.OnExecuteCommand(L"kiv.initppsv", L"000000", L""), L"invalid");
}

TEST_F(DispatcherCommand, Flash9ReadyMarksOnlyTheCallingForm)
{
    CRecordingForm other(1, L"other");
    m_handler.Add_Form(1, &other);

    // Only form 1 becomes Flash 9, and the call itself answers nothing.
    EXPECT_EQ(m_handler.OnExecuteCommand(L"kiv.flash9ready", L"000001", L""), L"");
    EXPECT_TRUE(other.IsFlash9());
    EXPECT_FALSE(m_mainForm.IsFlash9());
    // An unknown form is no error.
    EXPECT_EQ(m_handler.OnExecuteCommand(L"kiv.flash9ready", L"000042", L""), L"");
}

TEST_F(DispatcherCommand, DescriptionCallsGoToTheInstalledSource)
{
    // With no description source installed, both start-up calls answer an empty text.
    EXPECT_EQ(m_handler.OnExecuteCommand(L"kiv.initialise", L"0", L""), L"");
    EXPECT_EQ(m_handler.OnExecuteCommand(L"kiv.initforms", L"0", L""), L"");

    CFixedDescription description;
    description.m_strDescription = L"Application<{!!z!!}><{!z!!}>";
    m_handler.SetModuleDescriptionSource(&description);
    // The installed source's text still passes the result encoding, so its markers come back
    // XML-escaped.
    EXPECT_EQ(m_handler.OnExecuteCommand(L"kiv.initialise", L"0", L""),
              L"Application&lt;{!!z!!}&gt;&lt;{!z!!}&gt;");
    EXPECT_EQ(m_handler.OnExecuteCommand(L"kiv.initforms", L"000003", L""), L"forms of 3");
    EXPECT_EQ(m_handler.OnExecuteCommand(L"kiv.initforms", L"x", L""), L"forms of 0");
    // Only kiv.initforms asks for a form id: "000003" is read as 3 and "x" as 0.
    EXPECT_EQ(description.m_vAskedIds, (std::vector<int>{3, 0}));
    // The source is a local, so it is uninstalled before it goes out of scope while the fixture's
    // handler still exists.
    m_handler.SetModuleDescriptionSource(nullptr);
}

struct SBackslashCase
{
    bool bRegisterForm;
    bool bFlash9;
    const wchar_t* strExpected;
};

// Gives each parameter a readable name in test output.
void PrintTo(const SBackslashCase& c, std::ostream* os)
{
    *os << (c.bRegisterForm ? "registered" : "unregistered") << (c.bFlash9 ? " Flash 9" : "");
}

class DispatcherBackslash : public ::testing::TestWithParam<SBackslashCase>
{
};

TEST_P(DispatcherBackslash, DoubledOnlyForRegisteredOlderMovies)
{
    CCommandsHandler handler;
    CFixedDescription description;
    description.m_strDescription = L"C:\\temp\\";
    handler.SetModuleDescriptionSource(&description);
    CRecordingForm form(4);
    form.SetFlash9(GetParam().bFlash9);
    if (GetParam().bRegisterForm) {
        handler.Add_Form(4, &form);
    }
    // Backslashes are doubled only for a registered form that is not Flash 9. An unregistered
    // caller gets the text unchanged.
    EXPECT_EQ(handler.OnExecuteCommand(L"kiv.initialise", L"000004", L""), GetParam().strExpected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DispatcherBackslash,
                         ::testing::Values(SBackslashCase{true, false, L"C:\\\\temp\\\\"},
                                           SBackslashCase{true, true, L"C:\\temp\\"},
                                           SBackslashCase{false, false, L"C:\\temp\\"}));

TEST_F(DispatcherCommand, CommandResultIsEncodedForTheCallingForm)
{
    m_application.AddCommand(MakeAnsweringCommand(L"getPath", L"\"a\\b\""));
    // Command results pass the same encoding as the description: quotes are escaped, and the
    // backslash is doubled for a movie older than Flash 9.
    EXPECT_EQ(m_handler.OnExecuteCommand(L"kiv.Application.getPath", L"0", L""),
              L"&quot;a\\\\b&quot;");
    m_mainForm.SetFlash9(true);
    EXPECT_EQ(m_handler.OnExecuteCommand(L"kiv.Application.getPath", L"0", L""),
              L"&quot;a\\b&quot;");
}

TEST_F(DispatcherCommand, CommandMayRegisterFormsWhileItRuns)
{
    CRecordingForm created(9, L"created");
    // A form added from inside a running command can already be found by name before the command
    // returns.
    m_application.AddCommand(new CScriptedCommand(
        L"createForm", [&](CCommandsHandlerForm*, const std::vector<std::wstring>&) {
            m_handler.Add_Form(9, &created);
            return std::wstring(m_handler.FindForm(L"created") ? L"true" : L"false");
        }));
    EXPECT_EQ(m_handler.OnExecuteCommand(L"kiv.Application.createForm", L"0", L""), L"true");
}

TEST_F(DispatcherCommand, XmlInvokeRequestRunsEndToEnd)
{
    // The fixture's log is used because the command stays in m_application after this test body
    // ends.
    SCommandLog& log = m_extraLog;
    m_application.AddCommand(new CScriptedCommand(
        L"join",
        [](CCommandsHandlerForm*, const std::vector<std::wstring>& vParams) {
            std::wstring strJoined;
            for (const std::wstring& strParam : vParams) {
                strJoined += L"[" + strParam + L"]";
            }
            return L"\"" + strJoined + L"\"";
        },
        &log));
    CRecordingForm second(2, L"second");
    m_handler.Add_Form(2, &second);

    // The first argument is the form id (2). In the second, "a@co@b" arrives as "a,b", "x@amp@y"
    // as "x&y" and "&lt;p&gt;" as "<p>". The joined answer is encoded again, so & and < come back
    // as entities.
    const std::wstring strRequest =
        L"<invoke name=\"kiv.Application.join\" returntype=\"xml\"><arguments>"
        L"<string>000002</string>"
        L"<string>&lt;{kest}&gt;&quot;a@co@b&quot;,&quot;x@amp@y&quot;,&quot;&lt;p&gt;&quot;"
        L"</string></arguments></invoke>";
    EXPECT_EQ(m_handler.OnExecuteCommandEI(strRequest), L"&quot;[a,b][x&amp;y][&lt;p&gt;]&quot;");
    EXPECT_EQ(log.pLastForm, &second);
    EXPECT_EQ(log.vLastParams, (std::vector<std::wstring>{L"a,b", L"x&y", L"<p>"}));
}

// The parameter text the bridge movie sends for these arguments, none of which needs escapes.
std::wstring MovieParams(const std::vector<std::wstring>& vArguments)
{
    // For {x, y} the text is "&lt;{kest}&gt;&quot;x&quot;,&quot;y&quot;". An empty list gives an
    // empty text.
    std::wstring strText;
    for (const std::wstring& strArgument : vArguments) {
        strText +=
            (strText.empty() ? L"&lt;{kest}&gt;&quot;" : L",&quot;") + strArgument + L"&quot;";
    }
    return strText;
}

// Brackets keep empty arguments visible: {"", "b"} gives "[][b]".
std::wstring Joined(const std::vector<std::wstring>& vParams)
{
    std::wstring strJoined;
    for (const std::wstring& strParam : vParams) {
        strJoined += L"[" + strParam + L"]";
    }
    return strJoined;
}

// The dispatcher keeps argument lists between calls; no call may see another's arguments, also
// when a command runs a call of its own while it runs (as a dialog's message loop can).
TEST_F(DispatcherCommand, EachCallSeesOnlyItsOwnArgumentsAlsoWhenCallsNest)
{
    SCommandLog innerLog;
    m_application.AddCommand(new CScriptedCommand(
        L"inner",
        [](CCommandsHandlerForm*, const std::vector<std::wstring>& vParams) {
            return L"\"" + Joined(vParams) + L"\"";
        },
        &innerLog));
    std::wstring strInnerAnswer;
    m_application.AddCommand(new CScriptedCommand(
        L"outer", [&](CCommandsHandlerForm*, const std::vector<std::wstring>& vParams) {
            // The nested call below passes a longer list. The outer command then checks that its
            // own vParams are still [x][y].
            const std::wstring strBefore = Joined(vParams);
            strInnerAnswer = m_handler.OnExecuteCommand(
                L"kiv.Application.inner", L"000000",
                MovieParams({L"a much longer first argument", L"2", L"3", L"4"}));
            return L"\"" + strBefore + L"=" + Joined(vParams) + L"\"";
        }));

    EXPECT_EQ(
        m_handler.OnExecuteCommand(L"kiv.Application.outer", L"000000", MovieParams({L"x", L"y"})),
        L"&quot;[x][y]=[x][y]&quot;");
    EXPECT_EQ(strInnerAnswer, L"&quot;[a much longer first argument][2][3][4]&quot;");

    // The lists shrink and grow between calls and include an empty list and an empty first
    // argument. Each call must see exactly its own.
    const std::vector<std::vector<std::wstring>> kCalls = {
        {L"one", L"two", L"three"},
        {L"o"},
        {},
        {L"", L"b"},
        {L"a long argument the list grew for"},
        {L"s"},
    };
    for (const std::vector<std::wstring>& vArguments : kCalls) {
        m_handler.OnExecuteCommand(L"kiv.Application.inner", L"000000", MovieParams(vArguments));
        EXPECT_EQ(innerLog.vLastParams, vArguments) << MovieParams(vArguments);
    }
}

// A very long argument arrives whole, and the call after it gets only its own.
TEST_F(DispatcherCommand, ALargeArgumentArrivesWholeAndTheNextCallGetsOnlyItsOwn)
{
    SCommandLog log;
    m_application.AddCommand(MakeAnsweringCommand(L"take", L"\"ok\"", &log));
    // 1 << 20 gives 1,048,576 'z' characters.
    const std::wstring strLarge(1 << 20, L'z');
    EXPECT_EQ(m_handler.OnExecuteCommand(L"kiv.Application.take", L"000000",
                                         MovieParams({strLarge, L"b"})),
              L"&quot;ok&quot;");
    EXPECT_EQ(log.vLastParams, (std::vector<std::wstring>{strLarge, L"b"}));
    m_handler.OnExecuteCommand(L"kiv.Application.take", L"000000", MovieParams({L"small"}));
    EXPECT_EQ(log.vLastParams, (std::vector<std::wstring>{L"small"}));
}

TEST_F(DispatcherCommand, CollectParamsAppendsDecodedArguments)
{
    std::vector<std::wstring> vParams{L"kept"};
    // CollectParams appends after the entries already in the vector, and "@dq@" becomes a double
    // quote.
    m_handler.CollectParams(L"&lt;{kest}&gt;&quot;1&quot;,&quot;two@dq@&quot;", vParams);
    EXPECT_EQ(vParams, (std::vector<std::wstring>{L"kept", L"1", L"two\""}));
}

} // namespace
