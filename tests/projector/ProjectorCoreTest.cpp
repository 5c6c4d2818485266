#include "ProjectorTestSupport.h"

#include "commandshandler/FunctionCallString.h"
#include "commandshandler/RecordingForm.h"
#include "package/PackageForm.h"
#include "projector/FormStyle.h"

#include <climits>

namespace kiv::projector::test {
namespace {

namespace fs = std::filesystem;

// ---- Variables ------------------------------------------------------------------------------

TEST_F(ProjectorTest, VariablesAreFoundByExactName)
{
    package::PackageSource source;
    source.forms = {Form("main", 9)};
    source.globalVars = {{"colour", "blue \"sky\"", 1}, {"plain", "scrambled", 0}};
    source.secureVars = {{"key", "s3cr3t", 1}};
    auto projector = MakeProjector(kBuildFlavour);
    ASSERT_TRUE(Start(*projector, source));
    EXPECT_EQ(projector->FindGlobalVar(L"colour"), L"blue \"sky\"");
    EXPECT_EQ(projector->FindGlobalVar(L"plain"), L"scrambled");
    EXPECT_EQ(projector->FindGlobalVar(L"Colour"), L"kiv_notfound");
    EXPECT_EQ(projector->FindGlobalVar(L"key"), L"kiv_notfound");
    EXPECT_EQ(projector->FindSecureVar(L"key"), L"s3cr3t");
    EXPECT_EQ(projector->FindSecureVar(L"colour"), L"kiv_notfound");
    EXPECT_EQ(projector->FindSecureVar(L""), L"kiv_notfound");
}

// ---- Command line ---------------------------------------------------------------------------

TEST(ProjectorCommandLine, MacKeepsEveryArgument)
{
    CCommandsHandler handler;
    CProjector projector(nullptr, EFlavour::Mac, handler);
    const char* const argv[] = {"/Apps/X.app/Contents/MacOS/x", "-psn", "caf\xc3\xa9"};
    projector.StoreCmdLineParams(3, argv);
    EXPECT_EQ(projector.GetCMDParam(0), L"/Apps/X.app/Contents/MacOS/x");
    EXPECT_EQ(projector.GetCMDParam(1), L"-psn");
    EXPECT_EQ(projector.GetCMDParam(2), L"caf\u00e9");
    EXPECT_EQ(projector.GetCMDParam(3), L"");
    EXPECT_EQ(projector.GetCMDParam(-1), L"");
}

TEST(ProjectorCommandLine, WindowsNeverAnswersTheProgramName)
{
    CCommandsHandler handler;
    CProjector projector(nullptr, EFlavour::Windows, handler);
    const char* const argv[] = {"app.exe", "first", "second"};
    projector.StoreCmdLineParams(3, argv);
    EXPECT_EQ(projector.GetCMDParam(0), L"");
    EXPECT_EQ(projector.GetCMDParam(-1), L"");
    EXPECT_EQ(projector.GetCMDParam(1000), L"");
    if (!kWindowsFlavour) {
        // Without a system command line the stored arguments stand in for it.
        EXPECT_EQ(projector.GetCMDParam(1), L"first");
        EXPECT_EQ(projector.GetCMDParam(2), L"second");
        EXPECT_EQ(projector.GetCMDParam(3), L"");
    }
}

// ---- Exit handling --------------------------------------------------------------------------

TEST(ProjectorExitHandler, RaisesBothEventsOnTheMainFormAndExitClearsTheSwitch)
{
    CCommandsHandler handler;
    CProjector projector(nullptr, kBuildFlavour, handler);
    auto* pMain = new CRecordingForm(0, L"main");
    auto* pOther = new CRecordingForm(1, L"other");
    projector.AddForm(pMain);
    projector.AddForm(pOther);
    projector.EnableExitHandler();
    projector.OnAppExitHandler();
    const std::vector<SFormCall> expected = {
        {L"TransmitEventVariable",
         {L"onAppExit", kiv::bridge::JoinCallArguments(L"true", L"@{}@")}},
        {L"TransmitEventVariable",
         {L"kiv.__dispatchEvent",
          kiv::bridge::JoinCallArguments(L"AppExit{}Application{}{}status<{z}>true", L"{}")}}};
    EXPECT_EQ(pMain->GetCallsWithoutId(), expected);
    EXPECT_TRUE(pOther->GetCallsWithoutId().empty());
    EXPECT_TRUE(projector.IsExitHandlerEnabled());

    pMain->ClearCalls();
    projector.OnAppExit();
    EXPECT_FALSE(projector.IsExitHandlerEnabled());
    EXPECT_EQ(pMain->GetCallsWithoutId(), (std::vector<SFormCall>{{L"close", {}}}));
}

TEST(ProjectorExitHandler, NothingHappensWithoutAMainForm)
{
    CCommandsHandler handler;
    CProjector projector(nullptr, kBuildFlavour, handler);
    auto* pOther = new CRecordingForm(3, L"other");
    projector.AddForm(pOther);
    projector.EnableExitHandler();
    projector.OnAppExitHandler();
    projector.OnAppExit();
    projector.OnAppMaximise();
    EXPECT_TRUE(projector.IsExitHandlerEnabled());
    EXPECT_TRUE(pOther->GetCallsWithoutId().empty());
    EXPECT_FALSE(projector.CreateForm(L"x", L"x.swf", 0, 0, 10, 10, L"standard"));
}

// ---- URL notifications ----------------------------------------------------------------------

class CRecordingStreamTarget : public CPluginStreamTarget
{
public:
    void* GetInstanceData() override { return this; }
    int NewStream(const std::string& mimeType, SPluginStream& stream, bool bSeekable,
                  std::uint16_t&) override
    {
        m_vLog.push_back("new " + mimeType + " " + stream.url + " " + std::to_string(stream.end) +
                         (bSeekable ? " seekable" : ""));
        EXPECT_EQ(stream.pInstanceData, this);
        return m_newStreamError;
    }
    std::int32_t WriteReady(SPluginStream&) override
    {
        m_vLog.push_back("ready");
        return m_writeReady;
    }
    std::int32_t Write(SPluginStream&, std::int32_t offset, std::int32_t length,
                       const void* pBuffer) override
    {
        m_vLog.push_back(
            "write " + std::to_string(offset) + " " +
            std::string(static_cast<const char*>(pBuffer), static_cast<std::size_t>(length)));
        return length;
    }
    int DestroyStream(SPluginStream&, int reason) override
    {
        m_vLog.push_back("destroy " + std::to_string(reason));
        return 0;
    }

    std::vector<std::string> m_vLog;
    int m_newStreamError = 0;
    std::int32_t m_writeReady = 1 << 20;
};

urlNotification_t Body(CRecordingStreamTarget& target, const std::string& url,
                       const std::string& text)
{
    urlNotification_t notification;
    notification.url = url;
    notification.instance = &target;
    notification.length = static_cast<std::int32_t>(text.size());
    if (!text.empty()) {
        notification.data = new unsigned char[text.size()];
        std::copy(text.begin(), text.end(), notification.data);
    }
    return notification;
}

TEST(ProjectorNotifications, OnePerCallInArrivalOrder)
{
    CCommandsHandler handler;
    CProjector projector(nullptr, EFlavour::Mac, handler);
    CRecordingStreamTarget target;
    projector.ProcessNotifications();
    projector.AddNotification(Body(target, "http://a/1", "hello"));
    projector.AddNotification(Body(target, "http://a/2", ""));
    projector.ProcessNotifications();
    EXPECT_EQ(target.m_vLog,
              (std::vector<std::string>{"new application/x-shockwave-flash http://a/1 5", "ready",
                                        "write 0 hello", "destroy 0"}));
    target.m_vLog.clear();
    projector.ProcessNotifications();
    // An empty body opens and closes the stream without a write.
    EXPECT_EQ(target.m_vLog, (std::vector<std::string>{
                                 "new application/x-shockwave-flash http://a/2 0", "destroy 0"}));
    target.m_vLog.clear();
    projector.ProcessNotifications();
    EXPECT_TRUE(target.m_vLog.empty());
}

TEST(ProjectorNotifications, RefusedWriteAndRefusedStream)
{
    CCommandsHandler handler;
    CProjector projector(nullptr, EFlavour::Mac, handler);
    CRecordingStreamTarget target;
    target.m_writeReady = 0;
    projector.AddNotification(Body(target, "u", "body"));
    projector.ProcessNotifications();
    EXPECT_EQ(target.m_vLog, (std::vector<std::string>{"new application/x-shockwave-flash u 4",
                                                       "ready", "destroy 1"}));
    target.m_vLog.clear();
    target.m_newStreamError = 1;
    projector.AddNotification(Body(target, "v", "body"));
    projector.ProcessNotifications();
    EXPECT_EQ(target.m_vLog, (std::vector<std::string>{"new application/x-shockwave-flash v 4"}));
    // Queued bodies still waiting at shutdown are freed with the queue.
    projector.AddNotification(Body(target, "w", "left over"));
}

TEST(ProjectorNotifications, AGivenUpRequestEndsItsStreamWithANetworkError)
{
    CCommandsHandler handler;
    CProjector projector(nullptr, EFlavour::Mac, handler);
    CRecordingStreamTarget target;
    auto pHeld = std::make_shared<int>(0);
    urlNotification_t notification = Body(target, "http://a/silent", "");
    notification.bNetworkError = true;
    notification.pHeld = pHeld;
    projector.AddNotification(notification);
    notification.pHeld.reset();
    projector.ProcessNotifications();
    EXPECT_EQ(target.m_vLog,
              (std::vector<std::string>{"new application/x-shockwave-flash http://a/silent 0",
                                        "destroy 1"}));
    // What the producer held for the body is let go with the delivered record.
    EXPECT_EQ(pHeld.use_count(), 1);
}

// ---- CreateForm -----------------------------------------------------------------------------

class CreateFormTest : public ProjectorTest, public ::testing::WithParamInterface<EFlavour>
{
protected:
    void SetUp() override
    {
        ProjectorTest::SetUp();
        m_projector = MakeProjector(GetParam());
        package::PackageSource source;
        source.forms = {Form("main", 9)};
        ASSERT_TRUE(Start(*m_projector, source));
        WriteAll(PathOf("eight.swf"), MakeMovie(8, "eight"));
        WriteAll(PathOf("ten.swf"), MakeMovie(10, "ten"));
    }
    void TearDown() override
    {
        m_projector.reset();
        ProjectorTest::TearDown();
    }
    std::unique_ptr<CProjector> m_projector;
};

TEST_P(CreateFormTest, NewFormGetsTheNextIdAndIsRegistered)
{
    ASSERT_TRUE(
        m_projector->CreateForm(L"second", PathOf("ten.swf").wstring(), 10, 20, 300, 200, L"tool"));
    EXPECT_EQ(m_projector->GetNumberOfForms(), 2);
    CCommandsHandlerForm* pForm = m_handler->FindForm(L"second");
    ASSERT_NE(pForm, nullptr);
    EXPECT_EQ(pForm->GetId(), 1);
    const CPackageForm* pPackageForm = m_projector->GetPackageForm(1);
    EXPECT_EQ(pPackageForm->m_x, 10);
    EXPECT_EQ(pPackageForm->m_height, 200);
    EXPECT_EQ(pPackageForm->m_style, 2);
    EXPECT_EQ(pPackageForm->m_bKeepAspect, GetParam() == EFlavour::Mac);
    EXPECT_TRUE(pPackageForm->m_bAltF4Closes);
    EXPECT_FALSE(pPackageForm->m_bEscapeCloses);
    EXPECT_FALSE(m_projector->IsFormFlash8(1));
}

TEST_P(CreateFormTest, FlashEightFormIsMarked)
{
    ASSERT_TRUE(m_projector->CreateForm(L"eight", PathOf("eight.swf").wstring(), 0, 0, 100, 100,
                                        L"standard"));
    EXPECT_TRUE(m_projector->IsFormFlash8(1));
    if (GetParam() == EFlavour::Windows) {
        EXPECT_TRUE(fs::exists(fs::path(m_projector->GetWindowsRunFolder()) / "~swd2.swf"));
    }
}

TEST_P(CreateFormTest, TakenNameOrUnreadableMovieChangesNothing)
{
    const auto tree = ListTree(m_temp);
    EXPECT_FALSE(
        m_projector->CreateForm(L"main", PathOf("ten.swf").wstring(), 0, 0, 10, 10, L"standard"));
    EXPECT_FALSE(m_projector->CreateForm(L"fresh", PathOf("missing.swf").wstring(), 0, 0, 10, 10,
                                         L"standard"));
    m_host->m_failWindowId = 1;
    EXPECT_FALSE(m_projector->CreateForm(L"fresh", PathOf("eight.swf").wstring(), 0, 0, 10, 10,
                                         L"standard"));
    EXPECT_EQ(m_projector->GetNumberOfForms(), 1);
    EXPECT_EQ(m_projector->GetForms().size(), 1u);
    EXPECT_EQ(m_projector->GetNextFormId(), 1);
    EXPECT_EQ(m_handler->FindForm(L"fresh"), nullptr);
    EXPECT_EQ(ListTree(m_temp), tree);
}

// A created form's window goes through the same screen rule as the package's (1280 x 800 here).
TEST_P(CreateFormTest, WindowFitsOnTheScreen)
{
    struct SCase
    {
        int x, y, width, height;
        SFormRect expected; // bottom-left convention
    };
    const SCase kCases[] = {
        {10, 20, 300, 200, {10, 580, 300, 200}},
        {10, 20, 30000, 30000, {0, 0, 1280, 800}},
        {0, 0, 0, -7, {0, 799, 1, 1}},
        {INT_MAX, INT_MIN, INT_MAX, INT_MAX, {0, 0, 1280, 800}},
        {2000, 790, 300, 200, {980, 0, 300, 200}},
    };
    int id = 1;
    for (const SCase& c : kCases) {
        const std::wstring strName = L"form" + std::to_wstring(id);
        ASSERT_TRUE(m_projector->CreateForm(strName, PathOf("ten.swf").wstring(), c.x, c.y, c.width,
                                            c.height, L"standard"));
        SFormRect rect;
        ASSERT_TRUE(m_projector->GetFormRect(id, rect));
        EXPECT_EQ(rect.x, c.expected.x) << id;
        EXPECT_EQ(rect.y, c.expected.y) << id;
        EXPECT_EQ(rect.width, c.expected.width) << id;
        EXPECT_EQ(rect.height, c.expected.height) << id;
        ++id;
    }
}

// Package forms and created ones together stop at the cap; the refused form leaves no trace.
TEST_P(CreateFormTest, NoFormBeyondTheCap)
{
    for (int i = 1; i < kMostForms; ++i) {
        ASSERT_TRUE(m_projector->CreateForm(
            L"form" + std::to_wstring(i), PathOf("eight.swf").wstring(), 0, 0, 10, 10, L"standard"))
            << i;
    }
    const auto tree = ListTree(m_temp);
    const std::size_t windows = m_host->m_vWindows.size();
    EXPECT_FALSE(m_projector->CreateForm(L"one more", PathOf("eight.swf").wstring(), 0, 0, 10, 10,
                                         L"standard"));
    EXPECT_EQ(m_projector->GetNumberOfForms(), kMostForms);
    EXPECT_EQ(m_projector->GetForms().size(), static_cast<std::size_t>(kMostForms));
    EXPECT_EQ(m_host->m_vWindows.size(), windows);
    EXPECT_EQ(m_handler->FindForm(L"one more"), nullptr);
    EXPECT_EQ(ListTree(m_temp), tree);
}

// Whatever the path names, the form gets it only as a movie: anything else is refused with its
// reason and leaves the run as it was.
TEST_P(CreateFormTest, AFileThatIsNotAMovieIsRefusedWithItsReason)
{
    const std::string kText = "root:x:0:0:root:/root:/bin/bash\n";
    WriteAll(PathOf("passwd"), Bytes(kText.begin(), kText.end()));
    WriteAll(PathOf("empty.swf"), {});
    WriteAll(PathOf("short.swf"), {'F', 'W', 'S', 10, 7, 0, 0});
    fs::create_directories(PathOf("folder.swf"));
    const struct
    {
        const char* file;
        const wchar_t* reason;
    } kCases[] = {
        {"passwd", L"is not a Flash movie (no FWS, CWS or ZWS header)"},
        {"empty.swf", L"is not a Flash movie"},
        {"short.swf", L"is not a Flash movie"},
        {"folder.swf", L""},
        {"missing.swf", L"cannot open"},
    };
    for (const auto& test : kCases) {
        m_host->m_vProblems.clear();
        EXPECT_FALSE(m_projector->CreateForm(L"fresh", PathOf(test.file).wstring(), 0, 0, 10, 10,
                                             L"standard"))
            << test.file;
        ASSERT_EQ(m_host->m_vProblems.size(), 1U) << test.file;
        EXPECT_EQ(m_host->m_vProblems[0], m_projector->GetFormProblem());
        EXPECT_EQ(m_host->m_vProblems[0].rfind(L"createForm fresh: ", 0), 0U) << test.file;
        EXPECT_NE(m_host->m_vProblems[0].find(test.reason), std::wstring::npos)
            << test.file << ": "
            << std::string(m_host->m_vProblems[0].begin(), m_host->m_vProblems[0].end());
        EXPECT_EQ(m_projector->GetNumberOfForms(), 1) << test.file;
        EXPECT_EQ(m_handler->FindForm(L"fresh"), nullptr) << test.file;
    }
    EXPECT_EQ(m_projector->GetNextFormId(), 1);
}

// The form plays the bytes that were checked when it was created, not what the file holds later.
TEST_P(CreateFormTest, TheMovieIsReadOnceWhenTheFormIsCreated)
{
    const Bytes original = MakeMovie(10, "ten");
    ASSERT_TRUE(
        m_projector->CreateForm(L"second", PathOf("ten.swf").wstring(), 0, 0, 10, 10, L"tool"));
    EXPECT_TRUE(m_host->m_vProblems.empty());
    EXPECT_TRUE(m_projector->GetFormProblem().empty());
    const std::string kText = "not a movie any more";
    WriteAll(PathOf("ten.swf"), Bytes(kText.begin(), kText.end()));
    unsigned char* pMovie = nullptr;
    int length = 0;
    ASSERT_TRUE(m_projector->GetPackageForm(1)->UnpackSWFToRam(&pMovie, length));
    EXPECT_EQ(Bytes(pMovie, pMovie + length), original);
    delete[] pMovie;
}

INSTANTIATE_TEST_SUITE_P(Flavours, CreateFormTest,
                         ::testing::Values(EFlavour::Mac, EFlavour::Windows),
                         [](const auto& testInfo) {
                             return testInfo.param == EFlavour::Mac ? "Mac" : "Windows";
                         });

struct SStyleCase
{
    EFlavour flavour;
    const wchar_t* name;
    int kind, style;
};

class FormStyleNameTest : public ::testing::TestWithParam<SStyleCase>
{
};

TEST_P(FormStyleNameTest, NameGivesKindAndStyle)
{
    CPackageForm form;
    InitialiseCreatedForm(form, L"f", 0, 0, 1, 1, GetParam().name, GetParam().flavour);
    EXPECT_EQ(form.m_kind, GetParam().kind);
    EXPECT_EQ(form.m_style, GetParam().style);
}

constexpr auto kMac = EFlavour::Mac;
constexpr auto kWin = EFlavour::Windows;

INSTANTIATE_TEST_SUITE_P(
    Cases, FormStyleNameTest,
    ::testing::Values(
        SStyleCase{kMac, L"standard", 0, 0}, SStyleCase{kMac, L"sizablestandard", 0, 1},
        SStyleCase{kMac, L"sizeablestandard", 0, 0}, SStyleCase{kMac, L"tool", 0, 2},
        SStyleCase{kMac, L"sizabletool", 0, 3}, SStyleCase{kMac, L"dialog", 0, 4},
        SStyleCase{kMac, L"noborder", 0, 5}, SStyleCase{kMac, L"transparent", 3, 0},
        SStyleCase{kMac, L"Standard", 0, 0}, SStyleCase{kWin, L"sizeablestandard", 0, 1},
        SStyleCase{kWin, L"sizablestandard", 0, 0}, SStyleCase{kWin, L"sizeabletool", 0, 3},
        SStyleCase{kWin, L"transparent", 3, 0}, SStyleCase{kWin, L"bogus", 0, 0}));

// ---- The form cap at start-up ----------------------------------------------------------------

class FormCapTest : public ProjectorTest, public ::testing::WithParamInterface<EFlavour>
{
protected:
    static package::PackageSource Forms(int count)
    {
        package::PackageSource source;
        for (int i = 0; i < count; ++i) {
            source.forms.push_back(Form("form" + std::to_string(i), 9));
        }
        return source;
    }
};

TEST_P(FormCapTest, APackageAtTheCapStarts)
{
    auto projector = MakeProjector(GetParam());
    ASSERT_TRUE(Start(*projector, Forms(kMostForms)));
    EXPECT_EQ(projector->GetForms().size(), static_cast<std::size_t>(kMostForms));
}

TEST_P(FormCapTest, APackageBeyondTheCapFailsWithTheReasonAndOpensNothing)
{
    auto projector = MakeProjector(GetParam());
    EXPECT_FALSE(Start(*projector, Forms(kMostForms + 1)));
    const std::wstring strReason = L" holds 65 forms, more than the 64 a run may hold";
    const std::wstring& strProblem = projector->GetStartupProblem();
    ASSERT_GE(strProblem.size(), strReason.size()) << strProblem;
    EXPECT_EQ(strProblem.substr(strProblem.size() - strReason.size()), strReason);
    EXPECT_EQ(strProblem.find(L'\n'), std::wstring::npos);
    EXPECT_TRUE(m_host->m_vWindows.empty());
    EXPECT_TRUE(projector->GetForms().empty());
    EXPECT_EQ(ListTree(m_temp), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Flavours, FormCapTest, ::testing::Values(EFlavour::Mac, EFlavour::Windows),
                         [](const auto& testInfo) {
                             return testInfo.param == EFlavour::Mac ? "Mac" : "Windows";
                         });

// ---- Geometry through the projector ---------------------------------------------------------

TEST_F(ProjectorTest, FormRectUsesTheHostScreenAndRefusesBadIndexes)
{
    package::PackageSource source;
    source.forms = {Form("main", 9)};
    source.forms[0].x = 100;
    source.forms[0].y = 50;
    source.forms[0].width = 400;
    source.forms[0].height = 300;
    source.forms[0].style = 1;
    auto projector = MakeProjector(EFlavour::Mac);
    ASSERT_TRUE(Start(*projector, source));
    SFormRect rect{-1, -1, -1, -1};
    EXPECT_FALSE(projector->GetFormRect(1, rect));
    EXPECT_FALSE(projector->GetFormRect(-1, rect));
    EXPECT_EQ(rect.x, -1);
    ASSERT_TRUE(projector->GetFormRect(0, rect));
    EXPECT_EQ(rect.x, 100);
    EXPECT_EQ(rect.y, 800 - 50 - 300);
    EXPECT_EQ(rect.width, 400);
    EXPECT_NE(projector->GetFormCreateMask(0) & kFormMaskResizable, 0u);
    EXPECT_FALSE(projector->IsFormFlash8(5));
    EXPECT_EQ(projector->GetPackageForm(1), nullptr);
}

} // namespace
} // namespace kiv::projector::test
