// End-to-end runs of the headless runner: a package made by the writer, the runner started on it
// as a child process, and the line protocol checked from outside.
#include "RunnerProcess.h"

#include "BuildVersion.h"
#include "package/PackageSource.h"
#include "package/PackageWriter.h"
#include "swfwriter/SwfMovie.h"
#include "system/Platform.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <regex>
#include <thread>

namespace kiv::headless::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// -1 from the runner reads as 255 through a POSIX exit status.
constexpr int kStartupFailure = kWindowsFlavour ? -1 : 255;
constexpr int kUsageError = 2;
constexpr int kLineFailed = 3;

Bytes MakeMovie(int version)
{
    swf::MovieSettings settings;
    settings.version = version;
    settings.rectangle = true;
    Bytes out;
    std::string error;
    EXPECT_TRUE(swf::BuildMovie(settings, out, error)) << error;
    return out;
}

package::FormSource Form(const std::string& name, int version)
{
    package::FormSource form;
    form.name = name;
    form.swf = MakeMovie(version);
    return form;
}

Bytes ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Contains(const Bytes& haystack, const std::string& needle)
{
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) !=
           haystack.end();
}

bool Contains(const std::vector<std::string>& vLines, const std::string& strLine)
{
    return std::find(vLines.begin(), vLines.end(), strLine) != vLines.end();
}

// The value of key=value in a state line (bare values only).
std::string StateValue(const std::string& strState, const std::string& strKey)
{
    const std::string strFind = " " + strKey + "=";
    const std::size_t at = strState.find(strFind);
    if (at == std::string::npos) {
        return "(missing)";
    }
    const std::size_t from = at + strFind.size();
    return strState.substr(from, strState.find(' ', from) - from);
}

package::PackageSource ThreeForms()
{
    package::PackageSource source;
    source.title = "Headless";
    source.forms = {Form("main", 9), Form("second", 8), Form("third", 6)};
    for (package::FormSource& form : source.forms) {
        form.windowTitle = form.name + "_window";
    }
    source.globalVars = {{"greeting", "hello, \"world\"", 1}, {"plain", "as is", 0}};
    source.secureVars = {{"token", "s3cr3t", 1}};
    package::BinarySource readme;
    readme.data = {'r', 'e', 'a', 'd', ' ', 'm', 'e'};
    source.files = {{"readme.txt", readme}};
    return source;
}

class HeadlessRunnerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static std::atomic<int> counter{0};
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The clock keeps two test processes running side by side apart.
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        m_dir =
            fs::temp_directory_path() / ("kiv_headless_" + std::string(info->name()) + "_" +
                                         std::to_string(++counter) + "_" + std::to_string(stamp));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "temp");
        fs::create_directories(m_dir / "Resources");
    }
    void TearDown() override
    {
        m_runner.reset();
        std::error_code error;
        fs::remove_all(m_dir, error);
    }

    // Packages the source the way this flavour's runtime finds it and starts the runner on it.
    // Windows: the fallback file in the working folder (see AppendedToTheProgramFile).
    bool Launch(package::PackageSource source, std::vector<std::string> vOptions = {},
                const std::vector<std::string>& vApplication = {})
    {
        source.wideCharSize = m_wideCharSize;
        std::string error;
        if (kWindowsFlavour) {
            const fs::path stub = m_dir / "stub.exe";
            std::ofstream(stub, std::ios::binary) << "MZ stub";
            if (!package::CPackageWriter::AppendToProgram(
                    source, stub.wstring(), (m_dir / "~~~~,~k3.exe").wstring(), error)) {
                ADD_FAILURE() << error;
                return false;
            }
        } else {
            if (!package::CPackageWriter::WritePackageFile(
                    source, (m_dir / "Resources" / "kiv.dat").wstring(), error)) {
                ADD_FAILURE() << error;
                return false;
            }
            vOptions.insert(vOptions.begin(), {"--resources", (m_dir / "Resources").string()});
        }
        return Run(KIV_HEADLESS_RUNNER, vOptions, vApplication);
    }

    bool Run(const std::string& strProgram, std::vector<std::string> vArguments,
             const std::vector<std::string>& vApplication)
    {
        if (!vApplication.empty()) {
            // Without options the parameters follow the program directly, as the Windows flavour
            // hands its whole command line to the movie.
            if (!vArguments.empty()) {
                vArguments.push_back("--");
            }
            vArguments.insert(vArguments.end(), vApplication.begin(), vApplication.end());
        }
        const std::string strTemp = (m_dir / "temp").string();
        m_runner = std::make_unique<CRunnerProcess>();
        return m_runner->Start(strProgram, vArguments,
                               {{"TMPDIR", strTemp}, {"TMP", strTemp}, {"TEMP", strTemp}},
                               m_dir.string(), ErrorFile().string());
    }

    fs::path ErrorFile() const { return m_dir / "stderr.txt"; }

    // What the runner wrote to stderr, line by line (a text stream on Windows).
    std::vector<std::string> ErrorLines() const
    {
        std::ifstream in(ErrorFile(), std::ios::binary);
        std::vector<std::string> vLines;
        for (std::string strLine; std::getline(in, strLine);) {
            if (!strLine.empty() && strLine.back() == '\r') {
                strLine.pop_back();
            }
            vLines.push_back(strLine);
        }
        return vLines;
    }

    // Sends the line and answers the "result" line it brings, with the lines before it.
    std::string Call(const std::string& strLine, std::vector<std::string>* pBefore = nullptr)
    {
        m_runner->Send(strLine);
        std::vector<std::string> vLines = m_runner->ReadUntil("result ");
        if (vLines.empty()) {
            ADD_FAILURE() << "no result for " << strLine;
            return std::string();
        }
        const std::string strResult = vLines.back().substr(7);
        vLines.pop_back();
        if (pBefore != nullptr) {
            *pBefore = vLines;
        }
        return strResult;
    }

    // Every line the command brings, up to a marker echoed behind it.
    std::vector<std::string> Lines(const std::string& strLine)
    {
        m_runner->Send(strLine);
        m_runner->Send("echo end-of-lines");
        std::vector<std::string> vLines = m_runner->ReadUntil("echo end-of-lines");
        EXPECT_FALSE(vLines.empty()) << "no marker after " << strLine;
        if (!vLines.empty()) {
            vLines.pop_back();
        }
        return vLines;
    }

    std::string State(int id)
    {
        const std::vector<std::string> vLines = Lines("state " + std::to_string(id));
        return vLines.size() == 1 ? vLines[0] : std::string();
    }

    int Finish(std::vector<std::string>& vRest) { return m_runner->Finish(vRest); }

    std::vector<std::string> TempTree() const
    {
        std::vector<std::string> vNames;
        for (const auto& entry : fs::recursive_directory_iterator(m_dir / "temp")) {
            vNames.push_back(entry.path().string());
        }
        return vNames;
    }

    fs::path m_dir;
    std::unique_ptr<CRunnerProcess> m_runner;
    // What Launch enciphers the variables for.
    unsigned m_wideCharSize = static_cast<unsigned>(kWideCharSize);
    // Where the runner's stderr goes; empty: the test's own.
};

TEST_F(HeadlessRunnerTest, StartsFormsInPackageOrderWithTheirMoviesAndCleansUp)
{
    ASSERT_TRUE(Launch(ThreeForms()));
    const auto vStart = m_runner->ReadUntil("form 2 ");
    ASSERT_EQ(vStart, (std::vector<std::string>{"form 0 main", "form 1 second", "form 2 third"}));
    EXPECT_EQ(Lines("forms"), std::vector<std::string>{"forms 0=main 1=second 2=third"});

    const std::string strMain = State(0);
    const std::string strSecond = State(1);
    const std::string strThird = State(2);
    EXPECT_EQ(StateValue(strMain, "flash8"), "0");
    EXPECT_EQ(StateValue(strSecond, "flash8"), "1");
    EXPECT_EQ(StateValue(strThird, "flash8"), "1");
    // Every window carries its own entry's title; the application's is the movie's to read.
    EXPECT_EQ(StateValue(strMain, "title"), "main_window");
    EXPECT_EQ(StateValue(strSecond, "title"), "second_window");
    EXPECT_EQ(StateValue(strThird, "title"), "third_window");
    EXPECT_EQ(Call("call 1 kiv.Application.gettitle"), "<string>&quot;Headless&quot;</string>");

    const fs::path secondLoader = StateValue(strSecond, "movie");
    const fs::path thirdLoader = StateValue(strThird, "movie");
    const Bytes vSecondLoader = ReadAll(secondLoader);
    const Bytes vThirdLoader = ReadAll(thirdLoader);
    EXPECT_TRUE(Contains(vSecondLoader, "000001"));
    EXPECT_TRUE(Contains(vThirdLoader, "000002"));
    EXPECT_FALSE(Contains(vThirdLoader, "!}id}!"));
    EXPECT_TRUE(Contains(vSecondLoader, "kiv.hasEI")) << "the bridge loader, not a stand-in";
    EXPECT_TRUE(Contains(vSecondLoader, "XMLSocket"));
    if (kWindowsFlavour) {
        // Flash 9 and later never touch the disk; the loaders sit beside their movies.
        EXPECT_EQ(StateValue(strMain, "movie").rfind("memory:", 0), 0u);
        EXPECT_EQ(secondLoader.filename(), "~swd2.swf") << "files count forms from 1";
        const Bytes vThirdMovie = ReadAll(thirdLoader.parent_path() / "~swd3.dat");
        ASSERT_GT(vThirdMovie.size(), 3u);
        EXPECT_EQ(vThirdMovie[3], 8) << "a Flash 6 movie runs as Flash 8 behind the loader";
    } else {
        EXPECT_EQ(fs::path(StateValue(strMain, "movie")), m_dir / "Resources" / "1.swf");
        EXPECT_EQ(secondLoader.filename(), "2.swf");
        EXPECT_TRUE(Contains(vSecondLoader, "12345!formmport!50001"));
        EXPECT_TRUE(Contains(vThirdLoader, "12345!formmport!50002"));
        const Bytes vThirdMovie = ReadAll(thirdLoader.parent_path() / "3.dat");
        ASSERT_GT(vThirdMovie.size(), 3u);
        EXPECT_EQ(vThirdMovie[3], 8) << "a Flash 6 movie runs as Flash 8 behind the loader";
    }
    EXPECT_FALSE(TempTree().empty());

    std::vector<std::string> vRest;
    EXPECT_EQ(Finish(vRest), 0);
    EXPECT_EQ(vRest, std::vector<std::string>{"exit 0"});
    EXPECT_EQ(TempTree(), std::vector<std::string>{});
}

TEST_F(HeadlessRunnerTest, StartsPastACutOffExtensionLibrary)
{
    // Where start-up finds it: a bundle in Resources on the Mac; on Windows the working folder,
    // tried once the run's folder holds no library.
    const fs::path library = kWindowsFlavour
                                 ? m_dir / "cut.kvx"
                                 : m_dir / "Resources" / "extensions" / "cut.bundle" / "cut";
    fs::create_directories(library.parent_path());
    fs::copy_file(KIV_EXTENSION_FIXTURE, library);
    fs::resize_file(library, 700);
    ASSERT_TRUE(Launch(ThreeForms()));
    EXPECT_EQ(m_runner->ReadUntil("form 2 ").size(), 3u);
    std::vector<std::string> vRest;
    EXPECT_EQ(Finish(vRest), 0);
    EXPECT_EQ(vRest, std::vector<std::string>{"exit 0"});
}

TEST_F(HeadlessRunnerTest, AnswersVariablesAndCommandLineParameters)
{
    ASSERT_TRUE(Launch(ThreeForms(), {}, {"first", "two words"}));
    struct SCase
    {
        const char* line;
        const char* result;
    };
    const SCase kCases[] = {
        {"call 0 kiv.Application.getGlobalVar greeting",
         "<string>&quot;hello, @q@world@q@&quot;</string>"},
        {"call 0 kiv.Application.getGlobalVar plain", "<string>&quot;as is&quot;</string>"},
        {"call 0 kiv.Application.getSecureVar token", "<string>&quot;s3cr3t&quot;</string>"},
        {"call 0 kiv.Application.getGlobalVar token", "<string>&quot;kiv_notfound&quot;</string>"},
        {"call 1 kiv.Application.getCMDParams 1", "<string>&quot;first&quot;</string>"},
        {"call 0 kiv.Application.getCMDParams 2", "<string>&quot;two words&quot;</string>"},
        {"call 0 kiv.Application.getCMDParams 3", "<string>&quot;&quot;</string>"},
        {"call 0 kiv.Application.getCMDParams -1", "<string>&quot;&quot;</string>"},
        {"<invoke name=\"kiv.Application.getSecureVar\" returntype=\"xml\"><arguments>"
         "<string>000000</string><string>&lt;{kest}&gt;&quot;token&quot;</string></arguments>"
         "</invoke>",
         "<string>&quot;s3cr3t&quot;</string>"},
    };
    for (const SCase& c : kCases) {
        EXPECT_EQ(Call(c.line), c.result) << c.line;
    }
    // Index 0: the program path on the Mac, never answered on Windows.
    const std::string strZero = Call("call 0 kiv.Application.getCMDParams 0");
    if (kWindowsFlavour) {
        EXPECT_EQ(strZero, "<string>&quot;&quot;</string>");
    } else {
        EXPECT_NE(strZero.find("headlessrunner"), std::string::npos) << strZero;
    }
}

TEST_F(HeadlessRunnerTest, DescribesModulesAndBoxesUnknownOnes)
{
    ASSERT_TRUE(Launch(ThreeForms(), {"--screen", "800x600"}));
    const std::string strDescription = Call("call 0 kiv.initialise");
    EXPECT_EQ(strDescription.rfind("<string>Extensions&lt;", 0), 0u) << strDescription;
    for (const char* pPart : {"&lt;{!z!!}&gt;Application.Library",
                              "screenWidth&lt;{z}&gt;string&lt;{z}&gt;ppsv&lt;{z}&gt;800&lt;",
                              "screenHeight&lt;{z}&gt;string&lt;{z}&gt;ppsv&lt;{z}&gt;600&lt;"}) {
        EXPECT_NE(strDescription.find(pPart), std::string::npos) << pPart;
    }
    std::vector<std::string> vBefore;
    EXPECT_EQ(Call("call 0 kiv.Nowhere.run 1", &vBefore), "<string></string>");
    EXPECT_EQ(vBefore,
              std::vector<std::string>{
                  "box 264 RUNTIME ERROR: Error: couldn't locate runtime module: kiv.Nowhere"});
    EXPECT_EQ(Call("call 0 kiv.Application.noSuchMethod", &vBefore), "<string></string>");
    EXPECT_EQ(vBefore, std::vector<std::string>{"box 264 RUNTIME ERROR: Error: couldn't locate "
                                                "method 'noSuchMethod' in runtime module: "
                                                "kiv.Application"});
}

TEST_F(HeadlessRunnerTest, CreatesFormsAtRunTime)
{
    ASSERT_TRUE(Launch(ThreeForms()));
    m_runner->ReadUntil("form 2 ");
    const fs::path movie = m_dir / "extra.swf";
    {
        const Bytes vMovie = MakeMovie(9);
        std::ofstream(movie, std::ios::binary)
            .write(reinterpret_cast<const char*>(vMovie.data()),
                   static_cast<std::streamsize>(vMovie.size()));
    }
    std::vector<std::string> vBefore;
    const std::string strCreate =
        "call 0 kiv.Application.createForm extra noborder \"" + movie.string() + "\" 10 20 300 200";
    EXPECT_EQ(Call(strCreate, &vBefore), "<string>true</string>");
    EXPECT_EQ(vBefore, std::vector<std::string>{"form 3 extra"});
    const std::string strState = State(3);
    EXPECT_EQ(StateValue(strState, "width"), "300");
    EXPECT_EQ(StateValue(strState, "x"), "10");
    EXPECT_EQ(StateValue(strState, "style"), "5");
    // A taken name changes nothing.
    EXPECT_EQ(Call(strCreate), "<string>false</string>");
    EXPECT_EQ(Lines("forms"), std::vector<std::string>{"forms 0=main 1=second 2=third 3=extra"});
}

// What a movie asks of createForm is fitted on the screen; past the form cap the command answers
// false and makes nothing.
TEST_F(HeadlessRunnerTest, CreatedFormsFitOnTheScreenAndStopAtTheCap)
{
    constexpr int kCap = 64;
    ASSERT_TRUE(Launch(ThreeForms(), {"--screen", "800x600"}));
    m_runner->ReadUntil("form 2 ");
    const fs::path movie = m_dir / "extra.swf";
    {
        const Bytes vMovie = MakeMovie(9);
        std::ofstream(movie, std::ios::binary)
            .write(reinterpret_cast<const char*>(vMovie.data()),
                   static_cast<std::streamsize>(vMovie.size()));
    }
    auto create = [&](int id, const std::string& strGeometry, std::vector<std::string>* pBefore) {
        return Call("call 0 kiv.Application.createForm f" + std::to_string(id) + " standard \"" +
                        movie.string() + "\" " + strGeometry,
                    pBefore);
    };
    struct SCase
    {
        std::string strGeometry; // x y width height
        std::string strX, strY, strWidth, strHeight;
    };
    const SCase kCases[] = {
        {"10 20 300 200", "10", "20", "300", "200"},
        {"10 20 30000 30000", "0", "0", "800", "600"},
        {"-40 -40 0 -5", "0", "0", "1", "1"},
        {"700 590 300 200", "500", "400", "300", "200"},
        {"99999999999 -99999999999 99999999999 99999999999", "0", "0", "800", "600"},
    };
    int id = 3;
    for (const SCase& c : kCases) {
        std::vector<std::string> vBefore;
        EXPECT_EQ(create(id, c.strGeometry, &vBefore), "<string>true</string>") << c.strGeometry;
        EXPECT_EQ(vBefore, std::vector<std::string>{"form " + std::to_string(id) + " f" +
                                                    std::to_string(id)});
        const std::string strState = State(id);
        EXPECT_EQ(StateValue(strState, "x"), c.strX) << c.strGeometry;
        EXPECT_EQ(StateValue(strState, "y"), c.strY) << c.strGeometry;
        EXPECT_EQ(StateValue(strState, "width"), c.strWidth) << c.strGeometry;
        EXPECT_EQ(StateValue(strState, "height"), c.strHeight) << c.strGeometry;
        ++id;
    }
    for (; id < kCap; ++id) {
        ASSERT_EQ(create(id, "0 0 10 10", nullptr), "<string>true</string>") << id;
    }
    std::vector<std::string> vBefore;
    EXPECT_EQ(create(id, "0 0 10 10", &vBefore), "<string>false</string>");
    EXPECT_EQ(vBefore, std::vector<std::string>{});
    const std::vector<std::string> vForms = Lines("forms");
    ASSERT_EQ(vForms.size(), 1u);
    EXPECT_NE(vForms[0].find(" 63=f63"), std::string::npos);
    EXPECT_EQ(vForms[0].find(" 64="), std::string::npos);
}

TEST_F(HeadlessRunnerTest, QuitWithExitHandlerRaisesAppExitUntilTheMovieExits)
{
    ASSERT_TRUE(Launch(ThreeForms()));
    m_runner->ReadUntil("form 2 ");
    // Windows keeps the switch on the calling form, the Mac on the projector: call on form 0.
    Call("call 0 kiv.Application.enableExitHandler");
    const std::vector<std::string> vQuit = Lines("quit");
    EXPECT_TRUE(Contains(vQuit, "event 0 onAppExit!}}v{}!true"));
    EXPECT_TRUE(Contains(vQuit, "event 0 kiv.__dispatchEvent!}}v{}!AppExit!}}v{}!Application"
                                "!}}v{}!!}}v{}!status<{z}>true"));
    // Still running: calls are answered.
    EXPECT_EQ(Call("call 0 kiv.Application.getGlobalVar plain"),
              "<string>&quot;as is&quot;</string>");
    m_runner->Send(kWindowsFlavour ? "call 0 kiv.Application.exitWithCode 7"
                                   : "call 0 kiv.Application.exit");
    std::vector<std::string> vRest;
    const int code = Finish(vRest);
    EXPECT_EQ(code, kWindowsFlavour ? 7 : 0);
    ASSERT_FALSE(vRest.empty());
    EXPECT_EQ(vRest.back(), kWindowsFlavour ? "exit 7" : "exit 0");
}

TEST_F(HeadlessRunnerTest, EndOfInputQuitsAtOnceWithoutExitHandler)
{
    ASSERT_TRUE(Launch(ThreeForms()));
    std::vector<std::string> vRest;
    EXPECT_EQ(Finish(vRest), 0);
    EXPECT_EQ(vRest.back(), "exit 0");
    EXPECT_FALSE(Contains(vRest, "event 0 onAppExit!}}v{}!true"));
}

TEST_F(HeadlessRunnerTest, ExtractsLibraryFiles)
{
    ASSERT_TRUE(Launch(ThreeForms()));
    const fs::path target = m_dir / "out" / "readme copy.txt";
    fs::create_directories(target.parent_path());
    Call("call 0 kiv.Application.Library.extractToFile readme.txt \"" + target.string() + "\"");
    EXPECT_EQ(ReadAll(target), (Bytes{'r', 'e', 'a', 'd', ' ', 'm', 'e'}));
    EXPECT_EQ(Call("call 0 kiv.Application.Library.extractToVar readme.txt"),
              "<string>&quot;read me&quot;</string>");
}

// The timer events of one form's timer with their counts, in arrival order.
std::vector<int> TimerCounts(const std::vector<std::string>& vLines, int timerId)
{
    const std::regex pattern("event 0 onAppTimer" + std::to_string(timerId) +
                             "!\\}\\}v\\{\\}!(\\d+)");
    std::vector<int> vCounts;
    std::smatch match;
    for (const std::string& strLine : vLines) {
        if (std::regex_match(strLine, match, pattern)) {
            vCounts.push_back(std::stoi(match[1]));
        }
    }
    return vCounts;
}

TEST_F(HeadlessRunnerTest, TimersTickOnTheRealClock)
{
    ASSERT_TRUE(Launch(ThreeForms()));
    m_runner->ReadUntil("form 2 ");
    Call("call 0 kiv.Application.Timer.start 3 40 true");
    Call("call 0 kiv.Application.Timer.start 4 20 false");
    const std::vector<std::string> vFirst = Lines("wait 150");
    const std::vector<int> vRepeating = TimerCounts(vFirst, 3);
    ASSERT_GE(vRepeating.size(), 2u);
    EXPECT_EQ(vRepeating[0], 0);
    EXPECT_EQ(vRepeating[1], 1);
    EXPECT_EQ(TimerCounts(vFirst, 4), std::vector<int>{0}) << "a one-shot fires once";
    EXPECT_TRUE(Contains(vFirst, "event 0 kiv.__dispatchEvent!}}v{}!Timer3!}}v{}!Application.Timer"
                                 "!}}v{}!!}}v{}!count<{z}>0"));

    Call("call 0 kiv.Application.Timer.stop 3");
    EXPECT_EQ(TimerCounts(Lines("wait 120"), 3), std::vector<int>{});
    Call("call 0 kiv.Application.Timer.start 3 30 true");
    const std::vector<int> vAgain = TimerCounts(Lines("wait 200"), 3);
    ASSERT_GE(vAgain.size(), 3u);
    EXPECT_EQ(std::vector<int>(vAgain.begin(), vAgain.begin() + 3), (std::vector<int>{0, 1, 2}));
}

TEST_F(HeadlessRunnerTest, TimerEventsArriveWhileWaitingForInput)
{
    ASSERT_TRUE(Launch(ThreeForms()));
    m_runner->ReadUntil("form 2 ");
    Call("call 1 kiv.Application.Timer.start 9 20 false");
    std::string strLine;
    ASSERT_TRUE(m_runner->ReadLine(strLine, std::chrono::seconds(2)));
    EXPECT_EQ(strLine, "event 1 onAppTimer9!}}v{}!0");
}

TEST_F(HeadlessRunnerTest, HostHappeningsRaiseTheirEvents)
{
    ASSERT_TRUE(Launch(ThreeForms()));
    m_runner->ReadUntil("form 2 ");
    EXPECT_EQ(Lines("move 1 30 40"),
              (std::vector<std::string>{
                  "event 1 onFormReposition!}}v{}!second!}}v{}!30!}}v{}!40",
                  "event 1 kiv.__dispatchEvent!}}v{}!FormReposition!}}v{}!Application!}}v{}!!}}v{}!"
                  "formname<{z}>second<{!z!}>x<{z}>30<{!z!}>y<{z}>40"}));
    const std::vector<std::string> vMinimise = Lines("minimize 0");
    ASSERT_EQ(vMinimise.size(), 4u) << "FormMinimize, then AppMinimize on the main form";
    EXPECT_EQ(vMinimise[2], "event 0 onAppMinimize!}}v{}!true");
    EXPECT_EQ(StateValue(State(0), "windowState"), "min");
    EXPECT_EQ(Lines("minimize 1").size(), 2u);
    const std::vector<std::string> vDrop = Lines("drop 1 /a/b.txt \"/c d/e.txt\"");
    ASSERT_FALSE(vDrop.empty());
    EXPECT_EQ(vDrop[0], "event 1 onDragDrop!}}v{}!/a/b.txt|/c d/e.txt");
}

#ifndef _WIN32
// Under nohup the hangup is ignored before the runner starts; it must stay ignored, and the run
// keep its movies.
TEST_F(HeadlessRunnerTest, IgnoredHangupStaysIgnored)
{
    struct sigaction previous;
    struct sigaction ignore;
    std::memset(&ignore, 0, sizeof ignore);
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ASSERT_EQ(sigaction(SIGHUP, &ignore, &previous), 0);
    const bool bLaunched = Launch(ThreeForms());
    sigaction(SIGHUP, &previous, nullptr);
    ASSERT_TRUE(bLaunched);
    m_runner->ReadUntil("form 2 ");
    const fs::path loader = StateValue(State(1), "movie");
    ASSERT_TRUE(fs::exists(loader));

    ASSERT_EQ(kill(static_cast<pid_t>(m_runner->GetProcess()), SIGHUP), 0);
    EXPECT_EQ(Lines("forms"), std::vector<std::string>{"forms 0=main 1=second 2=third"});
    EXPECT_TRUE(fs::exists(loader)) << "the hangup took the run's files";
    std::vector<std::string> vRest;
    EXPECT_EQ(Finish(vRest), 0);
}
#endif

#ifdef KIV_SHELLMODULE_BUNDLE
// Gone, or a zombie that only its new parent has still to collect.
bool IsGone(pid_t pid)
{
    if (kill(pid, 0) != 0) {
        return errno == ESRCH;
    }
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

// Signals and shells do their work asynchronously: a bounded wait for what must happen anyway.
template <typename Condition> bool Eventually(Condition condition)
{
    for (int i = 0; i < 1000 && !condition(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

// The process id a shell wrote into the file, once it is there.
pid_t PidFrom(const fs::path& file)
{
    pid_t pid = 0;
    Eventually([&] {
        std::ifstream in(file);
        std::string text;
        if (std::getline(in, text) && !in.eof()) {
            pid = static_cast<pid_t>(std::atol(text.c_str()));
        }
        return pid > 0;
    });
    return pid;
}

// What a movie started through the shell module ends with the run, even when a signal ends it:
// one child left in the background, one still running under exec when the signal comes.
TEST_F(HeadlessRunnerTest, ShellChildrenEndWithATerminatedRun)
{
    const fs::path bundle = m_dir / "Resources" / "extensions" / "shellmodule.bundle";
    fs::create_directories(bundle);
    fs::copy_file(fs::path(KIV_SHELLMODULE_BUNDLE) / "shellmodule", bundle / "shellmodule");
    ASSERT_TRUE(Launch(ThreeForms()));
    m_runner->ReadUntil("form 2 ");
    Call("call 0 kiv.MacShell.exec \"sleep 1000 >/dev/null 2>&1 & echo $! > background.pid\"");
    m_runner->Send("call 0 kiv.MacShell.exec \"sleep 1000 & echo $! > running.pid; wait\"");
    const pid_t background = PidFrom(m_dir / "background.pid");
    const pid_t running = PidFrom(m_dir / "running.pid");
    ASSERT_GT(background, 0);
    ASSERT_GT(running, 0);

    ASSERT_EQ(kill(static_cast<pid_t>(m_runner->GetProcess()), SIGTERM), 0);
    std::vector<std::string> vRest;
    Finish(vRest);
    for (const pid_t child : {background, running}) {
        const bool bGone = Eventually([&] { return IsGone(child); });
        if (!bGone) {
            kill(child, SIGKILL);
        }
        EXPECT_TRUE(bGone) << "a shell child outlived the run";
    }
    EXPECT_TRUE(TempTree().empty());
}
#endif

TEST_F(HeadlessRunnerTest, ScriptedAnswersAreUsedInOrder)
{
    if (!kWindowsFlavour) {
        GTEST_SKIP() << "only the Windows exit command asks";
    }
    ASSERT_TRUE(Launch(ThreeForms(), {"--answer", "cancel"}));
    m_runner->ReadUntil("form 2 ");
    // The first box is cancelled, so the application goes on; the second takes the default (OK).
    std::vector<std::string> vBefore;
    Call("call 0 kiv.Application.exit ask \"Really quit?\"", &vBefore);
    EXPECT_EQ(vBefore, std::vector<std::string>{"box 516 Information: Really quit?"});
    m_runner->Send("call 0 kiv.Application.exit ask \"Really quit?\"");
    std::vector<std::string> vRest;
    EXPECT_EQ(Finish(vRest), 0);
    EXPECT_EQ(vRest.back(), "exit 0");
}

TEST_F(HeadlessRunnerTest, StopsAfterStartupWhenAsked)
{
    ASSERT_TRUE(Launch(ThreeForms(), {"--exit-after-startup"}));
    std::vector<std::string> vRest;
    EXPECT_EQ(Finish(vRest), 0);
    EXPECT_EQ(vRest,
              (std::vector<std::string>{"form 0 main", "form 1 second", "form 2 third", "exit 0"}));
    EXPECT_EQ(TempTree(), std::vector<std::string>{});
}

// --bundle takes a macOS bundle (what kivpack --bundle writes) and an application folder or
// GNUstep bundle alike, as linuxrunner and kivpack do.
TEST_F(HeadlessRunnerTest, BundleInEitherLayout)
{
    if (kWindowsFlavour) {
        GTEST_SKIP() << "the Windows flavour reads its program file";
    }
    for (const char* pResources : {"Contents/Resources", "Resources"}) {
        const fs::path bundle =
            m_dir / (std::string(pResources) == "Resources" ? "B.app" : "A.app");
        package::PackageSource source = ThreeForms();
        source.wideCharSize = m_wideCharSize;
        fs::create_directories(bundle / pResources);
        std::string error;
        ASSERT_TRUE(package::CPackageWriter::WritePackageFile(
            source, (bundle / pResources / "kiv.dat").wstring(), error))
            << error;
        ASSERT_TRUE(
            Run(KIV_HEADLESS_RUNNER, {"--bundle", bundle.string(), "--exit-after-startup"}, {}));
        std::vector<std::string> vRest;
        EXPECT_EQ(Finish(vRest), 0) << pResources;
        EXPECT_EQ(vRest, (std::vector<std::string>{"form 0 main", "form 1 second", "form 2 third",
                                                   "exit 0"}))
            << pResources;
    }
}

TEST_F(HeadlessRunnerTest, AppendedToTheProgramFile)
{
    if (!kWindowsFlavour) {
        GTEST_SKIP() << "the Mac flavour reads kiv.dat";
    }
    package::PackageSource source = ThreeForms();
    source.wideCharSize = static_cast<unsigned>(kWideCharSize);
    const fs::path program = m_dir / "app.exe";
    std::string error;
    ASSERT_TRUE(package::CPackageWriter::AppendToProgram(
        source, fs::path(KIV_HEADLESS_RUNNER).wstring(), program.wstring(), error))
        << error;
    ASSERT_TRUE(Run(program.string(), {}, {}));
    EXPECT_EQ(m_runner->ReadUntil("form 2 ").size(), 3u);
    std::vector<std::string> vRest;
    EXPECT_EQ(Finish(vRest), 0);
}

TEST_F(HeadlessRunnerTest, FailedStartupEndsWithMinusOneAndSaysWhyUnlessQuiet)
{
    // No package anywhere: the bare runner, or a Resources folder without kiv.dat.
    const std::string strReason =
        kWindowsFlavour
            // The program's own path follows, as the system names it (a drive letter under Wine).
            ? std::string("headlessrunner: start-up failed: no readable package in ")
            : "headlessrunner: start-up failed: no " + (m_dir / "Resources" / "kiv.dat").string();
    struct SCase
    {
        std::vector<std::string> options;
        std::vector<std::string> errors;
    };
    const SCase kCases[] = {
        {{}, {strReason}},
        {{"--verbose"}, {strReason}},
        {{"--quiet"}, {}},
        {{"--quiet", "--verbose"}, {strReason}},
    };
    for (const SCase& c : kCases) {
        std::vector<std::string> vArguments = c.options;
        if (!kWindowsFlavour) {
            vArguments.insert(vArguments.begin(), {"--resources", (m_dir / "Resources").string()});
        }
        ASSERT_TRUE(Run(KIV_HEADLESS_RUNNER, vArguments, {}));
        std::vector<std::string> vRest;
        EXPECT_EQ(Finish(vRest), kStartupFailure);
        EXPECT_EQ(vRest, std::vector<std::string>{});
        std::vector<std::string> vErrors = ErrorLines();
        if (kWindowsFlavour && vErrors.size() == 1 && vErrors[0].rfind(strReason, 0) == 0 &&
            vErrors[0].size() > strReason.size()) {
            vErrors[0] = strReason;
        }
        EXPECT_EQ(vErrors, c.errors) << c.options.size() << " options";
        EXPECT_EQ(TempTree(), std::vector<std::string>{});
    }
}

TEST_F(HeadlessRunnerTest, CommandLineUsage)
{
    // "RES" stands for the Mac flavour's package folder, which the Windows flavour has no option
    // for; a Resources folder without kiv.dat fails start-up, which shows the words were taken.
    const std::string strVersion = std::string("headlessrunner ") + kiv::settings::kVersion +
                                   (kWindowsFlavour ? " (Windows flavour)" : " (Mac flavour)");
    const std::string strNoStart = "headlessrunner: start-up failed";
    struct SCase
    {
        std::vector<std::string> arguments;
        int exitCode;
        std::string firstOut;
        std::string firstError;
    };
    const SCase kCases[] = {
        {{"--help"}, 0, "usage: headlessrunner", ""},
        {{"--help", "--no-such"}, 0, "usage: headlessrunner", ""},
        {{"--version"}, 0, strVersion, ""},
        {{"--no-such"}, kUsageError, "", "headlessrunner: unknown option: --no-such"},
        {{"--no-such", "--help"}, kUsageError, "", "headlessrunner: unknown option: --no-such"},
        {{"-x"}, kUsageError, "", "headlessrunner: unknown option: -x"},
        {{"-v"}, kUsageError, "", "headlessrunner: unknown option: -v"},
        {{"-"}, kUsageError, "", "headlessrunner: unknown option: -"},
        {{"--screen"}, kUsageError, "", "headlessrunner: --screen needs a value"},
        {{"--screen", "0x600"}, kUsageError, "", "headlessrunner: bad screen size: 0x600"},
        {{"--answer", "maybe"}, kUsageError, "", "headlessrunner: unknown answer: maybe"},
        {{"RES", "word", "-x"}, kStartupFailure, "", strNoStart},
        {{"RES", "--", "-x", "--help"}, kStartupFailure, "", strNoStart},
        {{"RES", "--quiet", "--", "--version"}, kStartupFailure, "", ""},
    };
    for (const SCase& c : kCases) {
        std::vector<std::string> vArguments;
        for (const std::string& strArgument : c.arguments) {
            if (strArgument != "RES") {
                vArguments.push_back(strArgument);
            } else if (!kWindowsFlavour) {
                vArguments.insert(vArguments.end(),
                                  {"--resources", (m_dir / "Resources").string()});
            }
        }
        std::string strCase;
        for (const std::string& strArgument : c.arguments) {
            strCase += " " + strArgument;
        }
        ASSERT_TRUE(Run(KIV_HEADLESS_RUNNER, vArguments, {}));
        std::vector<std::string> vOut;
        EXPECT_EQ(Finish(vOut), c.exitCode) << strCase;
        const std::string strFirstOut = vOut.empty() ? std::string() : vOut[0];
        EXPECT_EQ(strFirstOut.substr(0, c.firstOut.size()), c.firstOut) << strCase;
        EXPECT_EQ(c.firstOut.empty(), vOut.empty()) << strCase;
        const std::vector<std::string> vErrors = ErrorLines();
        const std::string strFirstError = vErrors.empty() ? std::string() : vErrors[0];
        EXPECT_EQ(strFirstError.substr(0, c.firstError.size()), c.firstError) << strCase;
        EXPECT_EQ(c.firstError.empty(), vErrors.empty()) << strCase;
        if (c.exitCode == kUsageError) {
            ASSERT_EQ(vErrors.size(), 2u) << strCase;
            EXPECT_EQ(vErrors[1].rfind("usage: headlessrunner ", 0), 0u) << strCase;
        }
    }
    if (!kWindowsFlavour) {
        ASSERT_TRUE(Run(KIV_HEADLESS_RUNNER, {}, {}));
        std::vector<std::string> vOut;
        EXPECT_EQ(Finish(vOut), kUsageError);
        ASSERT_FALSE(ErrorLines().empty());
        EXPECT_EQ(ErrorLines()[0], "headlessrunner: --resources or --bundle is required");
    }
}

// Every line that cannot be run, each in a run of its own: without --keep-going the run ends at
// it with 3 and reads no further, with it the run goes on and ends as the application says.
TEST_F(HeadlessRunnerTest, AFailedLineEndsTheRunUnlessKeepGoing)
{
    struct SCase
    {
        std::string line;
        std::string error;
    };
    const SCase kCases[] = {
        {"bogus 1", "error unknown command: bogus 1"},
        {"quit now", "error unknown command: quit now"},
        {"state 7", "error no form 7"},
        {"resize 0 wide 10", "error bad arguments: resize 0 wide 10"},
        {"echo \"open", "error unterminated quote"},
        {"call 7 kiv.Application.getGlobalVar plain", "error no form 7"},
        {"call x kiv.Application.getGlobalVar plain", "error bad form id: x"},
        {"<invoke name=\"kiv.Application.getGlobalVar\" returntype=\"xml\"><arguments>"
         "<string>000009</string><string>&lt;{kest}&gt;&quot;plain&quot;</string></arguments>"
         "</invoke>",
         "error no form 000009"},
    };
    for (const bool bKeepGoing : {false, true}) {
        for (const SCase& c : kCases) {
            const std::vector<std::string> vOptions =
                bKeepGoing ? std::vector<std::string>{"--keep-going"} : std::vector<std::string>{};
            ASSERT_TRUE(Launch(ThreeForms(), vOptions));
            ASSERT_EQ(m_runner->ReadUntil("form 2 ").size(), 3u);
            m_runner->Send(c.line);
            m_runner->Send("echo after");
            std::vector<std::string> vRest;
            const int code = Finish(vRest);
            const std::vector<std::string> vExpected =
                bKeepGoing ? std::vector<std::string>{c.error, "echo after", "exit 0"}
                           : std::vector<std::string>{c.error, "exit 3"};
            EXPECT_EQ(vRest, vExpected) << c.line;
            EXPECT_EQ(code, bKeepGoing ? 0 : kLineFailed) << c.line;
            EXPECT_EQ(TempTree(), std::vector<std::string>{}) << c.line;
        }
    }
}

TEST_F(HeadlessRunnerTest, TraceShowsCallsButNoVariableValues)
{
    ASSERT_TRUE(Launch(ThreeForms(), {"--trace"}));
    m_runner->ReadUntil("form 2 ");
    std::vector<std::string> vBefore;
    EXPECT_EQ(Call("call 0 kiv.Application.getSecureVar token", &vBefore),
              "<string>&quot;s3cr3t&quot;</string>");
    EXPECT_EQ(vBefore, (std::vector<std::string>{
                           "trace kiv.Application.getSecureVar - &lt;{kest}&gt;&quot;token&quot;",
                           "trace (hidden, 18 characters)&#10;size = 18"}));
    Call("call 1 kiv.Application.getGlobalVar greeting", &vBefore);
    ASSERT_EQ(vBefore.size(), 2u);
    EXPECT_EQ(vBefore[1], "trace (hidden, 30 characters)&#10;size = 30");
    // Other results are shown.
    Call("call 0 kiv.Application.Library.extractToVar readme.txt", &vBefore);
    ASSERT_EQ(vBefore.size(), 2u);
    EXPECT_EQ(vBefore[1], "trace &quot;read me&quot;&#10;size = 19");
    m_runner->Send("<invoke name=\"kiv.Application.getSecureVar\" returntype=\"xml\"><arguments>"
                   "<string>000000</string><string>&lt;{kest}&gt;&quot;token&quot;</string>"
                   "</arguments></invoke>");
    std::vector<std::string> vRest;
    EXPECT_EQ(Finish(vRest), 0);
    for (const std::vector<std::string>* pLines : {&vBefore, &vRest}) {
        for (const std::string& strLine : *pLines) {
            if (strLine.rfind("trace ", 0) == 0) {
                EXPECT_EQ(strLine.find("s3cr3t"), std::string::npos) << strLine;
            }
        }
    }
    EXPECT_TRUE(Contains(vRest, "trace (hidden, 18 characters)&#10;size = 18"));
}

TEST_F(HeadlessRunnerTest, JsonLinesCarryDecodedValues)
{
    // Index of the first application word: the Windows flavour counts the runner's own words.
    const std::string strParam = kWindowsFlavour ? "4" : "1";
    ASSERT_TRUE(Launch(ThreeForms(), {"--json", "--keep-going"}, {"C:\\dir\\new.txt"}));
    EXPECT_EQ(m_runner->ReadUntil("{\"type\":\"form\",\"id\":2,"),
              (std::vector<std::string>{"{\"type\":\"form\",\"id\":0,\"name\":\"main\"}",
                                        "{\"type\":\"form\",\"id\":1,\"name\":\"second\"}",
                                        "{\"type\":\"form\",\"id\":2,\"name\":\"third\"}"}));
    struct SCase
    {
        std::string line;
        std::vector<std::string> output;
    };
    const SCase kCases[] = {
        {"call 0 kiv.Application.getGlobalVar greeting",
         {"{\"type\":\"result\",\"encoded\":\"&quot;hello, @q@world@q@&quot;\","
          "\"value\":\"hello, \\\"world\\\"\"}"}},
        // Form 0 runs a Flash 9 movie, form 1 a Flash 8 one, whose results double backslashes:
        // both read back the same.
        {"call 0 kiv.Application.getCMDParams " + strParam,
         {"{\"type\":\"result\",\"encoded\":\"&quot;C:\\\\dir\\\\new.txt&quot;\","
          "\"value\":\"C:\\\\dir\\\\new.txt\"}"}},
        {"call 1 kiv.Application.getCMDParams " + strParam,
         {"{\"type\":\"result\",\"encoded\":\"&quot;C:\\\\\\\\dir\\\\\\\\new.txt&quot;\","
          "\"value\":\"C:\\\\dir\\\\new.txt\"}"}},
        {"move 1 30 40",
         {"{\"type\":\"event\",\"form\":1,\"function\":\"onFormReposition\","
          "\"arguments\":[\"second\",\"30\",\"40\"]}",
          "{\"type\":\"event\",\"form\":1,\"function\":\"kiv.__dispatchEvent\","
          "\"arguments\":[\"FormReposition\",\"Application\",\"\","
          "\"formname<{z}>second<{!z!}>x<{z}>30<{!z!}>y<{z}>40\"],"
          "\"event\":{\"name\":\"FormReposition\",\"object\":\"Application\",\"instance\":\"\","
          "\"properties\":{\"formname\":\"second\",\"x\":30,\"y\":40}}}"}},
        {"drop 1 C:\\a\\b.txt",
         {"{\"type\":\"event\",\"form\":1,\"function\":\"onDragDrop\","
          "\"arguments\":[\"C:\\\\a\\\\b.txt\"]}",
          "{\"type\":\"event\",\"form\":1,\"function\":\"kiv.__dispatchEvent\","
          "\"arguments\":[\"DragDrop\",\"Application\",\"\","
          "\"files<{z}>[\\\"C:\\\\\\\\a\\\\\\\\b.txt\\\"]\"],"
          "\"event\":{\"name\":\"DragDrop\",\"object\":\"Application\",\"instance\":\"\","
          "\"properties\":{\"files\":[\"C:\\\\a\\\\b.txt\"]}}}"}},
        {"call 0 kiv.Nowhere.run",
         {"{\"type\":\"box\",\"flags\":264,\"caption\":\"RUNTIME ERROR\","
          "\"message\":\"Error: couldn't locate runtime module: kiv.Nowhere\"}",
          "{\"type\":\"result\",\"encoded\":\"\"}"}},
        {"forms",
         {"{\"type\":\"forms\",\"forms\":[{\"type\":\"form\",\"id\":0,\"name\":\"main\"},"
          "{\"type\":\"form\",\"id\":1,\"name\":\"second\"},"
          "{\"type\":\"form\",\"id\":2,\"name\":\"third\"}]}"}},
        {"bogus \"a\tb\"", {"{\"type\":\"error\",\"message\":\"unknown command: bogus a\\tb\"}"}},
    };
    const auto jsonLines = [this](const std::string& strLine) {
        m_runner->Send(strLine);
        m_runner->Send("echo end-of-lines");
        std::vector<std::string> vLines =
            m_runner->ReadUntil("{\"type\":\"echo\",\"text\":\"end-of-lines\"}");
        EXPECT_FALSE(vLines.empty()) << "no marker after " << strLine;
        if (!vLines.empty()) {
            vLines.pop_back();
        }
        return vLines;
    };
    for (const SCase& c : kCases) {
        EXPECT_EQ(jsonLines(c.line), c.output) << c.line;
    }
    const std::vector<std::string> vState = jsonLines("state 1");
    ASSERT_EQ(vState.size(), 1u);
    EXPECT_EQ(vState[0].rfind("{\"type\":\"state\",\"form\":1,\"fields\":{\"id\":\"1\",\"name\":"
                              "\"second\",",
                              0),
              0u)
        << vState[0];
    std::vector<std::string> vRest;
    EXPECT_EQ(Finish(vRest), 0);
    EXPECT_EQ(vRest, std::vector<std::string>{"{\"type\":\"exit\",\"code\":0}"});
}

// Text that is not UTF-8 still makes its line: each broken piece becomes U+FFFD, and a zero byte
// is a character like any other.
TEST_F(HeadlessRunnerTest, MalformedInputKeepsItsLine)
{
    ASSERT_TRUE(Launch(ThreeForms()));
    m_runner->ReadUntil("form 2 ");
    const std::string strReplacement = "\xEF\xBF\xBD";
    struct SCase
    {
        std::string line;
        std::string echo;
    };
    const SCase kCases[] = {
        {"echo a\xFF"
         "b",
         "echo a" + strReplacement + "b"},
        {"echo \xED\xA0\x80 surrogate",
         "echo " + strReplacement + strReplacement + strReplacement + " surrogate"},
        {"echo cut \xE4\xB8", "echo cut " + strReplacement},
        {std::string("echo zero\0byte", 14), std::string("echo zero\0byte", 14)},
    };
    for (const SCase& c : kCases) {
        EXPECT_EQ(Lines(c.line), std::vector<std::string>{c.echo}) << c.line;
    }
    // A value reaches the dispatcher the same way.
    Call("call 0 kiv.Application.settitle caf\xC3");
    EXPECT_EQ(StateValue(State(0), "title"), "caf" + strReplacement);
}

TEST_F(HeadlessRunnerTest, PackageForTheOtherFlavourFailsWithOneLineSayingSo)
{
    m_wideCharSize = kWideCharSize == 2 ? 4 : 2;
    ASSERT_TRUE(Launch(ThreeForms()));
    std::vector<std::string> vRest;
    EXPECT_EQ(Finish(vRest), kStartupFailure);
    EXPECT_EQ(vRest, std::vector<std::string>{});
    const std::vector<std::string> vErrors = ErrorLines();
    const std::string strExpected =
        kWideCharSize == 4
            ? "headlessrunner: start-up failed: the package's enciphered variables were made for "
              "the Windows flavour (UTF-16) and this runtime is the Mac flavour (UTF-32): rebuild "
              "the package with \"target\": \"mac\""
            : "headlessrunner: start-up failed: the package's enciphered variables were made for "
              "the Mac flavour (UTF-32) and this runtime is the Windows flavour (UTF-16): rebuild "
              "the package with \"target\": \"windows\"";
    EXPECT_EQ(vErrors, std::vector<std::string>{strExpected});
    EXPECT_EQ(TempTree(), std::vector<std::string>{});
}

} // namespace
} // namespace kiv::headless::test
