// End-to-end runs of winrunner.exe with real windows: a package appended by the package writer
// (what "kivpack build --runtime" does), the program started as a child process, its windows
// driven with real messages, and "the movie" played by the stand-in player control.
#include "StandInChannel.h"
#include "WinDriver.h"
#include "package/PackageSource.h"
#include "package/PackageWriter.h"
#include "support/BitmapFile.h"
#include "swfwriter/SwfMovie.h"

#include <windows.h>

#include <commctrl.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>

namespace kiv::winrunner::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;
using std::chrono::seconds;
namespace standin = kiv::standin;

// The runner's exit code for a start-up that did not finish. WaitForExit returns it as a DWORD, so
// an exit of -1 reads back with all 32 bits set.
constexpr DWORD kStartupFailed = 0xFFFFFFFF; // -1
// Stage colours are written as 0xRRGGBB. The pixel checks rebuild them with RGB(0xCC, 0x33, 0x11)
// because a COLORREF keeps red in its lowest byte, so the two numbers are not interchangeable.
constexpr std::uint32_t kMainStage = 0xCC3311;
constexpr std::uint32_t kSecondStage = 0x22AA44;

// Turns a build path into one the Windows program can open. For example, "/tmp/b/winrunner.exe"
// gains the drive prefix and becomes "Z:\tmp\b\winrunner.exe". A relative path only has its
// slashes turned.
fs::path WindowsPath(const std::string& strPath)
{
    std::string str = strPath;
    // Build paths are Unix paths; Wine sees the root file system as drive Z.
    if (!str.empty() && str[0] == '/') {
        str = "Z:" + str;
    }
    for (char& c : str) {
        c = c == '/' ? '\\' : c;
    }
    return fs::path(str);
}

const fs::path& Runner()
{
    // KIV_WINRUNNER is a path fixed at build time. The function-local static converts it once, on
    // the first call.
    static const fs::path path = WindowsPath(KIV_WINRUNNER);
    return path;
}

Bytes MakeMovie(int version, std::uint32_t background)
{
    // Every test movie is 320x240, so stage reports read "320x240 #RRGGBB". A failed build is
    // recorded as a test failure, but out is still returned as the builder left it, so the caller
    // carries on.
    swf::MovieSettings settings;
    settings.version = version;
    settings.width = 320;
    settings.height = 240;
    settings.background = background;
    Bytes out;
    std::string error;
    EXPECT_TRUE(swf::BuildMovie(settings, out, error)) << error;
    return out;
}

package::FormSource Form(const std::string& name, int version, std::uint32_t background)
{
    package::FormSource form;
    // The title "<name> window" is what WaitForForm searches for; "main" becomes "main window".
    // Each form starts at 40,60 with the same 320x240 size as its movie.
    form.name = name;
    form.windowTitle = name + " window";
    form.swf = MakeMovie(version, background);
    form.width = 320;
    form.height = 240;
    form.x = 40;
    form.y = 60;
    return form;
}

// A Flash 9 main form and a Flash 8 second form, with one global variable.
package::PackageSource TwoForms()
{
    package::PackageSource source;
    source.title = "Win App";
    // A wideCharSize of 2 is the flavour this runner accepts. The message-box test sets 4 and
    // expects start-up to fail as "made for the Mac flavour (UTF-32)".
    source.wideCharSize = 2;
    source.forms = {Form("main", 9, kMainStage), Form("second", 8, kSecondStage)};
    // Escape ends a run only through the main form, because only it has escapeCloses. Moving the
    // second form to x=420 keeps the two 320-wide forms, at 40 and 420, from overlapping.
    source.forms[0].escapeCloses = true;
    source.forms[1].x = 420;
    // This one variable shows up in the control's log as "FlashVars=colour=blue". It is also what
    // getGlobalVar("colour") answers.
    source.globalVars = {{"colour", "blue", 1}};
    return source;
}

std::string Narrow(const std::wstring& str)
{
    // Each wide character is cut to one char, so only ASCII text comes through unchanged. The
    // result is used only in failure messages.
    return std::string(str.begin(), str.end());
}

class WinRunnerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets a folder of its own. Its name is built from the test name, a counter and
        // the steady-clock stamp, so repeated or parallel runs do not collide.
        static std::atomic<int> counter{0};
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        std::string name = info->name();
        for (char& c : name) {
            // Every character that is not a letter or digit becomes '_'. Parameterised test names
            // such as "Name/RefusesCreation" contain '/', which would otherwise split the folder
            // name into a path.
            c = std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
        }
        m_dir = fs::temp_directory_path() /
                ("kiv_win_" + name + "_" + std::to_string(++counter) + "_" + std::to_string(stamp));
        // Clears a leftover folder of the same name before the temp subfolder is created inside
        // it.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "temp");
    }
    void TearDown() override
    {
        // The driver is released before its folder is deleted. Passing the error_code makes a
        // removal failure quietly leave files behind instead of throwing from TearDown.
        m_driver.reset();
        std::error_code error;
        fs::remove_all(m_dir, error);
    }

    fs::path App() const { return m_dir / "app.exe"; }

    bool Build(const package::PackageSource& source, const fs::path& runtime = Runner())
    {
        std::string error;
        // Writes app.exe as the runtime with the package appended. Tests that need a patched
        // runtime pass it in as runtime in place of the built one.
        const bool bOk = package::CPackageWriter::AppendToProgram(source, runtime.wstring(),
                                                                  App().wstring(), error);
        EXPECT_TRUE(bOk) << error;
        return bOk;
    }

    bool Launch(const fs::path& program, std::map<std::wstring, std::wstring> environment = {},
                const std::wstring& strArguments = {})
    {
        const std::wstring strTemp = (m_dir / "temp").wstring();
        // Points both TMP and TEMP at the run's own temp folder. That way, whatever the program
        // unpacks lands where TempFolderEmpty and LeftInTemp can inspect it after exit.
        environment[L"TMP"] = strTemp;
        environment[L"TEMP"] = strTemp;
        // A failed start-up would wait on its message box; only the test of that box wants it.
        if (environment.count(L"KIV_NO_ERROR_BOX") == 0) {
            environment[L"KIV_NO_ERROR_BOX"] = L"1";
        }
        // Each launch replaces the driver, so a test may launch more than once, as the
        // help/version loop does. All stdout and stderr goes to output.txt in the run folder.
        m_driver = std::make_unique<CWinDriver>();
        return m_driver->Start(program.wstring(), m_dir.wstring(), environment, strArguments,
                               (m_dir / "output.txt").wstring());
    }

    bool BuildAndLaunch(const package::PackageSource& source)
    {
        return Build(source) && Launch(App());
    }

    // The form operations extension of FormSlotsModule.cpp goes into the package.
    static package::PackageSource WithSlots(package::PackageSource source)
    {
        // The module file must be non-empty. An unreadable path shows up as a failed expectation,
        // and the package then carries an empty module.
        std::ifstream in(WindowsPath(KIV_FORMSLOTS_MODULE), std::ios::binary);
        package::BinarySource module;
        module.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        EXPECT_FALSE(module.data.empty());
        source.modules.push_back(module);
        return source;
    }

    // One form operation run by its slot from the form's movie; its answer as plain text.
    std::wstring Slot(HWND hForm, int id, const std::vector<std::wstring>& vArguments)
    {
        // Strips the XML wrapping and quote entities from every occurrence. For example,
        // "<string>&quot;main window&quot;</string>" becomes "main window".
        std::wstring str = m_driver->Call(hForm, L"kiv.Test.Form.slot", id, vArguments);
        for (const wchar_t* psz : {L"<string>", L"</string>", L"&quot;"}) {
            // Each pass searches again from the start after erasing, so adjacent or repeated tags
            // are all removed.
            for (std::size_t at = str.find(psz); at != std::wstring::npos; at = str.find(psz)) {
                str.erase(at, std::wcslen(psz));
            }
        }
        return str;
    }

    bool TempFolderEmpty() const { return fs::is_empty(m_dir / "temp"); }

    // What the program wrote on stdout and stderr.
    std::string Output() const
    {
        std::ifstream in(m_dir / "output.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string LeftInTemp() const
    {
        std::string str;
        // Lists everything left in the temp folder, recursively, so a failed TempFolderEmpty check
        // names the leftovers.
        for (const auto& entry : fs::recursive_directory_iterator(m_dir / "temp")) {
            str += entry.path().string() + " ";
        }
        return str;
    }

    // Both forms of TwoForms, up and showing their movies.
    void StartTwoForms(HWND& hMain, HWND& hSecond,
                       const package::PackageSource& source = TwoForms())
    {
        // An ASSERT here only leaves this helper. Callers wrap it in ASSERT_NO_FATAL_FAILURE so
        // that the test stops too.
        ASSERT_TRUE(BuildAndLaunch(source));
        hMain = m_driver->WaitForForm(L"main window");
        hSecond = m_driver->WaitForForm(L"second window");
        ASSERT_NE(hMain, nullptr);
        ASSERT_NE(hSecond, nullptr);
    }

    void ExpectEndsWith(DWORD code)
    {
        // WaitForExit's default 30 seconds applies. A kill after the timeout returns
        // kStillRunning, which never equals the codes expected here. Temp must be empty after
        // every ending, including failed start-ups.
        EXPECT_EQ(m_driver->WaitForExit(), code);
        EXPECT_TRUE(TempFolderEmpty()) << LeftInTemp();
    }

    fs::path m_dir;
    std::unique_ptr<CWinDriver> m_driver;
};

bool Contains(const std::wstring& strHaystack, const std::wstring& strNeedle)
{
    return strHaystack.find(strNeedle) != std::wstring::npos;
}

// ---- Start-up.

TEST_F(WinRunnerTest, StartUpHostsEachFormsMovieInAnInPlaceActiveControl)
{
    HWND hMain = nullptr;
    HWND hSecond = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartTwoForms(hMain, hSecond));

    // The log is the control's record of every request the host made to it, in the order they were
    // made. That order is why the positions compared below mean something.
    const std::wstring strMain = m_driver->Log(hMain);
    // Site, ambient properties and in-place activation before any movie.
    EXPECT_TRUE(Contains(strMain, L"ambient usermode=")) << Narrow(strMain);
    EXPECT_TRUE(Contains(strMain, L"activated frame=yes site=yes")) << Narrow(strMain);
    EXPECT_TRUE(Contains(strMain, L"WMode=opaque")) << Narrow(strMain);
    EXPECT_TRUE(Contains(strMain, L"Menu=")) << Narrow(strMain);
    EXPECT_TRUE(Contains(strMain, L"FlashVars=colour=blue")) << Narrow(strMain);
    // Flash 9: base folder, then the movie from memory, then the scale.
    const std::size_t base = strMain.find(L"Base=");
    // A marker that is missing gives npos, the largest size_t. So a missing Base= fails the first
    // EXPECT_LT, and a missing Scale= fails the second.
    const std::size_t movie = strMain.find(L"Movie=kivmem://movie.swf");
    const std::size_t scale = strMain.find(L"Scale=ShowAll");
    EXPECT_LT(base, movie) << Narrow(strMain);
    EXPECT_LT(movie, scale) << Narrow(strMain);
    // The control reports the stage of the movie it loaded. This proves the main form's own movie,
    // with colour kMainStage, was handed over.
    EXPECT_EQ(m_driver->Ask(hMain, standin::kCommandStage), L"320x240 #CC3311");

    // Flash 8: the loader's path in the run's folder, read through the host's resource handler.
    const std::wstring strSecond = m_driver->Log(hSecond);
    // The Flash 8 form gets a path under the run's temp folder, not a kivmem: address. The ".swf)
    // ok " entry shows that file was read through the host's resource handler.
    EXPECT_TRUE(Contains(strSecond, L"Movie=" + (m_dir / "temp").wstring())) << Narrow(strSecond);
    EXPECT_TRUE(Contains(strSecond, L".swf) ok ")) << Narrow(strSecond);
    EXPECT_TRUE(Contains(strSecond, L"BackgroundColor=")) << Narrow(strSecond);
    EXPECT_FALSE(Contains(strSecond, L"kivmem:")) << Narrow(strSecond);

    // Nothing of the control is registered: its class id is unknown to the system.
    HKEY hKey = nullptr;
    // Opening the class-id key must fail. The control is created from the program's resource
    // without any registration.
    EXPECT_NE(RegOpenKeyExW(HKEY_CLASSES_ROOT, L"CLSID\\{f5675a1a-153b-4b2b-8f18-0d3653e47cac}", 0,
                            KEY_READ, &hKey),
              ERROR_SUCCESS);

    // Escape pressed while the movie has the focus: the key reaches the control's own window.
    PostMessageW(CWinDriver::StandInOf(hMain), WM_KEYDOWN, VK_ESCAPE, 0);
    // Exit code 0: Escape on the main form, which has escapeCloses, closes the run in the normal
    // way.
    ExpectEndsWith(0);
}

struct StartupFailure
{
    // Used as the suffix of the test name by the instantiation's name generator.
    const char* name;
    std::map<std::wstring, std::wstring> environment;
};

class WinRunnerStartupFailure : public WinRunnerTest,
                                public ::testing::WithParamInterface<StartupFailure>
{
};

TEST_P(WinRunnerStartupFailure, EndsWithMinusOneAndLeavesNothingBehind)
{
    ASSERT_TRUE(Build(TwoForms()));
    // KIV_STANDIN_REFUSE tells the control which step to refuse. Each refusal must end start-up
    // with -1 and an empty temp folder.
    ASSERT_TRUE(Launch(App(), GetParam().environment));
    ExpectEndsWith(kStartupFailed);
}

// Three runs of the same test, one for each refused step: creation, scripting and events.
INSTANTIATE_TEST_SUITE_P(
    Control, WinRunnerStartupFailure,
    ::testing::Values(StartupFailure{"RefusesCreation", {{L"KIV_STANDIN_REFUSE", L"create"}}},
                      StartupFailure{"RefusesScripting", {{L"KIV_STANDIN_REFUSE", L"scripting"}}},
                      StartupFailure{"HasNoEvents", {{L"KIV_STANDIN_REFUSE", L"events"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WinRunnerTest, WithoutAPackageStartUpFails)
{
    const fs::path bare = m_dir / "bare.exe";
    // A plain copy of the runtime with nothing appended, so there is no package to find.
    fs::copy_file(Runner(), bare);
    ASSERT_TRUE(Launch(bare));
    ExpectEndsWith(kStartupFailed);
    // rfind(prefix, 0) == 0 is a starts-with check. Output must begin with the failure line
    // itself.
    EXPECT_EQ(Output().rfind("winrunner: start-up failed: no readable package in ", 0), 0U)
        << Output();
}

// A user who started the program from Explorer sees why it did not start: the box says the
// projector's reason, and the test closes it as its user would.
TEST_F(WinRunnerTest, APackageOfTheOtherFlavourIsToldInAMessageBox)
{
    package::PackageSource source = TwoForms();
    source.wideCharSize = 4;
    ASSERT_TRUE(Build(source));
    // An explicit "0" overrides Launch's default of KIV_NO_ERROR_BOX=1, because Launch only sets
    // that variable when it is absent. So this run shows its box.
    ASSERT_TRUE(Launch(App(), {{L"KIV_NO_ERROR_BOX", L"0"}}));
    HWND hBox = nullptr;
    ASSERT_TRUE(CWinDriver::WaitUntil(
        [&] {
            // Re-polls every second inside the 20-second wait. A dialog found early may not yet
            // carry the expected text, and only a box that says the reason counts.
            hBox = m_driver->WaitForWindow(L"#32770", std::chrono::seconds(1));
            return hBox != nullptr &&
                   Contains(CWinDriver::ChildTexts(hBox), L"made for the Mac flavour");
        },
        std::chrono::seconds(20)));
    EXPECT_TRUE(Contains(CWinDriver::ChildTexts(hBox), L"winrunner: start-up failed: "));
    // While the box is up, no form window of the program exists at all.
    EXPECT_TRUE(m_driver->Forms().empty());
    // Clicking OK as a user would is what lets the program go on to exit. Without it, the run
    // would wait on the box until WaitForExit's timeout.
    PostMessageW(hBox, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    ExpectEndsWith(kStartupFailed);
    // The same reason also reaches output.txt, including the "(UTF-32)" detail.
    EXPECT_NE(Output().find("made for the Mac flavour (UTF-32)"), std::string::npos) << Output();
}

// A window program still answers --help and --version on the console it was started from.
TEST_F(WinRunnerTest, HelpAndVersionAnswerWithoutStarting)
{
    for (const wchar_t* pWord : {L"--help", L"--version"}) {
        SCOPED_TRACE(std::string(pWord, pWord + std::wcslen(pWord)));
        // The plain runtime, with no package, started with one switch. It must answer and exit 0
        // without trying to start.
        ASSERT_TRUE(Launch(Runner(), {}, pWord));
        EXPECT_EQ(m_driver->WaitForExit(), 0U);
        // --help must start its output with the usage line. --version must start with the program
        // name followed by a space.
        const std::string strExpected =
            std::wstring(pWord) == L"--help" ? "usage: winrunner.exe" : "winrunner ";
        EXPECT_EQ(Output().rfind(strExpected, 0), 0U) << Output();
    }
}

// Resource-language callback. It stores the first language found and returns FALSE, which stops
// the enumeration after that one entry.
BOOL CALLBACK TakeLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR param)
{
    *reinterpret_cast<WORD*>(param) = language;
    return FALSE;
}

// The program with its BIN/135 (or another BIN resource) replaced, in the language it was stored
// in.
fs::path WithControlBytes(const fs::path& folder, const Bytes& bytes, int resource = 135)
{
    const fs::path program = folder / "patched.exe";
    fs::copy_file(Runner(), program);
    // If the resource is absent or the image cannot be loaded, the neutral language stays.
    // UpdateResourceW would then add a new entry instead of replacing one.
    WORD language = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
    if (HMODULE hImage =
            LoadLibraryExW(program.wstring().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {
        // Looks up the language the resource was stored under. An update under a different
        // language would leave the original bytes in place beside the new ones.
        EnumResourceLanguagesW(hImage, L"BIN", MAKEINTRESOURCEW(resource), &TakeLanguage,
                               reinterpret_cast<LONG_PTR>(&language));
        // The data-file image is freed before BeginUpdateResourceW opens the same file for
        // writing.
        FreeLibrary(hImage);
    }
    // FALSE keeps the program's existing resources. Only the one named entry is replaced when
    // EndUpdateResourceW commits.
    HANDLE hUpdate = BeginUpdateResourceW(program.wstring().c_str(), FALSE);
    EXPECT_NE(hUpdate, nullptr);
    EXPECT_TRUE(UpdateResourceW(hUpdate, L"BIN", MAKEINTRESOURCEW(resource), language,
                                const_cast<unsigned char*>(bytes.data()),
                                static_cast<DWORD>(bytes.size())));
    EXPECT_TRUE(EndUpdateResourceW(hUpdate, FALSE));
    return program;
}

TEST_F(WinRunnerTest, AControlResourceThatIsNoLibraryFailsStartUp)
{
    // Starts with the two bytes of an executable signature, but the rest is text. It is not a
    // loadable library.
    const Bytes junk = {'M', 'Z', 'n', 'o', 't', ' ', 'a', ' ', 'c', 'o', 'n', 't', 'r', 'o', 'l'};
    ASSERT_TRUE(Build(TwoForms(), WithControlBytes(m_dir, junk)));
    ASSERT_TRUE(Launch(App()));
    ExpectEndsWith(kStartupFailed);
}

// A library, but no control: it has no class factory to give.
TEST_F(WinRunnerTest, AControlResourceThatIsNoControlFailsStartUp)
{
    // A real library taken from the system. It loads, but as the control it gives no class
    // factory, so start-up must still end with -1.
    const Bytes library = SystemLibraryBytes();
    ASSERT_FALSE(library.empty());
    ASSERT_TRUE(Build(TwoForms(), WithControlBytes(m_dir, library)));
    ASSERT_TRUE(Launch(App()));
    ExpectEndsWith(kStartupFailed);
}

TEST_F(WinRunnerTest, AFormWhoseWindowCannotBeMadeFailsStartUp)
{
    package::PackageSource source = TwoForms();
    // A shaped form without a mask image has no outline to take.
    source.forms[1].kind = 2;
    // Start-up fails as a whole with -1 even though the main form could be made.
    ASSERT_TRUE(BuildAndLaunch(source));
    ExpectEndsWith(kStartupFailed);
}

// ---- Calls between the movie and the host.

TEST_F(WinRunnerTest, AFlash9CallGoesThroughTheNotificationAndReturnsTheAnswer)
{
    HWND hMain = nullptr;
    HWND hSecond = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartTwoForms(hMain, hSecond));
    // A host answer comes back as XML. A string value is wrapped in <string> with its quotes
    // written as &quot;.
    EXPECT_EQ(m_driver->Call(hMain, L"kiv.Application.getGlobalVar", 0, {L"colour"}),
              L"<string>&quot;blue&quot;</string>");
    // A missing variable, and a request that is no call at all: answers, no crash.
    EXPECT_EQ(m_driver->Call(hMain, L"kiv.Application.getGlobalVar", 0, {L"nope"}),
              L"<string>&quot;kiv_notfound&quot;</string>");
    // A request that cannot be parsed as an invoke still gets an answer, an empty string element,
    // rather than ending the program.
    EXPECT_EQ(m_driver->Ask(hMain, standin::kCommandCall, L"not an invoke"), L"<string></string>");
    // exitWithCode answers the call first. The run then ends with the code passed, 7.
    EXPECT_EQ(m_driver->Call(hMain, L"kiv.Application.exitWithCode", 0, {L"7"}),
              L"<string></string>");
    ExpectEndsWith(7);
}

TEST_F(WinRunnerTest, EventsReachAFlash8MovieThroughTheCallVariable)
{
    HWND hMain = nullptr;
    HWND hSecond = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartTwoForms(hMain, hSecond));
    // Moving a form must raise onFormReposition to the movies. SWP_NOACTIVATE keeps the focus
    // where it was.
    SetWindowPos(hSecond, nullptr, 500, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(hMain, nullptr, 30, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // A Flash 8 movie hears events only through the variable the host sets. The wait lasts until
    // that variable names the dispatch function.
    ASSERT_TRUE(CWinDriver::WaitUntil(
        [&] {
            return Contains(
                m_driver->Ask(hSecond, standin::kCommandVariable, L"kiv.__callFunction"),
                L"kiv.__dispatchEvent");
        },
        seconds(10)));
    const std::wstring strSecond = m_driver->Log(hSecond);
    // The event reaches the second form as SetVariable on the call variable. The separator joins
    // the fields, and the form name "second" and x = 500 come from the move above.
    EXPECT_TRUE(Contains(strSecond,
                         L"SetVariable(kiv.__callFunction|onFormReposition!}}v{}!second!}}v{}!500"))
        << Narrow(strSecond);
    // The Flash 9 form hears the same event through its callback function.
    const std::wstring strMain = m_driver->Log(hMain);
    // The Flash 9 main form instead gets a CallFunction invoke to its callback, with its own name
    // and x = 30.
    EXPECT_TRUE(Contains(strMain, L"CallFunction(<invoke name=\"KIVAS3EVENTCALLBACK\""))
        << Narrow(strMain);
    EXPECT_TRUE(Contains(strMain, L"onFormReposition!}}v{}!main!}}v{}!30")) << Narrow(strMain);
    PostMessageW(hMain, WM_KEYDOWN, VK_ESCAPE, 0);
    ExpectEndsWith(0);
}

// ---- Form operations and window happenings on the real windows.

TEST_F(WinRunnerTest, WindowOperationsChangeTheRealWindow)
{
    HWND hMain = nullptr;
    HWND hSecond = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartTwoForms(hMain, hSecond));

    EXPECT_EQ(m_driver->Call(hMain, L"kiv.Application.gettitle", 0),
              L"<string>&quot;Win App&quot;</string>");
    // settitle changes the real window's caption. The second form's gettitle then answers the
    // application's title, "Renamed", not its own entry.
    m_driver->Call(hMain, L"kiv.Application.settitle", 0, {L"Renamed"});
    wchar_t szTitle[64] = {};
    GetWindowTextW(hMain, szTitle, 64);
    EXPECT_STREQ(szTitle, L"Renamed");
    EXPECT_EQ(m_driver->Call(hSecond, L"kiv.Application.gettitle", 1),
              L"<string>&quot;Renamed&quot;</string>");

    // Each call returns only after the host acted, so IsZoomed is checked with no waiting.
    // Maximising also reaches the form's movie as onFormMaximize.
    m_driver->Call(hSecond, L"kiv.Application.maximize", 1);
    EXPECT_TRUE(IsZoomed(hSecond));
    EXPECT_TRUE(Contains(m_driver->Log(hSecond), L"onFormMaximize!}}v{}!second"));
    m_driver->Call(hSecond, L"kiv.Application.restore", 1);
    EXPECT_FALSE(IsZoomed(hSecond));
    m_driver->Call(hMain, L"kiv.Application.minimize", 0);
    EXPECT_TRUE(IsIconic(hMain));
    // A Boolean answer is a bare true/false element with no quotes.
    EXPECT_EQ(m_driver->Call(hMain, L"kiv.Application.getisMinimized", 0),
              L"<string>true</string>");
    m_driver->Call(hMain, L"kiv.Application.restore", 0);
    EXPECT_FALSE(IsIconic(hMain));

    RECT before = {};
    RECT after = {};
    GetWindowRect(hMain, &before);
    // Shake moves the window about and must bring it back. The rectangle before and after has to
    // match exactly.
    m_driver->Call(hMain, L"kiv.Application.shake", 0, {L"3"});
    GetWindowRect(hMain, &after);
    EXPECT_TRUE(EqualRect(&before, &after));

    // The close box of a secondary form hides it; it stays and shows again.
    PostMessageW(hSecond, WM_SYSCOMMAND, SC_CLOSE, 0);
    // A close-box click on a secondary form hides it without ending the run. Both names stay in
    // getFormNames.
    EXPECT_TRUE(CWinDriver::WaitUntil([&] { return !IsWindowVisible(hSecond); }, seconds(10)));
    EXPECT_FALSE(m_driver->HasExited());
    EXPECT_EQ(m_driver->Call(hMain, L"kiv.Application.getFormNames", 0),
              L"<string>[&quot;main&quot;,&quot;second&quot;]</string>");

    // Alt+F4 on the main form closes it, and with it the application.
    PostMessageW(hMain, WM_SYSKEYDOWN, VK_F4, 1 << 29);
    // The lParam passed sets bit 29, the keystroke context bit that marks Alt as held, so the
    // WM_SYSKEYDOWN for VK_F4 reads as Alt+F4.
    ExpectEndsWith(0);
}

TEST_F(WinRunnerTest, WithTheExitHandlerTheCloseBoxAsksTheMovie)
{
    HWND hMain = nullptr;
    HWND hSecond = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartTwoForms(hMain, hSecond));
    // With the exit handler on, a close request goes to the movie as events instead of closing the
    // window.
    m_driver->Call(hMain, L"kiv.Application.enableExitHandler", 0);
    // SendMessage returns only after the form handled SC_CLOSE. That lets the checks right after
    // it see the result without waiting.
    SendMessageW(hMain, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(IsWindowVisible(hMain));
    EXPECT_FALSE(m_driver->HasExited());
    const std::wstring strLog = m_driver->Log(hMain);
    // onAppExit has to come before onFormClose in the log. ASSERT_NE first makes sure a missing
    // onAppExit is not compared as npos.
    const std::size_t appExit = strLog.find(L"onAppExit!}}v{}!true");
    const std::size_t formClose = strLog.find(L"onFormClose!}}v{}!true");
    ASSERT_NE(appExit, std::wstring::npos) << Narrow(strLog);
    EXPECT_LT(appExit, formClose) << Narrow(strLog);
    m_driver->Call(hMain, L"kiv.Application.exitWithCode", 0, {L"3"});
    // With the handler on, the close the code asks for is the movie's to answer: it ends itself.
    EXPECT_FALSE(m_driver->HasExited());
    // Only exit ends the run. Its code is the 3 given to exitWithCode earlier, which the host
    // kept.
    m_driver->Call(hMain, L"kiv.Application.exit", 0);
    ExpectEndsWith(3);
}

// ---- The movie's file requests.

TEST_F(WinRunnerTest, ResourceRequestsAreServedFromTheCurrentFolder)
{
    HWND hMain = nullptr;
    HWND hSecond = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartTwoForms(hMain, hSecond));
    std::ofstream(m_dir / "page.txt", std::ios::binary) << "hello";
    // A file one folder above the run folder. The ".." cases below must not reach it, even though
    // it exists.
    std::ofstream(m_dir.parent_path() / "outside.txt", std::ios::binary) << "outside";
    fs::create_directories(m_dir / "sub");
    std::ofstream(m_dir / "sub" / "deep.txt", std::ios::binary) << "deeper";
    {
        // More than one chunk of 1 MiB.
        std::ofstream big(m_dir / "big.bin", std::ios::binary);
        const std::string strBlock(1024, 'x');
        // 1536 blocks of 1024 bytes is 1572864 bytes. That is more than the 1048576 bytes of one 1
        // MiB chunk, so the answer proves the file was read across chunks.
        for (int i = 0; i < 1536; ++i) {
            big << strBlock;
        }
    }
    // Each URL and the answer the resource handler must give. "ok <n>" gives the bytes served, and
    // "declined" means the request was refused.
    const struct
    {
        const wchar_t* url;
        const wchar_t* answer;
    } cases[] = {
        {L"http://kiv/page.txt", L"ok 5"},
        {L"file:///sub/deep.txt", L"ok 6"},
        {L"http://kiv/big.bin", L"ok 1572864"},
        {L"http://kiv/missing.txt", L"declined"},
        {L"http://example.com/page.txt", L"declined"},
        // Out of the current folder through the prefix: refused, though the file is there.
        {L"http://kiv/../outside.txt", L"declined"},
        {L"file:///../outside.txt", L"declined"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(m_driver->Ask(hMain, standin::kCommandResource, c.url), c.answer)
            << Narrow(c.url);
    }
    // A full path is tried as it is.
    EXPECT_EQ(m_driver->Ask(hMain, standin::kCommandResource, (m_dir / "page.txt").wstring()),
              L"ok 5");
    // Removed by hand, because TearDown only deletes the run's own folder.
    fs::remove(m_dir.parent_path() / "outside.txt");
    PostMessageW(hMain, WM_KEYDOWN, VK_ESCAPE, 0);
    ExpectEndsWith(0);
}

// ---- What reaches the screen.

TEST_F(WinRunnerTest, TheScreenShowsTheStageColourInTheForm)
{
    HWND hMain = nullptr;
    HWND hSecond = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartTwoForms(hMain, hSecond));
    // Brought to the front so that GetPixel on the screen reads this form and not a window over
    // it.
    SetForegroundWindow(hMain);
    RECT client = {};
    GetClientRect(hMain, &client);
    // The centre of the client area in screen coordinates. With the default 320x240 client, that
    // is 160,120 from the client origin.
    POINT centre = {client.right / 2, client.bottom / 2};
    ClientToScreen(hMain, &centre);
    const COLORREF expected = RGB(0xCC, 0x33, 0x11);
    COLORREF seen = CLR_INVALID;
    EXPECT_TRUE(CWinDriver::WaitUntil(
        [&] {
            // Repainting on every poll, and testing again, allows for the control painting its
            // stage some time after start-up.
            RedrawWindow(hMain, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            HDC hdc = GetDC(nullptr);
            seen = GetPixel(hdc, centre.x, centre.y);
            ReleaseDC(nullptr, hdc);
            return seen == expected;
        },
        seconds(10)))
        << std::hex << seen;
    PostMessageW(hMain, WM_KEYDOWN, VK_ESCAPE, 0);
    ExpectEndsWith(0);
}

} // namespace
} // namespace kiv::winrunner::test

namespace kiv::winrunner::test {
namespace {

RECT Rect(HWND hWnd)
{
    RECT rc = {};
    GetWindowRect(hWnd, &rc);
    return rc;
}

LONG Style(HWND hWnd)
{
    return GetWindowLongW(hWnd, GWL_STYLE);
}

LONG ExStyle(HWND hWnd)
{
    return GetWindowLongW(hWnd, GWL_EXSTYLE);
}

// -1 when the window has no opacity of its own.
int Alpha(HWND hWnd)
{
    // Returns -1 when GetLayeredWindowAttributes fails or LWA_ALPHA is not among the flags,
    // because a colour key alone gives no opacity.
    BYTE alpha = 0;
    COLORREF key = 0;
    DWORD flags = 0;
    if (!GetLayeredWindowAttributes(hWnd, &key, &alpha, &flags) || (flags & LWA_ALPHA) == 0) {
        return -1;
    }
    return alpha;
}

// A Windows bitmap file image: the left half black (see-through in a mask), the rest white.
Bytes MaskImage(int width, int height)
{
    // For width 320, columns 0 to 159 are black and 160 to 319 are white. So the point (40,100)
    // falls outside the mask and (240,100) inside.
    return kiv::test::BitmapFile(width, height, [width](int column, int) -> std::uint32_t {
        return column < width / 2 ? 0x000000 : 0xFFFFFF;
    });
}

COLORREF ScreenPixel(int x, int y)
{
    HDC hdc = GetDC(nullptr);
    const COLORREF colour = GetPixel(hdc, x, y);
    ReleaseDC(nullptr, hdc);
    return colour;
}

TEST_F(WinRunnerTest, FormOperationsReachedByTheirSlotsActOnTheRealWindow)
{
    HWND hMain = nullptr;
    HWND hSecond = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartTwoForms(hMain, hSecond, WithSlots(TwoForms())));

    // Each slot call names the form by its id, 0 for main and 1 for second, which must match the
    // form the request comes from.
    EXPECT_EQ(Slot(hMain, 0, {L"GetId"}), L"0");
    EXPECT_EQ(Slot(hSecond, 1, {L"GetId"}), L"1");
    // Each form carries its own entry's title, the main form too.
    EXPECT_EQ(Slot(hMain, 0, {L"GetCaption"}), L"main window");
    EXPECT_EQ(Slot(hSecond, 1, {L"GetCaption"}), L"second window");

    // Geometry: the window rectangle, outer size.
    Slot(hMain, 0, {L"setx", L"100"});
    // Positions and sizes apply to the outer window rectangle, not the client area. After all four
    // calls, GetWindowRect gives 100,120 with a size of 400x300.
    Slot(hMain, 0, {L"sety", L"120"});
    Slot(hMain, 0, {L"setwidth", L"400"});
    Slot(hMain, 0, {L"setheight", L"300"});
    RECT rc = Rect(hMain);
    EXPECT_EQ(rc.left, 100);
    EXPECT_EQ(rc.top, 120);
    EXPECT_EQ(rc.right - rc.left, 400);
    EXPECT_EQ(rc.bottom - rc.top, 300);
    EXPECT_EQ(Slot(hMain, 0, {L"getx"}), L"100");
    EXPECT_EQ(Slot(hMain, 0, {L"gety"}), L"120");
    EXPECT_EQ(Slot(hMain, 0, {L"getwidth"}), L"400");
    EXPECT_EQ(Slot(hMain, 0, {L"getheight"}), L"300");
    // The player fills the client area.
    RECT client = {};
    RECT player = {};
    GetClientRect(hMain, &client);
    // The control's parent window is the player, and its size must equal the client area of the
    // form that holds it.
    GetWindowRect(GetParent(CWinDriver::StandInOf(hMain)), &player);
    EXPECT_EQ(player.right - player.left, client.right);
    EXPECT_EQ(player.bottom - player.top, client.bottom);

    // Constraints snap a size back into the range.
    Slot(hMain, 0, {L"constraints", L"800", L"600", L"200", L"100"});
    // The constraints are given as maximum width and height, then minimum width and height. A
    // width of 120 is below the minimum of 200, so it snaps to 200.
    Slot(hMain, 0, {L"setwidth", L"120"});
    EXPECT_EQ(Rect(hMain).right - Rect(hMain).left, 200);
    // A height of 900 is above the maximum of 600, so it snaps to 600.
    Slot(hMain, 0, {L"setheight", L"900"});
    EXPECT_EQ(Rect(hMain).bottom - Rect(hMain).top, 600);

    // Opacity.
    Slot(hMain, 0, {L"setalpha", L"128"});
    // Setting opacity makes the form layered, and the answer reads back the same 128.
    EXPECT_NE(ExStyle(hMain) & WS_EX_LAYERED, 0);
    EXPECT_EQ(Alpha(hMain), 128);
    EXPECT_EQ(Slot(hMain, 0, {L"getalpha"}), L"128");
    // Values past the top of the byte range are clamped: 999 becomes 255.
    Slot(hMain, 0, {L"setalpha", L"999"});
    EXPECT_EQ(Alpha(hMain), 255);

    // Title, visibility and state.
    Slot(hMain, 0, {L"settitle", L"Slot title"});
    EXPECT_EQ(Slot(hMain, 0, {L"gettitle"}), L"Slot title");
    Slot(hSecond, 1, {L"setvisible", L"false"});
    EXPECT_FALSE(IsWindowVisible(hSecond));
    EXPECT_EQ(Slot(hSecond, 1, {L"getvisible"}), L"false");
    // "no" is not taken as false, so the form shows again. Only "false" hid it above.
    Slot(hSecond, 1, {L"setvisible", L"no"});
    EXPECT_TRUE(IsWindowVisible(hSecond));
    // The window state is answered as "nor", "max" or "min". Each change is read back after the
    // call that made it.
    EXPECT_EQ(Slot(hSecond, 1, {L"getwindowState"}), L"nor");
    Slot(hSecond, 1, {L"maximize"});
    EXPECT_EQ(Slot(hSecond, 1, {L"getwindowState"}), L"max");
    Slot(hSecond, 1, {L"restore"});
    EXPECT_EQ(Slot(hSecond, 1, {L"getwindowState"}), L"nor");
    Slot(hSecond, 1, {L"minimize"});
    EXPECT_EQ(Slot(hSecond, 1, {L"getwindowState"}), L"min");
    Slot(hSecond, 1, {L"restore"});
    EXPECT_EQ(Slot(hSecond, 1, {L"getwindowState"}), L"nor");
    EXPECT_EQ(Slot(hMain, 0, {L"getisCreated"}), L"false");

    // Styles and frame buttons.
    Slot(hMain, 0, {L"setstyle", L"tool"});
    // The "tool" style gives the tool-window extended style and drops the sizing frame.
    // "sizeablestandard" reverses both.
    EXPECT_NE(ExStyle(hMain) & WS_EX_TOOLWINDOW, 0);
    EXPECT_EQ(Style(hMain) & WS_THICKFRAME, 0);
    Slot(hMain, 0, {L"setstyle", L"sizeablestandard"});
    EXPECT_EQ(ExStyle(hMain) & WS_EX_TOOLWINDOW, 0);
    EXPECT_NE(Style(hMain) & WS_THICKFRAME, 0);
    Slot(hMain, 0, {L"setshowMaxBtn", L"false"});
    EXPECT_EQ(Style(hMain) & WS_MAXIMIZEBOX, 0);
    Slot(hMain, 0, {L"setshowMaxBtn", L"true"});
    EXPECT_NE(Style(hMain) & WS_MAXIMIZEBOX, 0);
    Slot(hMain, 0, {L"hideCaption", L"true"});
    EXPECT_EQ(Style(hMain) & WS_CAPTION, 0);
    Slot(hMain, 0, {L"hideCaption", L"false"});
    EXPECT_EQ(Style(hMain) & WS_CAPTION, WS_CAPTION);
    Slot(hMain, 0, {L"dndEnable"});
    EXPECT_NE(ExStyle(hMain) & WS_EX_ACCEPTFILES, 0);
    Slot(hMain, 0, {L"dndDisable"});
    EXPECT_EQ(ExStyle(hMain) & WS_EX_ACCEPTFILES, 0);

    // The status bar is a real common control.
    Slot(hMain, 0, {L"showStatusBar"});
    Slot(hMain, 0, {L"setStatusBarText", L"ready"});
    // The status bar is a real child of the form of class msctls_statusbar32. Its text length of 5
    // is the length of "ready".
    HWND hStatus = FindWindowExW(hMain, nullptr, L"msctls_statusbar32", nullptr);
    ASSERT_NE(hStatus, nullptr);
    EXPECT_EQ(LOWORD(SendMessageW(hStatus, SB_GETTEXTLENGTHW, 0, 0)), 5);

    // Requests to the player.
    Slot(hMain, 0, {L"goToFrame", L"3"});
    Slot(hMain, 0, {L"goToLabel", L"intro"});
    EXPECT_EQ(Slot(hMain, 0, {L"SetVariable", L"answer", L"42"}), L"true");
    EXPECT_EQ(Slot(hMain, 0, {L"GetVariable", L"answer"}), L"42");
    EXPECT_EQ(Slot(hMain, 0, {L"GetVariable", L"unset"}), L"");
    EXPECT_EQ(Slot(hMain, 0, {L"SetScaleMode", L"2"}), L"true");
    EXPECT_EQ(Slot(hMain, 0, {L"SetAlignMode", L"1"}), L"true");
    EXPECT_EQ(Slot(hMain, 0, {L"SetSWFDir", L"C:\\movies"}), L"true");
    Slot(hMain, 0, {L"setbgColor", L"#00FF00"});
    // The third argument is the separator. "a<&'|b" splits into two string arguments, and the XML
    // escapes give a&lt;&amp;&apos; in the invoke.
    EXPECT_EQ(Slot(hMain, 0, {L"callFunction", L"myFunction", L"a<&'|b", L"|"}), L"true");
    // On the Flash 8 form, the same call is not an invoke. It goes into the call variable as the
    // function name and arguments, joined by the bridge's separator, as checked below.
    EXPECT_EQ(Slot(hSecond, 1, {L"callFunction", L"old", L"x|y", L"|"}), L"true");
    const std::wstring strMain = m_driver->Log(hMain);
    // Each request must appear in the main form's log in the form the player receives it.
    // goToLabel, for example, becomes a TGotoLabel on the root path "/".
    for (const wchar_t* psz :
         {L"GotoFrame(3)", L"TGotoLabel(/|intro)", L"SetVariable(answer|42)", L"ScaleMode=2",
          L"AlignMode=1", L"Base=C:\\movies", L"BGColor=#00FF00",
          L"CallFunction(<invoke name=\"myFunction\" returntype=\"xml\"><arguments><string>a"
          L"&lt;&amp;&apos;</string><string>b</string></arguments></invoke>)"}) {
        EXPECT_TRUE(Contains(strMain, psz)) << Narrow(psz) << "\n" << Narrow(strMain);
    }
    EXPECT_EQ(m_driver->Ask(hSecond, standin::kCommandVariable, L"kiv.__callFunction"),
              L"old!}}v{}!x!}}v{}!y");

    // Dropped files reach the movie in drop order, joined by "|", then as the DragDrop event.
    Slot(hMain, 0, {L"dndEnable"});
    // Three paths handed over together, as a drop of three files would be. The movie must get them
    // in this order, joined by "|".
    Slot(hMain, 0, {L"dropFiles", L"C:\\a.txt", L"C:\\b.txt", L"C:\\c.txt"});
    const std::wstring strDropped = m_driver->Log(hMain);
    EXPECT_TRUE(Contains(strDropped, L"onDragDrop!}}v{}!C:\\a.txt|C:\\b.txt|C:\\c.txt</string>"))
        << Narrow(strDropped);
    EXPECT_TRUE(Contains(strDropped, L"kiv.__dispatchEvent!}}v{}!DragDrop!}}v{}!"))
        << Narrow(strDropped);

    // Closing a secondary form takes it out of the dispatcher; the window stays hidden.
    Slot(hSecond, 1, {L"close"});
    // After close, the window is hidden and getFormNames lists only the main form.
    EXPECT_FALSE(IsWindowVisible(hSecond));
    EXPECT_EQ(m_driver->Call(hMain, L"kiv.Application.getFormNames", 0),
              L"<string>[&quot;main&quot;]</string>");

    PostMessageW(hMain, WM_KEYDOWN, VK_ESCAPE, 0);
    ExpectEndsWith(0);
}

TEST_F(WinRunnerTest, AMaskShapesTheWindowOnTheScreen)
{
    HWND hMain = nullptr;
    HWND hSecond = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartTwoForms(hMain, hSecond, WithSlots(TwoForms())));
    const fs::path mask = m_dir / "mask.bmp";
    {
        const Bytes image = MaskImage(320, 240);
        // The mask image is written to a file, because showMask takes a path.
        std::ofstream(mask, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()),
                   static_cast<std::streamsize>(image.size()));
    }
    // The caption and border go first, so that client coordinates match the mask's pixel
    // coordinates as closely as possible.
    Slot(hMain, 0, {L"hideCaption", L"true"});
    Slot(hMain, 0, {L"setstyle", L"noborder"});
    Slot(hMain, 0, {L"showMask", mask.wstring()});
    // A placeholder region for GetWindowRgn to copy into. ERROR means the window has no region.
    HRGN hRegion = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(hMain, hRegion), ERROR);
    // The white right half belongs to the window, the black left half does not.
    EXPECT_TRUE(PtInRegion(hRegion, 240, 100));
    EXPECT_FALSE(PtInRegion(hRegion, 40, 100));
    DeleteObject(hRegion);

    SetForegroundWindow(hMain);
    POINT inside = {240, 100};
    POINT outside = {40, 100};
    ClientToScreen(hMain, &inside);
    ClientToScreen(hMain, &outside);
    const COLORREF stage = RGB(0xCC, 0x33, 0x11);
    EXPECT_TRUE(CWinDriver::WaitUntil(
        [&] {
            RedrawWindow(hMain, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            return ScreenPixel(inside.x, inside.y) == stage;
        },
        seconds(10)));
    // A pixel in the cut-away half shows whatever lies behind the form, so it must not be the
    // stage colour.
    EXPECT_NE(ScreenPixel(outside.x, outside.y), stage);

    Slot(hMain, 0, {L"hideMask"});
    HRGN hNone = CreateRectRgn(0, 0, 0, 0);
    // After hideMask, GetWindowRgn reports ERROR again, meaning no region is set.
    EXPECT_EQ(GetWindowRgn(hMain, hNone), ERROR);
    DeleteObject(hNone);
    PostMessageW(hMain, WM_KEYDOWN, VK_ESCAPE, 0);
    ExpectEndsWith(0);
}

TEST_F(WinRunnerTest, ALayeredFormFadesInAndOutOnItsOwnThread)
{
    package::PackageSource source = TwoForms();
    // A layered form (kind 1) with fade-in and fade-out, and a target opacity of 200.
    source.forms[0].kind = 1;
    source.forms[0].fadeIn = 1;
    source.forms[0].fadeOut = 1;
    source.forms[0].fadeDelay = 2;
    source.forms[0].alpha = 200;
    ASSERT_TRUE(BuildAndLaunch(source));
    HWND hMain = m_driver->WaitForForm(L"main window");
    ASSERT_NE(hMain, nullptr);
    std::vector<int> vSeen;
    ASSERT_TRUE(CWinDriver::WaitUntil(
        [&] {
            // Records the opacity at each poll until it reaches 200. The first value seen must be
            // lower, which shows the fade rose in steps rather than starting at full.
            vSeen.push_back(Alpha(hMain));
            return vSeen.back() == 200;
        },
        seconds(20)))
        << "last " << int(vSeen.back()) << " first " << int(vSeen.front()) << " of "
        << vSeen.size();
    // It came up from below, step by step.
    EXPECT_LT(vSeen.front(), 200);
    PostMessageW(hMain, WM_KEYDOWN, VK_ESCAPE, 0);
    // The fade-out runs before the window goes and the run ends.
    std::vector<int> vOut;
    // After Escape, opacity is sampled for as long as the window exists and shows, until the
    // process ends. The return value is not checked; ExpectEndsWith below does that.
    CWinDriver::WaitUntil(
        [&] {
            if (IsWindow(hMain) && IsWindowVisible(hMain)) {
                vOut.push_back(Alpha(hMain));
            }
            return m_driver->HasExited();
        },
        seconds(20));
    // At least one sample below 200 shows the fade-out ran before the window went away.
    ASSERT_FALSE(vOut.empty());
    EXPECT_LT(*std::min_element(vOut.begin(), vOut.end()), 200);
    ExpectEndsWith(0);
}

TEST_F(WinRunnerTest, ATransparentFormCarriesASeparatePlayerThatFollowsIt)
{
    package::PackageSource source = TwoForms();
    // A transparent form (kind 3) with opacity 180.
    source.forms[1].kind = 3;
    source.forms[1].alpha = 180;
    ASSERT_TRUE(BuildAndLaunch(WithSlots(source)));
    HWND hMain = m_driver->WaitForForm(L"main window");
    ASSERT_NE(hMain, nullptr);
    HWND hSecond = nullptr;
    ASSERT_TRUE(CWinDriver::WaitUntil(
        [&] {
            // The second form is found by being visible and holding a control, not by its title.
            // The last match in Forms() wins.
            for (HWND h : m_driver->Forms()) {
                if (h != hMain && IsWindowVisible(h) && CWinDriver::StandInOf(h) != nullptr) {
                    hSecond = h;
                }
            }
            return hSecond != nullptr;
        },
        seconds(10)));
    // The carrier is see-through; the player is a layered popup it owns.
    EXPECT_NE(ExStyle(hSecond) & WS_EX_LAYERED, 0);
    // The carrier window is fully see-through: alpha 0. The visible opacity belongs to a separate
    // player window.
    EXPECT_EQ(Alpha(hSecond), 0);
    HWND hPlayer = FindWindowExW(nullptr, nullptr, L"KIVPLAYERWINDOW", nullptr);
    // Walks every top-level KIVPLAYERWINDOW until it finds the one owned by the carrier. Any other
    // such window is skipped.
    while (hPlayer != nullptr && GetWindow(hPlayer, GW_OWNER) != hSecond) {
        hPlayer = FindWindowExW(nullptr, hPlayer, L"KIVPLAYERWINDOW", nullptr);
    }
    ASSERT_NE(hPlayer, nullptr);
    EXPECT_NE(ExStyle(hPlayer) & WS_EX_LAYERED, 0);
    // The form's opacity is the player's.
    EXPECT_EQ(Slot(hSecond, 1, {L"getalpha"}), L"180");
    EXPECT_EQ(Alpha(hPlayer), 180);
    // setalpha changes the player's opacity to 90 and leaves the carrier at 0.
    Slot(hSecond, 1, {L"setalpha", L"90"});
    EXPECT_EQ(Alpha(hPlayer), 90);
    EXPECT_EQ(Alpha(hSecond), 0);
    // Moving the carrier to 300,200 must bring the player along. It follows asynchronously, hence
    // the wait.
    MoveWindow(hSecond, 300, 200, 320, 240, TRUE);
    EXPECT_TRUE(CWinDriver::WaitUntil([&] { return Rect(hPlayer).left == 300; }, seconds(10)));
    EXPECT_EQ(Rect(hPlayer).top, 200);
    PostMessageW(hMain, WM_KEYDOWN, VK_ESCAPE, 0);
    ExpectEndsWith(0);
}

TEST_F(WinRunnerTest, MouseButtonsFollowTheFormsModes)
{
    package::PackageSource source = TwoForms();
    // Mouse modes per form: 2 drags the window, 1 ignores the button, and 0 passes it on to the
    // movie.
    source.forms[0].leftMouse = 2;  // drags the window
    source.forms[1].leftMouse = 1;  // ignored
    source.forms[1].rightMouse = 0; // the movie's
    HWND hMain = nullptr;
    HWND hSecond = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartTwoForms(hMain, hSecond, source));

    const RECT before = Rect(hMain);
    const HWND hMovie = CWinDriver::StandInOf(hMain);
    // A press at 10,10, a move to 60,40 and a release. The drag must move the window by the same
    // offset, +50 and +30.
    PostMessageW(hMovie, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    PostMessageW(hMovie, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60, 40));
    PostMessageW(hMovie, WM_LBUTTONUP, 0, MAKELPARAM(60, 40));
    EXPECT_TRUE(CWinDriver::WaitUntil(
        [&] { return Rect(hMain).left == before.left + 50 && Rect(hMain).top == before.top + 30; },
        seconds(10)));
    // A button used for dragging must not also reach the movie as a click.
    EXPECT_FALSE(Contains(m_driver->Log(hMain), L"click")) << "the drag button reached the movie";

    const HWND hSecondMovie = CWinDriver::StandInOf(hSecond);
    PostMessageW(hSecondMovie, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6));
    PostMessageW(hSecondMovie, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(7, 8));
    EXPECT_TRUE(CWinDriver::WaitUntil(
        [&] { return Contains(m_driver->Log(hSecond), L"click right 7,8"); }, seconds(10)));
    // The ignored left button leaves no click in the log, while the right button arrives with its
    // 7,8 position.
    EXPECT_FALSE(Contains(m_driver->Log(hSecond), L"click left"));
    PostMessageW(hMain, WM_KEYDOWN, VK_ESCAPE, 0);
    ExpectEndsWith(0);
}

TEST_F(WinRunnerTest, CreateFormMakesAWindowAtRunTime)
{
    HWND hMain = nullptr;
    HWND hSecond = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartTwoForms(hMain, hSecond));
    const fs::path movie = m_dir / "extra.swf";
    {
        const Bytes bytes = MakeMovie(9, 0x112233);
        std::ofstream(movie, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    // The arguments are the name, style, movie path, x, y, width and height. The answer is true
    // when the form was made.
    EXPECT_EQ(m_driver->Call(hMain, L"kiv.Application.createForm", 0,
                             {L"extra", L"tool", movie.wstring(), L"10", L"20", L"300", L"200"}),
              L"<string>true</string>");
    // Waits for the new form's window, which carries the title "form".
    HWND hExtra = m_driver->WaitForForm(L"form", seconds(10));
    ASSERT_NE(hExtra, nullptr);
    EXPECT_NE(ExStyle(hExtra) & WS_EX_TOOLWINDOW, 0);
    // The stage still reports the movie's own 320x240, not the 300x200 the window was given.
    EXPECT_EQ(m_driver->Ask(hExtra, standin::kCommandStage), L"320x240 #112233");
    // The name is taken now.
    EXPECT_EQ(m_driver->Call(hMain, L"kiv.Application.createForm", 0,
                             {L"extra", L"tool", movie.wstring(), L"10", L"20", L"300", L"200"}),
              L"<string>false</string>");
    PostMessageW(hMain, WM_KEYDOWN, VK_ESCAPE, 0);
    ExpectEndsWith(0);
}

} // namespace
} // namespace kiv::winrunner::test

// ---- Splash and start-up password.

namespace kiv::winrunner::test {
namespace {

constexpr wchar_t kSplashClass[] = L"KIVKEST3SPLASHWINDOW";
constexpr wchar_t kDialogClass[] = L"#32770";

// An uncompressed 24-bit Windows bitmap file image of one colour (0xRRGGBB).
Bytes SolidBitmap(int width, int height, std::uint32_t colour)
{
    // Every pixel has the same colour, so any screen pixel inside the splash can be compared with
    // it.
    return kiv::test::BitmapFile(width, height, [colour](int, int) { return colour; });
}

package::PackageSource WithSplash(Bytes image, int time = 1500)
{
    package::PackageSource source = TwoForms();
    // The splash window is 200x100 and shows for 1500 ms by default. Its image may be of another
    // size and is stretched to fit.
    source.splash = true;
    source.splashWidth = 200;
    source.splashHeight = 100;
    source.splashTime = time;
    source.splashImage = std::move(image);
    return source;
}

COLORREF PixelAt(int x, int y)
{
    HDC hdc = GetDC(nullptr);
    const COLORREF colour = GetPixel(hdc, x, y);
    ReleaseDC(nullptr, hdc);
    return colour;
}

TEST_F(WinRunnerTest, TheSplashShowsCentredBeforeTheMainFormAndGoes)
{
    // Half the window's size: it is stretched over the window.
    ASSERT_TRUE(BuildAndLaunch(WithSplash(SolidBitmap(100, 50, 0x3366CC))));
    const HWND hSplash = m_driver->WaitForWindow(kSplashClass);
    ASSERT_NE(hSplash, nullptr);
    RECT rc = {};
    GetWindowRect(hSplash, &rc);
    // Centred on the screen: the left edge is half the screen width minus half the 200-pixel
    // width, and the top is half the screen height minus 50.
    EXPECT_EQ(rc.left, GetSystemMetrics(SM_CXSCREEN) / 2 - 100);
    EXPECT_EQ(rc.top, GetSystemMetrics(SM_CYSCREEN) / 2 - 50);
    EXPECT_EQ(rc.right - rc.left, 200);
    EXPECT_EQ(rc.bottom - rc.top, 100);
    EXPECT_NE(GetWindowLongW(hSplash, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    // The main form is made once the splash has gone.
    EXPECT_TRUE(m_driver->Forms().empty());
    COLORREF seen = CLR_INVALID;
    EXPECT_TRUE(CWinDriver::WaitUntil(
        [&] {
            // Samples the splash centre until the image colour shows or the splash hides. The
            // EXPECT_EQ below then demands that the colour was actually seen.
            seen = PixelAt((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
            return seen == RGB(0x33, 0x66, 0xCC) || !IsWindowVisible(hSplash);
        },
        seconds(10)));
    EXPECT_EQ(seen, RGB(0x33, 0x66, 0xCC)) << std::hex << seen;

    const HWND hMain = m_driver->WaitForForm(L"main window");
    ASSERT_NE(hMain, nullptr);
    // Once the main form is up, no splash window exists, and the old handle no longer names a
    // window.
    EXPECT_FALSE(m_driver->HasWindow(kSplashClass));
    EXPECT_FALSE(IsWindow(hSplash));
    PostMessageW(hMain, WM_KEYDOWN, VK_ESCAPE, 0);
    ExpectEndsWith(0);
}

struct DamagedSplash
{
    const char* name;
    std::function<void(package::PackageSource&)> damage;
};

class WinRunnerDamagedSplash : public WinRunnerTest,
                               public ::testing::WithParamInterface<DamagedSplash>
{
};

TEST_P(WinRunnerDamagedSplash, IsPassedOverAndTheApplicationStarts)
{
    package::PackageSource source = WithSplash(SolidBitmap(100, 50, 0x3366CC), 60000);
    // The splash time of 60000 ms means a splash that did show would still be up when the main
    // form is awaited within its default 30 s. A main form with no splash window shows the damaged
    // image was passed over.
    GetParam().damage(source);
    ASSERT_TRUE(BuildAndLaunch(source));
    const HWND hMain = m_driver->WaitForForm(L"main window");
    ASSERT_NE(hMain, nullptr);
    EXPECT_FALSE(m_driver->HasWindow(kSplashClass));
    PostMessageW(hMain, WM_KEYDOWN, VK_ESCAPE, 0);
    ExpectEndsWith(0);
}

INSTANTIATE_TEST_SUITE_P(
    Images, WinRunnerDamagedSplash,
    ::testing::Values(
        DamagedSplash{"NotZlib",
                      [](package::PackageSource& s) {
                          // Bytes that are not a zlib stream. The inflate must fail rather than
                          // produce the stated 100 bytes.
                          s.storedSplash.deflated = {'n', 'o', 't', ' ', 'z', 'l', 'i', 'b'};
                          s.storedSplash.statedLength = 100;
                      }},
        DamagedSplash{"StatesMoreThanItInflatesTo",
                      [](package::PackageSource& s) {
                          // A real deflate of the image, resized first to compressBound and then
                          // to the actual output length.
                          uLongf length = compressBound(static_cast<uLong>(s.splashImage.size()));
                          s.storedSplash.deflated.resize(length);
                          compress(s.storedSplash.deflated.data(), &length, s.splashImage.data(),
                                   static_cast<uLong>(s.splashImage.size()));
                          s.storedSplash.deflated.resize(length);
                          // The stated length is 9 bytes more than the stream inflates to, so the
                          // mismatch has to be caught.
                          s.storedSplash.statedLength = static_cast<int>(s.splashImage.size()) + 9;
                      }},
        DamagedSplash{"HeaderSizeLargerThanTheImage",
                      [](package::PackageSource& s) {
                          // Overwrites two bytes in the bitmap's header while leaving the pixel
                          // data as it was.
                          s.splashImage[18] = 0xFF;
                          s.splashImage[19] = 0x7F;
                      }},
        DamagedSplash{"NotABitmap",
                      [](package::PackageSource& s) {
                          // Only four bytes, which do not begin a Windows bitmap.
                          s.splashImage = {0x89, 'P', 'N', 'G'};
                      }},
        DamagedSplash{"NoWindowSize", [](package::PackageSource& s) { s.splashWidth = 0; }}),
    [](const auto& c) { return std::string(c.param.name); });

package::PackageSource WithPassword()
{
    package::PackageSource source = TwoForms();
    source.password = true;
    // The password the package carries. The test below shows a typed answer that differs only in
    // case is refused.
    source.passwordText = "Open Sesame";
    return source;
}

// Types the text into the password dialog and presses the button.
void AnswerPassword(HWND hDialog, const wchar_t* pszText, int button)
{
    // Control 1000 is the dialog's edit field. The text goes in first, and then the button's click
    // is posted, as a user would do it.
    SetDlgItemTextW(hDialog, 1000, pszText);
    PostMessageW(hDialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(hDialog, button)));
}

std::wstring Title(HWND hWnd)
{
    wchar_t szTitle[256] = {};
    GetWindowTextW(hWnd, szTitle, 256);
    return szTitle;
}

TEST_F(WinRunnerTest, TheRightPasswordStartsTheApplication)
{
    ASSERT_TRUE(BuildAndLaunch(WithPassword()));
    const HWND hDialog = m_driver->WaitForWindow(kDialogClass);
    ASSERT_NE(hDialog, nullptr);
    // The dialog's title is the application title from the package.
    EXPECT_EQ(Title(hDialog), L"Win App");
    // Nothing else is up while it asks.
    EXPECT_TRUE(m_driver->Forms().empty());
    const HWND hEdit = GetDlgItem(hDialog, 1000);
    ASSERT_NE(hEdit, nullptr);
    // The edit field masks what is typed.
    EXPECT_NE(GetWindowLongW(hEdit, GWL_STYLE) & ES_PASSWORD, 0);
    AnswerPassword(hDialog, L"Open Sesame", IDOK);
    const HWND hMain = m_driver->WaitForForm(L"main window");
    ASSERT_NE(hMain, nullptr);
    PostMessageW(hMain, WM_KEYDOWN, VK_ESCAPE, 0);
    ExpectEndsWith(0);
}

TEST_F(WinRunnerTest, AWrongPasswordIsToldAndEndsWithMinusOne)
{
    ASSERT_TRUE(BuildAndLaunch(WithPassword()));
    const HWND hDialog = m_driver->WaitForWindow(kDialogClass);
    ASSERT_NE(hDialog, nullptr);
    // The same word in lower case: a wrong answer.
    AnswerPassword(hDialog, L"open sesame", IDOK);
    HWND hBox = nullptr;
    ASSERT_TRUE(CWinDriver::WaitUntil(
        [&] {
            // Polls one second at a time until a dialog carrying the error text appears. The first
            // dialog found may still be the password prompt.
            hBox = m_driver->WaitForWindow(kDialogClass, seconds(1));
            return hBox != nullptr &&
                   Contains(CWinDriver::ChildTexts(hBox), L"Password is incorrect!");
        },
        seconds(20)));
    EXPECT_EQ(Title(hBox), L"Win App");
    EXPECT_TRUE(m_driver->Forms().empty());
    PostMessageW(hBox, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    ExpectEndsWith(kStartupFailed);
}

TEST_F(WinRunnerTest, ACancelledPasswordEndsWithMinusOneAndNoMessage)
{
    ASSERT_TRUE(BuildAndLaunch(WithPassword()));
    const HWND hDialog = m_driver->WaitForWindow(kDialogClass);
    ASSERT_NE(hDialog, nullptr);
    // The right password but the Cancel button: start-up ends with -1, and no message box waits
    // for a click.
    AnswerPassword(hDialog, L"Open Sesame", IDCANCEL);
    ExpectEndsWith(kStartupFailed);
}

} // namespace
} // namespace kiv::winrunner::test

// ---- Menus, the context menu and the tray icon.

namespace kiv::winrunner::test {
namespace {

constexpr wchar_t kPopupMenuClass[] = L"#32768";

// Picks the entry `downs` steps down an open popup menu with the keyboard, as a user would.
bool PickFromPopup(CWinDriver& driver, int downs)
{
    const HWND hPopup = driver.WaitForWindow(kPopupMenuClass, seconds(10));
    if (hPopup == nullptr) {
        return false;
    }
    for (int i = 0; i < downs; ++i) {
        // Each step sends a key press with a repeat count of 1.
        PostMessageW(hPopup, WM_KEYDOWN, VK_DOWN, 1);
        // The matching release: bits 30 and 31 mark a key that was down and is now going up, again
        // with a repeat count of 1.
        PostMessageW(hPopup, WM_KEYUP, VK_DOWN, 0xC0000001);
    }
    // The menu takes Enter as the character it makes.
    PostMessageW(hPopup, WM_CHAR, L'\r', 1);
    // Picking closes the popup, so success means it was hidden within 10 s.
    return CWinDriver::WaitUntil([&] { return !IsWindowVisible(hPopup); }, seconds(10));
}

bool LogHas(CWinDriver& driver, HWND hForm, const std::wstring& strText)
{
    // Waits up to 10 s for the text to appear in the form's log, since events from a posted
    // message arrive later.
    return CWinDriver::WaitUntil([&] { return Contains(driver.Log(hForm), strText); }, seconds(10));
}

TEST_F(WinRunnerTest, AMainMenuClickRaisesItsEventAndActsByTheMenuType)
{
    HWND hMain = nullptr;
    HWND hSecond = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartTwoForms(hMain, hSecond, WithSlots(TwoForms())));
    RECT clientBefore = {};
    GetClientRect(hMain, &clientBefore);
    // Builds a File menu with a divider in the lead, an item, a divider, two items, and then
    // removes one.
    Slot(hMain, 0, {L"mainMenu_insertHeader", L"File"});
    Slot(hMain, 0, {L"mainMenu_insertDivider", L"File"});
    Slot(hMain, 0, {L"mainMenu_insertItem", L"File", L"Save as... (Ctrl+S)"});
    Slot(hMain, 0, {L"mainMenu_insertDivider", L"File"});
    Slot(hMain, 0, {L"mainMenu_insertItem", L"File", L"Open"});
    Slot(hMain, 0, {L"mainMenu_insertItem", L"File", L"Gone"});
    Slot(hMain, 0, {L"mainMenu_removeItem", L"File", L"Gone"});
    // Marks "Open" as checked, which describeMenu shows with a trailing "*".
    Slot(hMain, 0, {L"mainMenu_itemChecked", L"File", L"Open", L"true"});
    // Unknown headers change nothing.
    Slot(hMain, 0, {L"mainMenu_insertItem", L"Nope", L"Lost"});

    // The menu bar takes its height from the window, not from the movie.
    RECT client = {};
    GetClientRect(hMain, &client);
    // Adding the menu bar must leave the client height unchanged, so the window grows by the bar
    // instead.
    EXPECT_EQ(client.bottom, clientBefore.bottom);
    // Opening the menu rebuilds it from the records: no leading divider, no removed item.
    EXPECT_EQ(Slot(hMain, 0, {L"describeMenu"}), L"File[2 Save as... (Ctrl+S)|-|4 Open*]");

    // Command ids come from describeMenu: 2 is "Save as... (Ctrl+S)" and 4 is "Open". Posting
    // WM_COMMAND 2 acts like clicking that item.
    PostMessageW(hMain, WM_COMMAND, 2, 0);
    EXPECT_TRUE(LogHas(*m_driver, hMain, L"MenuClick_Save_as____Ctrl+S"));
    EXPECT_TRUE(LogHas(*m_driver, hMain, L"onMenuClick_Save_as____Ctrl+S!}}v{}!true"));

    // With the "variable" type, a click sets menu_<item> to true and raises no onMenuClick. With
    // "frame", it goes to the label named like the item.
    Slot(hMain, 0, {L"mainMenu_setmenuType", L"variable"});
    PostMessageW(hMain, WM_COMMAND, 4, 0);
    EXPECT_TRUE(LogHas(*m_driver, hMain, L"SetVariable(menu_Open|true)"));
    EXPECT_FALSE(Contains(m_driver->Log(hMain), L"onMenuClick_Open"));
    Slot(hMain, 0, {L"mainMenu_setmenuType", L"frame"});
    PostMessageW(hMain, WM_COMMAND, 4, 0);
    EXPECT_TRUE(LogHas(*m_driver, hMain, L"TGotoLabel(/|Open)"));

    // The last header gone, the window gives the bar's height back.
    RECT withBar = {};
    GetWindowRect(hMain, &withBar);
    Slot(hMain, 0, {L"mainMenu_removeHeader", L"File"});
    RECT without = {};
    GetWindowRect(hMain, &without);
    // Removing the last header takes the bar away, and the window shrinks by exactly the system
    // menu-bar height.
    EXPECT_EQ((withBar.bottom - withBar.top) - (without.bottom - without.top),
              GetSystemMetrics(SM_CYMENU));
    PostMessageW(hMain, WM_KEYDOWN, VK_ESCAPE, 0);
    ExpectEndsWith(0);
}

TEST_F(WinRunnerTest, ARightClickOverAnyFormPicksFromTheContextMenu)
{
    package::PackageSource source = TwoForms();
    // The second form passes its right button to the movie, so a right click there is both logged
    // and opens the menu.
    source.forms[1].rightMouse = 0;
    HWND hMain = nullptr;
    HWND hSecond = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartTwoForms(hMain, hSecond, WithSlots(source)));
    Slot(hMain, 0, {L"ctxMenu_insertDivider"});
    Slot(hMain, 0, {L"ctxMenu_insertItem", L"Copy"});
    Slot(hMain, 0, {L"ctxMenu_insertDivider"});
    Slot(hMain, 0, {L"ctxMenu_insertItem", L"Hidden"});
    Slot(hMain, 0, {L"ctxMenu_itemVisible", L"Hidden", L"false"});
    // The item is added through the second form. The test expects it in the same menu that holds
    // the items added through the main form.
    Slot(hSecond, 1, {L"ctxMenu_insertItem", L"Paste {all}"});

    // Down twice: past the divider and the hidden item, the second item shown.
    const HWND hMovie = CWinDriver::StandInOf(hSecond);
    PostMessageW(hMovie, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 20));
    PostMessageW(hMovie, WM_RBUTTONUP, 0, MAKELPARAM(20, 20));
    // The right press and release over the second form's control open the menu, and the pick is
    // made from it.
    ASSERT_TRUE(PickFromPopup(*m_driver, 2));
    // The click goes to the main form's movie, and the button on to the second form's movie.
    EXPECT_TRUE(LogHas(*m_driver, hMain, L"onContextMenuClick_Paste__all_!}}v{}!true"))
        << Narrow(m_driver->Log(hMain));
    EXPECT_TRUE(LogHas(*m_driver, hMain, L"ContextMenuClick_Paste__all_"));
    EXPECT_FALSE(Contains(m_driver->Log(hMain), L"ContextMenuClick_Copy"));
    EXPECT_TRUE(LogHas(*m_driver, hSecond, L"click right"));

    Slot(hMain, 0, {L"ctxMenu_setmenuType", L"variable"});
    PostMessageW(hMovie, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 20));
    PostMessageW(hMovie, WM_RBUTTONUP, 0, MAKELPARAM(20, 20));
    // With the menu type set to "variable", one step down reaches "Copy", past the leading
    // divider.
    ASSERT_TRUE(PickFromPopup(*m_driver, 1));
    EXPECT_TRUE(LogHas(*m_driver, hMain, L"SetVariable(menu_Copy|true)"));

    // The application's own type is kept apart for the movie to read back.
    Slot(hMain, 0, {L"SetAppCtxMenuType", L"frame"});
    // SetAppCtxMenuType is kept apart from the menu's own type. It only reads back here.
    EXPECT_EQ(Slot(hMain, 0, {L"GetAppCtxMenuType"}), L"frame");

    // Switched off: no menu opens.
    Slot(hMain, 0, {L"ctxMenu_disable"});
    PostMessageW(hMovie, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 20));
    PostMessageW(hMovie, WM_RBUTTONUP, 0, MAKELPARAM(20, 20));
    EXPECT_TRUE(LogHas(*m_driver, hSecond, L"click right"));
    // Waits 300 ms so that a menu opened by mistake would have time to appear before the check.
    CWinDriver::Pump(300);
    EXPECT_FALSE(m_driver->HasWindow(kPopupMenuClass));
    PostMessageW(hMain, WM_KEYDOWN, VK_ESCAPE, 0);
    ExpectEndsWith(0);
}

Bytes ProgramIcon()
{
    // KIV_TEST_ICON is a build-time path to an icon file. An unreadable file gives empty bytes,
    // and the caller asserts against that.
    std::ifstream in(WindowsPath(KIV_TEST_ICON), std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::wstring> TrayRequests(const std::wstring& strVerb)
{
    std::vector<std::wstring> v;
    for (const std::wstring& str : CFakeTray::Requests()) {
        // Keeps only requests starting with the verb and a space, so "add" never matches a longer
        // verb.
        if (str.rfind(strVerb + L" ", 0) == 0) {
            v.push_back(str);
        }
    }
    return v;
}

TEST_F(WinRunnerTest, TheTrayIconComesWithThePackageAndItsMenuAndBalloonReachTheMovie)
{
    // The fake tray must be up before launch, so that the program's icon requests reach it.
    CFakeTray tray;
    ASSERT_TRUE(tray.IsUp());
    package::PackageSource source = WithSlots(TwoForms());
    source.trayIcon = true;
    source.trayIconImage = ProgramIcon();
    ASSERT_FALSE(source.trayIconImage.empty());
    HWND hMain = nullptr;
    HWND hSecond = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartTwoForms(hMain, hSecond, source));
    // The tray records the window handle as a number, and HandleToLong gives the same number for
    // the main form.
    const std::wstring strWindow = L"window=" + std::to_wstring(HandleToLong(hMain));
    ASSERT_TRUE(CWinDriver::WaitUntil([] { return !TrayRequests(L"add").empty(); }, seconds(10)));
    const std::wstring strAdd = TrayRequests(L"add").front();
    // The add must name icon id 1, the main form, and the message number the window will be sent
    // later (1025). The flag value is compared as recorded.
    EXPECT_TRUE(Contains(strAdd, L"id=1 " + strWindow + L" message=1025 flags=3"))
        << Narrow(strAdd);
    // The icon file was only a step on the way.
    EXPECT_TRUE(TempFolderEmpty() || !fs::exists(m_dir / "temp" / "kivi.i"));

    Slot(hMain, 0, {L"trayIcon_setHint", L"Kiv is here"});
    // The arguments are the title, text, icon kind, time in ms, and the movie function to call
    // when the balloon is clicked.
    Slot(hMain, 0,
         {L"trayIcon_showBalloon", L"Note", L"Something happened", L"warning", L"5000",
          L"onBalloon"});
    const std::vector<std::wstring> vModify = TrayRequests(L"modify");
    // The hint and the balloon each cause exactly one modify. The hint carries the tip, and the
    // balloon carries its text, title and info flags.
    ASSERT_EQ(vModify.size(), 2U);
    EXPECT_TRUE(Contains(vModify[0], L"flags=7 tip=Kiv is here")) << Narrow(vModify[0]);
    EXPECT_TRUE(Contains(vModify[1], L"flags=16 ")) << Narrow(vModify[1]);
    EXPECT_TRUE(Contains(vModify[1], L"info=Something happened title=Note infoflags=2"))
        << Narrow(vModify[1]);

    // The shell reports a click on the balloon, then a right click on the icon.
    PostMessageW(hMain, 1025, 1, NIN_BALLOONUSERCLICK);
    // Posting that message number with icon id 1 and a balloon-click notice, as the shell would.
    // The movie function named in showBalloon is invoked.
    EXPECT_TRUE(LogHas(*m_driver, hMain, L"<invoke name=\"onBalloon\""));
    Slot(hMain, 0, {L"trayMenu_insertItem", L"Show (main)"});
    Slot(hMain, 0, {L"trayMenu_insertDivider"});
    Slot(hMain, 0, {L"trayMenu_insertItem", L"Quit now"});
    // A right-button release on the icon opens the tray menu. Two steps down pass the divider and
    // reach "Quit now".
    PostMessageW(hMain, 1025, 1, WM_RBUTTONUP);
    ASSERT_TRUE(PickFromPopup(*m_driver, 2));
    EXPECT_TRUE(LogHas(*m_driver, hMain, L"onTrayMenuClick_Quit_now!}}v{}!true"))
        << Narrow(m_driver->Log(hMain));
    EXPECT_TRUE(LogHas(*m_driver, hMain, L"TrayMenuClick_Quit_now"));

    // Minimised to the tray the window hides; a double click on the icon brings it back.
    m_driver->Call(hMain, L"kiv.Application.minimizeToTray", 0, {L"true"});
    m_driver->Call(hMain, L"kiv.Application.minimize", 0);
    EXPECT_FALSE(IsWindowVisible(hMain));
    // Minimising with minimizeToTray on hides the window and sends one more modify, making three
    // in all.
    EXPECT_EQ(TrayRequests(L"modify").size(), 3U);
    // A double click on the icon brings the hidden window back.
    PostMessageW(hMain, 1025, 1, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(
        CWinDriver::WaitUntil([&] { return IsWindowVisible(hMain) != FALSE; }, seconds(10)));

    PostMessageW(hMain, WM_KEYDOWN, VK_ESCAPE, 0);
    ExpectEndsWith(0);
    // Shutdown takes the icon away.
    CWinDriver::Pump(100);
    // The delete request names the same window the add did.
    ASSERT_FALSE(TrayRequests(L"delete").empty());
    EXPECT_TRUE(Contains(TrayRequests(L"delete").front(), strWindow));
}

TEST_F(WinRunnerTest, ADamagedTrayImageFallsBackToTheProgramIcon)
{
    CFakeTray tray;
    package::PackageSource source = TwoForms();
    source.trayIcon = true;
    // A stored tray image that does not inflate. The icon must still be added with id 1, using the
    // program's own icon instead.
    source.storedTrayIcon.deflated = {'b', 'r', 'o', 'k', 'e', 'n'};
    source.storedTrayIcon.statedLength = 766;
    HWND hMain = nullptr;
    HWND hSecond = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartTwoForms(hMain, hSecond, source));
    ASSERT_TRUE(CWinDriver::WaitUntil([] { return !TrayRequests(L"add").empty(); }, seconds(10)));
    EXPECT_TRUE(Contains(TrayRequests(L"add").front(), L"id=1 "));
    PostMessageW(hMain, WM_KEYDOWN, VK_ESCAPE, 0);
    ExpectEndsWith(0);
}

} // namespace
} // namespace kiv::winrunner::test

// ---- Kiosk.

namespace kiv::winrunner::test {
namespace {

// The stand-in kit's record: one "call | folder" per line.
std::vector<std::pair<std::string, std::string>> KioskCalls(const fs::path& log)
{
    std::vector<std::pair<std::string, std::string>> v;
    std::ifstream in(log);
    std::string strLine;
    while (std::getline(in, strLine)) {
        // Drops the carriage return of a line ending that reads back with '\r' kept.
        if (!strLine.empty() && strLine.back() == '\r') {
            strLine.pop_back();
        }
        const std::size_t bar = strLine.find(" | ");
        // A line without " | " gives the whole line as the call and an empty folder.
        v.emplace_back(strLine.substr(0, bar),
                       bar == std::string::npos ? std::string() : strLine.substr(bar + 3));
    }
    return v;
}

package::PackageSource KioskPackage()
{
    package::PackageSource source = TwoForms();
    // Project type 2 makes the package a kiosk. Its main form covers the screen, and the kit is
    // loaded.
    source.projectType = 2;
    return source;
}

TEST_F(WinRunnerTest, KioskCommandsReachTheKitInTheirOrder)
{
    const fs::path log = m_dir / "kiosk.log";
    ASSERT_TRUE(Build(KioskPackage()));
    // KIV_STANDIN_KIOSK_LOG names the file where the kit records each call with the current
    // folder.
    ASSERT_TRUE(Launch(App(), {{L"KIV_STANDIN_KIOSK_LOG", log.wstring()}}));
    const HWND hMain = m_driver->WaitForForm(L"main window");
    ASSERT_NE(hMain, nullptr);
    // The kiosk's main form covers the screen.
    RECT rc = {};
    GetWindowRect(hMain, &rc);
    EXPECT_EQ(rc.right - rc.left, GetSystemMetrics(SM_CXSCREEN));
    // Each command the movie can send, in the order sent. disableCtrlAltDel is sent once before
    // installLoginScreen and once after, to show both outcomes.
    const char* const commands[] = {"disableAltEsc",         "disableAltF4",
                                    "disableAltTab",         "disableAppKey",
                                    "disableCtrlAltDel",     "disableCtrlEsc",
                                    "disableRMouseButton",   "disableWinKey",
                                    "disableWindowsDesktop", "disableWindowsStartButton",
                                    "disableWindowsTaskbar", "enableAltEsc",
                                    "enableAltF4",           "enableAltTab",
                                    "enableAppKey",          "enableCtrlEsc",
                                    "enableRMouseButton",    "enableWinKey",
                                    "enableWindowsDesktop",  "enableWindowsStartButton",
                                    "enableWindowsTaskbar",  "installLoginScreen",
                                    "disableCtrlAltDel",     "enableCtrlAltDel",
                                    "uninstallLoginScreen"};
    for (const char* psz : commands) {
        EXPECT_EQ(
            m_driver->Call(
                hMain, L"kiv.Application.Kiosk." + std::wstring(psz, psz + std::strlen(psz)), 0),
            L"<string></string>")
            << psz;
    }
    const auto calls = KioskCalls(log);
    ASSERT_FALSE(calls.empty());
    // Written to the run's folder under the kit's own name, and loaded from there.
    const std::string strAttach = calls.front().first;
    // The first record is the kit being attached. Its path lies in the run's temp folder and ends
    // in the 13 characters of the kit's file name with its backslash.
    EXPECT_EQ(strAttach.rfind("attach ", 0), 0U) << strAttach;
    EXPECT_NE(strAttach.find(Narrow((m_dir / "temp").wstring())), std::string::npos) << strAttach;
    EXPECT_EQ(strAttach.substr(strAttach.size() - 13), "\\dwlGina2.dll") << strAttach;
    std::vector<std::string> vSeen;
    for (std::size_t i = 1; i < calls.size(); ++i) {
        vSeen.push_back(calls[i].first);
    }
    // One call per command in order, with the last number 1 for a disable and 0 for the matching
    // enable. Each Ctrl+Alt+Del and login-screen command is preceded by wlIsGinaInstalled.
    const std::vector<std::string> vExpected = {
        "wlDisableKey window 27 1 1", "wlDisableKey 0 115 1 1", "wlDisableKey 0 9 1 1",
        "wlDisableKey 0 93 0 1",
        // No login screen yet: Ctrl+Alt+Del is left alone.
        "wlIsGinaInstalled", "wlDisableKey 0 27 2 1", "wlDisableKey 0 2 0 1",
        "wlDisableKey 0 0 8 1", "wlDisableItem 2 1", "wlDisableItem 3 1", "wlDisableItem 5 1",
        "wlDisableKey 0 27 1 0", "wlDisableKey 0 115 1 0", "wlDisableKey 0 9 1 0",
        "wlDisableKey 0 93 0 0", "wlDisableKey 0 27 2 0", "wlDisableKey 0 2 0 0",
        "wlDisableKey 0 0 8 0", "wlDisableItem 2 0", "wlDisableItem 3 0", "wlDisableItem 5 0",
        "wlIsGinaInstalled", "wlInstallGina 25", "wlIsGinaInstalled", "wlDisableKey 0 46 3 1",
        "wlIsGinaInstalled", "wlDisableKey 0 46 3 0", "wlIsGinaInstalled", "wlUninstallGina 26"};
    EXPECT_EQ(vSeen, vExpected);
    // The login screen is installed from the kit's folder; the program's folder comes back.
    for (std::size_t i = 1; i < calls.size(); ++i) {
        // The install runs with the current folder set to the kit's folder. The next record shows
        // the program's folder is current again.
        if (calls[i].first == "wlInstallGina 25") {
            EXPECT_NE(calls[i].second.find(Narrow((m_dir / "temp").wstring())), std::string::npos)
                << calls[i].second;
            ASSERT_LT(i + 1, calls.size());
            EXPECT_EQ(fs::path(calls[i + 1].second), fs::path(Narrow(m_dir.wstring())));
        }
    }
    PostMessageW(hMain, WM_KEYDOWN, VK_ESCAPE, 0);
    ExpectEndsWith(0);
}

TEST_F(WinRunnerTest, AnApplicationPackageNeverLoadsTheKioskKit)
{
    const fs::path log = m_dir / "kiosk.log";
    ASSERT_TRUE(Build(TwoForms()));
    ASSERT_TRUE(Launch(App(), {{L"KIV_STANDIN_KIOSK_LOG", log.wstring()}}));
    const HWND hMain = m_driver->WaitForForm(L"main window");
    ASSERT_NE(hMain, nullptr);
    PostMessageW(hMain, WM_KEYDOWN, VK_ESCAPE, 0);
    ExpectEndsWith(0);
    // An application package never creates the kit's log file.
    EXPECT_FALSE(fs::exists(log));
}

TEST_F(WinRunnerTest, AKioskKitThatIsNoLibraryFailsStartUp)
{
    const Bytes junk = {'M', 'Z', 'n', 'o', 't', ' ', 'a', ' ', 'k', 'i', 't'};
    // Resource 140 is replaced with bytes that are not a library, and start-up must fail with -1.
    ASSERT_TRUE(Build(KioskPackage(), WithControlBytes(m_dir, junk, 140)));
    ASSERT_TRUE(Launch(App()));
    ExpectEndsWith(kStartupFailed);
}

// A library without the kit's entry points.
TEST_F(WinRunnerTest, AKioskKitWithoutItsEntryPointsFailsStartUp)
{
    const Bytes library = SystemLibraryBytes();
    ASSERT_FALSE(library.empty());
    ASSERT_TRUE(Build(KioskPackage(), WithControlBytes(m_dir, library, 140)));
    ASSERT_TRUE(Launch(App()));
    ExpectEndsWith(kStartupFailed);
}

} // namespace
} // namespace kiv::winrunner::test

// ---- Screensaver.

namespace kiv::winrunner::test {
namespace {

package::PackageSource ScreensaverPackage()
{
    package::PackageSource source = TwoForms();
    source.projectType = 1;
    // A screensaver package has one form. That form carries a second, blue-staged movie for the
    // preview.
    source.forms.resize(1);
    source.forms[0].preview = MakeMovie(9, 0x0000FF);
    return source;
}

// Moves the real cursor, then lets the movie's control see a mouse move.
void MoveMouse(HWND hMovie, int x, int y)
{
    // The real cursor is moved too, because the posted move carries a fixed 5,5. The program's
    // decision is judged by where the cursor actually is.
    SetCursorPos(x, y);
    PostMessageW(hMovie, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    // 200 ms lets the program handle the move before the next step.
    CWinDriver::Pump(200);
}

TEST_F(WinRunnerTest, AScreensaverRunCoversTheScreenAndAMouseMoveEndsIt)
{
    ASSERT_TRUE(Build(ScreensaverPackage()));
    // The window appearing under the cursor may bring a move of its own before ours; it must
    // see the cursor where the first move below puts it, not where an earlier test left it.
    SetCursorPos(100, 100);
    // "/s" runs the screensaver at full size.
    ASSERT_TRUE(Launch(App(), {}, L"/s"));
    const HWND hMain = m_driver->WaitForForm(L"main window");
    ASSERT_NE(hMain, nullptr);
    RECT rc = {};
    GetWindowRect(hMain, &rc);
    // Covers the whole screen and stays on top of other windows.
    EXPECT_EQ(rc.right - rc.left, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(rc.bottom - rc.top, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_NE(GetWindowLongW(hMain, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    // The full-size run shows the form's own movie.
    EXPECT_EQ(m_driver->Ask(hMain, standin::kCommandStage), L"320x240 #CC3311");
    const HWND hMovie = CWinDriver::StandInOf(hMain);
    // A key does not end it unless the movie says so.
    PostMessageW(hMovie, WM_KEYDOWN, 'A', 1);
    // Later moves are measured from the cursor's first seen position, 100,100.
    MoveMouse(hMovie, 100, 100); // the first position seen
    MoveMouse(hMovie, 140, 100); // only across
    MoveMouse(hMovie, 140, 100);
    // Two moves to 140,100 and a key press did not end the run. The move to 180,150 then must.
    EXPECT_FALSE(m_driver->HasExited());
    MoveMouse(hMovie, 180, 150);
    ExpectEndsWith(0);
}

TEST_F(WinRunnerTest, AScreensaverMovieCanLetAKeyEndItInsteadOfTheMouse)
{
    ASSERT_TRUE(Build(ScreensaverPackage()));
    // The switch in upper case, "/S", also starts a full-size run.
    ASSERT_TRUE(Launch(App(), {}, L"/S"));
    const HWND hMain = m_driver->WaitForForm(L"main window");
    ASSERT_NE(hMain, nullptr);
    // With mouseMoveExits off and keyPressExits on, the moves to 100,100 and 200,220 leave the run
    // going, and one key ends it.
    m_driver->Call(hMain, L"kiv.Application.Screensaver.mouseMoveExits", 0, {L"false"});
    m_driver->Call(hMain, L"kiv.Application.Screensaver.keyPressExits", 0, {L"true"});
    const HWND hMovie = CWinDriver::StandInOf(hMain);
    MoveMouse(hMovie, 100, 100);
    MoveMouse(hMovie, 200, 220);
    EXPECT_FALSE(m_driver->HasExited());
    PostMessageW(hMovie, WM_KEYDOWN, 'A', 1);
    ExpectEndsWith(0);
}

// The window a screensaver preview is shown in, as the display settings would offer it.
class CPreviewParent
{
public:
    CPreviewParent()
    {
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &CPreviewParent::WindowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"KIVTESTPREVIEWPARENT";
        RegisterClassExW(&wc);
        // The count is reset for each new parent, so a notice left from an earlier test does not
        // count.
        s_notifications = 0;
        // A visible 240x200 window at 700,600. The preview form becomes its child and must fill
        // its client area.
        m_hWnd = CreateWindowExW(0, L"KIVTESTPREVIEWPARENT", L"preview",
                                 WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 700, 600, 240,
                                 200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    ~CPreviewParent()
    {
        if (IsWindow(m_hWnd)) {
            DestroyWindow(m_hWnd);
        }
    }
    CPreviewParent(const CPreviewParent&) = delete;
    CPreviewParent& operator=(const CPreviewParent&) = delete;

    HWND Window() const { return m_hWnd; }
    // Destroying the window is what the preview must notice in order to end.
    void Destroy() { DestroyWindow(m_hWnd); }
    // WM_MOUSEMOVE with both parameters 0: the screensaver's notice that it should end.
    static int Notifications() { return s_notifications; }

private:
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // Only a move with both wParam and lParam 0 counts, which sets it apart from ordinary
        // mouse moves.
        if (message == WM_MOUSEMOVE && wParam == 0 && lParam == 0) {
            ++s_notifications;
        }
        return DefWindowProcW(hWnd, message, wParam, lParam);
    }
    HWND m_hWnd = nullptr;
    static int s_notifications;
};

int CPreviewParent::s_notifications = 0;

TEST_F(WinRunnerTest, APreviewPlaysThePreviewMovieInsideTheGivenWindow)
{
    CPreviewParent parent;
    ASSERT_NE(parent.Window(), nullptr);
    ASSERT_TRUE(Build(ScreensaverPackage()));
    // The handle goes to "/p" as its decimal number.
    ASSERT_TRUE(
        Launch(App(), {}, L"/p " + std::to_wstring(reinterpret_cast<UINT_PTR>(parent.Window()))));
    HWND hForm = nullptr;
    ASSERT_TRUE(CWinDriver::WaitUntil(
        [&] {
            // The form must appear as a child of the given window. The wait also stops if the
            // program ended, so a failed start does not cost the full 30 s.
            hForm = FindWindowExW(parent.Window(), nullptr, L"KIVKEST3WINDOW", nullptr);
            return (hForm != nullptr && CWinDriver::StandInOf(hForm) != nullptr) ||
                   m_driver->HasExited();
        },
        seconds(30)));
    ASSERT_NE(hForm, nullptr);
    // A child window whose client area matches the parent's exactly.
    EXPECT_NE(GetWindowLongW(hForm, GWL_STYLE) & WS_CHILD, 0);
    RECT parentClient = {};
    RECT formClient = {};
    GetClientRect(parent.Window(), &parentClient);
    GetClientRect(hForm, &formClient);
    EXPECT_EQ(formClient.right, parentClient.right);
    EXPECT_EQ(formClient.bottom, parentClient.bottom);
    // The preview movie, handed over in memory: no loader, no file.
    EXPECT_EQ(m_driver->Ask(hForm, standin::kCommandStage), L"320x240 #0000FF");
    // The preview movie is handed over in memory, with the same kivmem: address the main movie
    // uses.
    const std::wstring strLog = m_driver->Log(hForm);
    EXPECT_TRUE(Contains(strLog, L"Movie=kivmem://movie.swf")) << Narrow(strLog);

    // Input tells the window it is shown in; that window decides.
    const HWND hMovie = CWinDriver::StandInOf(hForm);
    // Mouse moves in the preview tell the parent window. The preview itself keeps running.
    MoveMouse(hMovie, 100, 100);
    MoveMouse(hMovie, 150, 160);
    EXPECT_TRUE(
        CWinDriver::WaitUntil([] { return CPreviewParent::Notifications() > 0; }, seconds(10)));
    EXPECT_FALSE(m_driver->HasExited());
    // The preview ends with its window.
    parent.Destroy();
    // Destroying the parent ends the program with code 0 and an empty temp folder.
    ExpectEndsWith(0);
}

struct BadSwitch
{
    const char* name;
    // What follows the program's path on its command line.
    std::wstring strArguments;
    std::wstring strSaid;
    // Exit code once the box is closed: -1 for a preview switch that cannot be used, 0 for the
    // configure switch.
    DWORD exitCode;
};

class WinRunnerScreensaverSwitch : public WinRunnerTest,
                                   public ::testing::WithParamInterface<BadSwitch>
{
};

TEST_P(WinRunnerScreensaverSwitch, IsAnsweredWithAMessageAndNoWindow)
{
    ASSERT_TRUE(Build(ScreensaverPackage()));
    ASSERT_TRUE(Launch(App(), {}, GetParam().strArguments));
    // Every case shows a message box titled with the application title and opens no form.
    const HWND hBox = m_driver->WaitForWindow(L"#32770");
    ASSERT_NE(hBox, nullptr);
    wchar_t szTitle[64] = {};
    GetWindowTextW(hBox, szTitle, 64);
    EXPECT_STREQ(szTitle, L"Win App");
    const std::wstring strTexts = CWinDriver::ChildTexts(hBox);
    EXPECT_TRUE(Contains(strTexts, GetParam().strSaid)) << Narrow(strTexts);
    EXPECT_TRUE(m_driver->Forms().empty());
    PostMessageW(hBox, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    // Posting OK to the box is what lets the run end with the case's code.
    ExpectEndsWith(GetParam().exitCode);
}

// The preview switch without a handle, with a word, and with a number that is no window, then the
// configure switch. Each box must name the reason.
INSTANTIATE_TEST_SUITE_P(
    Switches, WinRunnerScreensaverSwitch,
    ::testing::Values(BadSwitch{"PreviewWithoutWindow", L"/p", L"needs the preview window",
                                kStartupFailed},
                      BadSwitch{"PreviewOfAWord", L"/p window", L"\"window\"", kStartupFailed},
                      BadSwitch{"PreviewOfNoWindow", L"/p 48879", L"48879, which is not a window",
                                kStartupFailed},
                      BadSwitch{"Configure", L"/c", L"no settings", 0}),
    [](const auto& c) { return std::string(c.param.name); });

} // namespace
} // namespace kiv::winrunner::test
