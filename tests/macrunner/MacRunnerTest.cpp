// The Mac host end to end: a GNUstep application bundle made in a temporary folder, the stand-in
// plug-in in its resources, the host started on it under the test's X server, and "the movie"
// driven through the stand-in's socket.
#include "headlessrunner/RunnerProcess.h"

#include "package/PackageSource.h"
#include "package/PackageWriter.h"
#include "standins/flashplugin/StandinDigest.h"
#include "swfwriter/SwfMovie.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <iterator>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace kiv::macrunner::test {
namespace {

namespace fs = std::filesystem;
using headless::test::CRunnerProcess;
using Bytes = std::vector<unsigned char>;

// The exit status of a failed start-up as Finish reports it, both with and without the message
// box.
constexpr int kStartupFailure = 255;

// Builds a 320 x 240 movie of the given version and background colour. A build error fails the
// calling test, but the bytes are still returned. EmbedArgumentsAndMoviesOfBothForms rebuilds the
// Flash 9 movie from the same settings to compare its size.
Bytes MakeMovie(int version, std::uint32_t background)
{
    swf::MovieSettings settings;
    settings.version = version;
    settings.background = background;
    settings.width = 320;
    settings.height = 240;
    Bytes out;
    std::string error;
    EXPECT_TRUE(swf::BuildMovie(settings, out, error)) << error;
    return out;
}

package::FormSource Form(const std::string& name, int version, std::uint32_t background)
{
    package::FormSource form;
    form.name = name;
    // The movie's size equals the form's, so the plug-in is expected to report "window=320x240"
    // for it.
    form.swf = MakeMovie(version, background);
    form.width = 320;
    form.height = 240;
    form.visible = true;
    return form;
}

package::PackageSource TwoForms()
{
    package::PackageSource source;
    source.title = "Mac host";
    // Form 0 is Flash 9 with stage 0x3366CC, the colour the screenshot test counts. Form 1 is
    // Flash 8, which is streamed the loader file and listens on loader port 50001.
    source.forms = {Form("main", 9, 0x3366CC), Form("second", 8, 0x11AA22)};
    // The main window carries this, its own form's title, never the application's.
    source.forms[0].windowTitle = "Main form";
    // Side by side, so that a screenshot sees each one whole.
    source.forms[1].x = 500;
    // The names test the escaping between movie and host: a real line feed, a backslash followed
    // by "n", and UTF-8 text. ScriptFormsReachTheDispatcherAndComeBack looks up each one.
    source.globalVars = {{"plain", "as is", 0},
                         {"x\ny", "after a line feed", 0},
                         {"x\\ny", "after an escaped one", 0},
                         {"n\xC3\xA9 \xE2\x82\xAC", "zwei \xC3\xA9\xE2\x82\xAC", 0}};
    return source;
}

std::string Escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        out += c == '\\'   ? std::string("\\\\")
               : c == '\n' ? std::string("\\n")
               : c == '\r' ? std::string("\\r")
                           : std::string(1, c);
    }
    return out;
}

// Reverses Escape. "\n" and "\r" become the control characters, any other escaped character stands
// for itself (so "\\" gives one backslash), and a lone backslash at the very end is kept.
std::string Unescape(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The script the plug-in evaluates for ExternalInterface.call(name, form id, parameter text);
// the arguments are given as script literals.
std::string PluginScript(const std::string& call)
{
    // The call is wrapped so that a thrown error yields "<undefined/>". The answers the tests
    // compare look like "<string>...</string>".
    return "try { __flash__toXML(" + call + ") ; } catch (e) { \"<undefined/>\"; }";
}

// Each test works in its own folder under the temporary directory, with a fresh copy of the
// bundle. Plug-in and package are added per test, because several tests start with neither or with
// a different plug-in.
class MacRunnerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name plus the clock's count modulo 1,000,000 keeps the folders of different
        // tests apart. remove_all clears a folder left by an earlier run of the same name.
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        m_dir = fs::temp_directory_path() /
                ("kiv_mac_" + std::string(info->name()) + "_" + std::to_string(stamp % 1000000));
        fs::remove_all(m_dir);
        m_app = m_dir / "App.app";
        fs::create_directories(m_app / "Resources");
        fs::copy_file(KIV_MACRUNNER_APP "/macrunner", m_app / "macrunner");
        // Adds the owner's read, write and execute bits, so the copied host can be started
        // whatever permissions the copy came with.
        fs::permissions(m_app / "macrunner", fs::perms::owner_all, fs::perm_options::add);
        fs::copy_file(KIV_MACRUNNER_APP "/Resources/rdata8.dat", m_app / "Resources/rdata8.dat");
        fs::copy_file(KIV_MACRUNNER_APP "/Resources/Info-gnustep.plist",
                      m_app / "Resources/Info-gnustep.plist");
        m_socket = (m_dir / "standin.sock").string();
    }
    // The command socket is closed and the host stopped before anything is printed. The host's
    // stderr is printed only after a failure. The folder is removed through an error code, so a
    // leftover file cannot make TearDown throw.
    void TearDown() override
    {
        if (m_fd >= 0) {
            close(m_fd);
        }
        m_runner.reset();
        if (HasFailure()) {
            std::ifstream errors(m_dir / "stderr.txt");
            std::cerr << "the host's stderr:\n" << errors.rdbuf() << "\n";
        }
        std::error_code error;
        fs::remove_all(m_dir, error);
    }

    // The plug-in goes in as a symbolic link named "flash player.plugin". create_directory_symlink
    // throws when that name already exists, so tests that start the host several times remove the
    // link first.
    void AddPlugin(const char* bundle = KIV_STANDIN_PLUGIN)
    {
        fs::create_directory_symlink(bundle, m_app / "Resources" / "flash player.plugin");
    }
    // An ASSERT here returns only from this helper. The caller carries on and fails later, when
    // the host finds no package.
    void AddPackage(const package::PackageSource& source)
    {
        std::string error;
        ASSERT_TRUE(package::CPackageWriter::WritePackageFile(
            source, (m_app / "Resources" / "kiv.dat").wstring(), error))
            << error;
    }

    // Plain words before the options: the documents the application is asked to open (GNUstep
    // hands a word on only when it comes first).
    std::vector<std::string> m_vWords;

    void Start(const std::string& strMode = {}, bool bErrorBox = false)
    {
        m_runner = std::make_unique<CRunnerProcess>();
        std::map<std::string, std::string> environment = {{"KIV_MACRUNNER_TRACE", "1"},
                                                          {"KIV_STANDIN_SOCKET", m_socket},
                                                          {"KIV_STANDIN_MODE", strMode},
                                                          {"GNUSTEP_USER_ROOT", m_dir.string()},
                                                          {"HOME", m_dir.string()}};
        // A failed start-up would wait on its message box; the tests read its stderr line.
        if (!bErrorBox) {
            // Set unless the test itself wants to see the box and press its button.
            environment.emplace("KIV_NO_ERROR_BOX", "1");
        }
        std::vector<std::string> vArguments = m_vWords;
        // The documents of m_vWords come first. This option then has GNUstep draw the window
        // decorations itself, which the window tests measure from outside.
        vArguments.insert(vArguments.end(), {"-GSX11HandlesWindowDecorations", "NO"});
        ASSERT_TRUE(m_runner->Start((m_app / "macrunner").string(), vArguments, environment,
                                    m_dir.string(), (m_dir / "stderr.txt").string()));
    }

    // The trace up to the line that starts with strPrefix (which is the last).
    std::vector<std::string> TraceUntil(const std::string& strPrefix)
    {
        // Every trace wait shares this 20-second limit. Most callers then check that the result is
        // not empty or ends with the line they need.
        return m_runner->ReadUntil(strPrefix, std::chrono::seconds(20));
    }

    bool Connect()
    {
        // The socket file appears only once the host has loaded the plug-in, so the connection is
        // retried every 20 ms for up to 20 seconds. A failed connect leaves its socket unusable,
        // hence a new socket for each attempt and m_fd reset to -1.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            m_fd = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // The address is zero-filled and at most size - 1 bytes are copied, so the path always
            // ends in a zero byte; a longer path would be cut short.
            std::strncpy(address.sun_path, m_socket.c_str(), sizeof address.sun_path - 1);
            if (connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                // A host that stops answering fails the test instead of holding it.
                timeval timeout{30, 0};
                // Without this, a read in Ask would block for good on a host that stopped
                // answering.
                setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
                return true;
            }
            close(m_fd);
            m_fd = -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // One command to the stand-in, its answer with "ok " taken off and unescaped.
    std::string Ask(const std::string& strCommand)
    {
        const std::string line = strCommand + "\n";
        EXPECT_EQ(write(m_fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
        std::string answer;
        char c = 0;
        // Reads byte by byte up to the line feed, so nothing of a later answer is consumed. A read
        // that times out or reaches the end leaves whatever part arrived, which then fails the
        // "ok" check below.
        while (read(m_fd, &c, 1) == 1 && c != '\n') {
            answer += c;
        }
        // "ok" alone is an answer without text and comes back empty. "ok text" gives the text
        // unescaped: "ok a\nb" gives a, line feed, b.
        if (answer == "ok") {
            return {};
        }
        // Any other answer fails the test, but the raw text is still returned so the caller's own
        // checks can print it.
        if (answer.rfind("ok ", 0) != 0) {
            ADD_FAILURE() << strCommand << " -> " << answer;
            return answer;
        }
        return Unescape(answer.substr(3));
    }

    std::string Eval(int instance, const std::string& strScript)
    {
        return Ask("eval " + std::to_string(instance) + " " + Escape(strScript));
    }

    // Runs until both forms' plug-ins have their movies.
    void StartTwoForms(const package::PackageSource& source = TwoForms(),
                       const std::string& strMode = {})
    {
        // Plug-in and package are added before the host starts. AddPlugin throws if the link
        // already exists, so tests that loop remove it between runs.
        AddPlugin();
        AddPackage(source);
        Start(strMode);
        // The stand-in numbers its instances in creation order: form 0 must come first.
        const auto vTrace = TraceUntil("form 1 started");
        // The trace ends at "form 1 started", so finding "form 0 started" inside it shows that
        // form 0 came first.
        ASSERT_NE(std::find(vTrace.begin(), vTrace.end(), "form 0 started"), vTrace.end());
        ASSERT_TRUE(Connect());
    }

    // The calls waiting for form's movie, as "collectEvents" answers them.
    std::vector<std::string> Collect(int form)
    {
        // The form id goes as six digits, "000000" or "000001", followed by "<{kest}>" with no
        // parameter. The answer is every queued call joined into one string.
        std::string answer = Eval(form, PluginScript("kiv.Application.collectEvents(\"00000" +
                                                     std::to_string(form) + "\",\"<{kest}>\")"));
        const std::string strOpen = "<string>";
        const std::string strClose = "</string>";
        // Any answer other than "<string>...</string>" fails the test and counts as no calls.
        if (answer.rfind(strOpen, 0) != 0 || answer.size() < strOpen.size() + strClose.size()) {
            ADD_FAILURE() << answer;
            return {};
        }
        answer = answer.substr(strOpen.size(), answer.size() - strOpen.size() - strClose.size());
        std::vector<std::string> vCalls;
        // Splits on the joint: "a!!!{}event{{!!!b" gives "a" and "b". An empty payload gives no
        // calls. A payload ending in the joint gives a last, empty call, because the search from
        // its end finds nothing and the empty rest is pushed.
        const std::string strJoint = "!!!{}event{{!!!";
        for (std::size_t at = 0; !answer.empty();) {
            const std::size_t end = answer.find(strJoint, at);
            vCalls.push_back(answer.substr(at, end - at));
            if (end == std::string::npos) {
                break;
            }
            at = end + strJoint.size();
        }
        return vCalls;
    }

    // Collects until vExpected has arrived, in order and together, or a generous deadline;
    // answers everything collected.
    std::vector<std::string> CollectUntil(int form, const std::vector<std::string>& vExpected)
    {
        // std::search needs vExpected to appear in order and without gaps among all calls
        // collected so far. Other events before or after do not matter, but one in between does.
        // The loop sleeps only after a collection that brought nothing, and it returns everything
        // it collected, matched or not, for the caller to check and print.
        std::vector<std::string> vAll;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::search(vAll.begin(), vAll.end(), vExpected.begin(), vExpected.end()) ==
                   vAll.end() &&
               std::chrono::steady_clock::now() < deadline) {
            const std::vector<std::string> vMore = Collect(form);
            vAll.insert(vAll.end(), vMore.begin(), vMore.end());
            if (vMore.empty()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        return vAll;
    }

    fs::path m_dir;
    fs::path m_app;
    std::string m_socket;
    int m_fd = -1;
    std::unique_ptr<CRunnerProcess> m_runner;
};

// Checks the order the trace shows: the player is loaded, the application launches, and each
// form's window comes in id order. The starts and listening lines are checked apart from that
// order.
TEST_F(MacRunnerTest, StartsInTheMacOrder)
{
    AddPlugin();
    AddPackage(TwoForms());
    Start();
    std::vector<std::string> vTrace = TraceUntil("launched");
    // A movie starts on its view's first redraw, which GNUstep may run while the window is
    // ordered front: the starts are checked apart from the order.
    const auto started = [&vTrace](int form) {
        // Whether the trace read so far holds "form N started".
        return std::find(vTrace.begin(), vTrace.end(),
                         "form " + std::to_string(form) + " started") != vTrace.end();
    };
    // A start that came after "launched" is read up to its own line, so both starts are in vTrace
    // before the checks.
    for (const int form : {0, 1}) {
        if (!started(form)) {
            const auto vMore = TraceUntil("form " + std::to_string(form) + " started");
            vTrace.insert(vTrace.end(), vMore.begin(), vMore.end());
        }
    }
    // Every form listens for a loader before its movie starts, on 50000 + its id.
    for (const int form : {0, 1}) {
        // Form 0 listens on 50000 and form 1 on 50001, as CLoaderSocket::PortOfForm numbers them.
        const std::string listening =
            "form " + std::to_string(form) + " listening on " + std::to_string(50000 + form);
        EXPECT_NE(std::find(vTrace.begin(), vTrace.end(), listening), vTrace.end()) << listening;
    }
    // Drops the lines whose place varies, the starts and the listening lines, so the rest can be
    // compared exactly. " started" has 8 characters; a line that is just "started" is kept by the
    // size test.
    vTrace.erase(std::remove_if(vTrace.begin(), vTrace.end(),
                                [](const std::string& s) {
                                    return (s.size() > 8 &&
                                            s.compare(s.size() - 8, 8, " started") == 0) ||
                                           s.find(" listening on ") != std::string::npos;
                                }),
                 vTrace.end());
    // The Flash 9 form reports "flash9" and the Flash 8 one "flash8", both at the package's 320 x
    // 240.
    const std::vector<std::string> vExpected = {"starting " + (m_app / "Resources").string(),
                                                "player loaded",
                                                "started",
                                                "launching",
                                                "form 0 320x240 flash9",
                                                "form 1 320x240 flash8",
                                                "launched"};
    EXPECT_EQ(vTrace, vExpected);
}

// Every case must end with the start-up failure status, a "start-up failed" trace line, no
// "launching", and a reason on stderr. No window waits, because KIV_NO_ERROR_BOX is set.
TEST_F(MacRunnerTest, StartUpFailsWithoutWindowAndSaysWhyOnStderr)
{
    struct SCase
    {
        const char* name;
        bool bPackage;
        const char* plugin; // null: none
        const char* mode;
    };
    const SCase kCases[] = {
        {"no package", false, KIV_STANDIN_PLUGIN, ""},
        {"no plug-in", true, nullptr, ""},
        {"plug-in without its entry points", true, KIV_STANDIN_NOEXPORTS, ""},
        {"plug-in keeps its local sandbox", true, KIV_STANDIN_PLUGIN, "security"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // Package and plug-in are removed first, so each case starts from only what it adds;
        // fs::remove just returns false when the file is not there.
        fs::remove(m_app / "Resources" / "kiv.dat");
        fs::remove(m_app / "Resources" / "flash player.plugin");
        if (c.bPackage) {
            AddPackage(TwoForms());
        }
        if (c.plugin != nullptr) {
            AddPlugin(c.plugin);
        }
        Start(c.mode);
        std::vector<std::string> vRest;
        // Finish waits up to 20 seconds for the exit and hands back the trace lines it read.
        EXPECT_EQ(m_runner->Finish(vRest, std::chrono::seconds(20)), kStartupFailure);
        EXPECT_NE(std::find(vRest.begin(), vRest.end(), "start-up failed"), vRest.end());
        EXPECT_EQ(std::find(vRest.begin(), vRest.end(), "launching"), vRest.end());
        std::ifstream errors(m_dir / "stderr.txt");
        const std::string strErrors((std::istreambuf_iterator<char>(errors)),
                                    std::istreambuf_iterator<char>());
        // With a package the reason must start "no readable ". Without one it need only start "no
        // ".
        const std::string strLine = c.bPackage ? "macrunner: start-up failed: no readable "
                                               : "macrunner: start-up failed: no ";
        EXPECT_NE(strErrors.find(strLine), std::string::npos) << strErrors;
        if (!c.bPackage) {
            // The projector's reason reaches the log, not just the failure.
            EXPECT_NE(std::find_if(vRest.begin(), vRest.end(),
                                   [](const std::string& line) {
                                       // "start-up problem: " has 18 characters, so the size test
                                       // asks for at least one character of reason after it.
                                       return line.rfind("start-up problem: ", 0) == 0 &&
                                              line.size() > 18;
                                   }),
                      vRest.end());
        }
    }
}

// Answered before the framework starts: no GNUstep noise, no start-up, exit 0.
TEST_F(MacRunnerTest, HelpAndVersionAnswerWithoutStarting)
{
    for (const char* pWord : {"--help", "--version"}) {
        SCOPED_TRACE(pWord);
        m_runner = std::make_unique<CRunnerProcess>();
        ASSERT_TRUE(m_runner->Start((m_app / "macrunner").string(), {pWord},
                                    {{"HOME", m_dir.string()}}, m_dir.string(),
                                    (m_dir / "stderr.txt").string()));
        std::vector<std::string> vOut;
        EXPECT_EQ(m_runner->Finish(vOut, std::chrono::seconds(20)), 0);
        ASSERT_FALSE(vOut.empty());
        // "--help" output starts with "usage: macrunner", and "--version" output with "macrunner
        // ".
        EXPECT_EQ(
            vOut[0].rfind(std::string(pWord) == "--help" ? "usage: macrunner" : "macrunner ", 0),
            0U)
            << vOut[0];
        std::ifstream errors(m_dir / "stderr.txt");
        // peek returning end-of-file means stderr.txt is empty.
        EXPECT_EQ(errors.peek(), std::char_traits<char>::eof());
    }
}

TEST_F(MacRunnerTest, EmbedArgumentsAndMoviesOfBothForms)
{
    StartTwoForms();
    // Rebuilt from the settings TwoForms uses, for its size.
    const Bytes flash9 = MakeMovie(9, 0x3366CC);
    std::ifstream loader(m_app / "Resources/rdata8.dat", std::ios::binary);
    const Bytes vLoader((std::istreambuf_iterator<char>(loader)), std::istreambuf_iterator<char>());
    // The arguments each instance gets, in this order, before the per-run values such as the movie
    // size.
    const std::string strArguments =
        "name=KIV_MOVIE allowScriptAccess=always quality=high width=100% height=100% ";
    // Flash 9 from the package in memory; Flash 8 through the prepared loader file.
    const std::string info0 = Ask("info 0");
    EXPECT_EQ(info0.rfind(strArguments, 0), 0u) << info0;
    EXPECT_NE(info0.find(" movie=" + std::to_string(flash9.size()) + " stage=#3366cc "),
              std::string::npos)
        << info0;
    EXPECT_NE(info0.find(" window=320x240 "), std::string::npos) << info0;
    const std::string info1 = Ask("info 1");
    EXPECT_GT(vLoader.size(), 0u);
    EXPECT_NE(info1.find(" movie="), std::string::npos) << info1;
    // Form 1 was streamed a movie of some length: the loader file is not empty, and its size is
    // checked in the log below.
    EXPECT_EQ(info1.find(" movie=0 "), std::string::npos) << info1;
    const std::string log = Ask("log");
    // A Flash 9 form's file never exists: its number names the package movie.
    EXPECT_NE(log.find("NewStream " + (m_app / "Resources" / "1.swf").string() +
                       " end=" + std::to_string(flash9.size()) + " seekable=0"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("/2.swf end=" + std::to_string(vLoader.size()) + " seekable=0"),
              std::string::npos)
        << log;
}

TEST_F(MacRunnerTest, ScriptFormsReachTheDispatcherAndComeBack)
{
    const fs::path document = m_dir / "My letter.txt";
    std::ofstream(document) << "letter";
    // The document path goes first, so GNUstep hands it on; getopenedFilename must report it.
    m_vWords = {document.string()};
    StartTwoForms();
    // The plug-in's own first evaluation is acknowledged, not executed.
    EXPECT_EQ(Eval(0, PluginScript("kiv.Application.getGlobalVar(\"000000\",\"<{kest}>plain\")")),
              "<string>kiv-acknowledgement</string>");
    struct SCase
    {
        const char* name;
        std::string script;
        std::string result;
    };
    // The ids "000000", "000001" and "0" all reach the same variables. In a name, "@@<{sbsn}>@@"
    // becomes a line feed and "@@<{dbsn}>@@" a backslash followed by "n". Answers come as XML text
    // with quotes written "&quot;", and a script without a call answers an empty string.
    const SCase kCases[] = {
        {"separator form",
         PluginScript("kiv.Application.getGlobalVar(\"000000\",\"<{kest}>plain\")"),
         "<string>&quot;as is&quot;</string>"},
        {"quoted form",
         PluginScript("kiv.Application.getGlobalVar(\"000001\",\"<{kest}>\\\"plain\\\"\")"),
         "<string>&quot;as is&quot;</string>"},
        {"line feed",
         PluginScript("kiv.Application.getGlobalVar(\"0\",\"<{kest}>x@@<{sbsn}>@@y\")"),
         "<string>&quot;after a line feed&quot;</string>"},
        {"escaped line feed",
         PluginScript("kiv.Application.getGlobalVar(\"0\",\"<{kest}>x@@<{dbsn}>@@y\")"),
         "<string>&quot;after an escaped one&quot;</string>"},
        {"non-ASCII",
         PluginScript("kiv.Application.getGlobalVar(\"0\",\"<{kest}>n\xC3\xA9 \xE2\x82\xAC\")"),
         "<string>&quot;zwei \xC3\xA9\xE2\x82\xAC&quot;</string>"},
        {"application title", PluginScript("kiv.Application.gettitle(\"000001\",\"<{kest}>\")"),
         "<string>&quot;Mac host&quot;</string>"},
        {"opened document",
         PluginScript("kiv.Application.getopenedFilename(\"000000\",\"<{kest}>\")"),
         "<string>&quot;" + document.string() + "&quot;</string>"},
        {"no call at all", "2 + 2", "<string></string>"},
        {"probe", PluginScript("kiv.hasEI(\"null\")"), "<string>yes</string>"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Eval(0, c.script), c.result);
    }
}

// Waits until both plug-ins report a paint, then takes a text screenshot of the X root window and
// counts the stage colour's pixels.
TEST_F(MacRunnerTest, TheStandInPaintsTheStageColourAtTheFormSize)
{
    StartTwoForms();
    // Both forms have painted once their plug-ins report a paint.
    for (int i = 0; i < 2; ++i) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // "paints=0" in the info line means no paint yet. After 10 seconds the wait gives up and
        // the pixel count decides.
        while (Ask("info " + std::to_string(i)).find("paints=0") != std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    const fs::path shot = m_dir / "screen.txt";
    // The txt: format writes one line per pixel with its colour, and -depth 8 gives six hex
    // digits. Counting the lines that hold "#3366CC" therefore counts pixels: 320 x 240 is 76800.
    const std::string command = "import -window root -depth 8 txt:" + shot.string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(shot);
    std::string line;
    int stage = 0;
    while (std::getline(in, line)) {
        stage += line.find("#3366CC") != std::string::npos ? 1 : 0;
    }
    // The Flash 9 form's whole content area, and nothing else on the screen has that colour.
    // (The Flash 8 form plays the loader movie, whose stage is its own.)
    EXPECT_EQ(stage, 320 * 240);
}

TEST_F(MacRunnerTest, TheMovieEndsTheApplication)
{
    StartTwoForms();
    // Uses up the first evaluation's acknowledgement, so the exit call that follows is really run.
    Eval(0, PluginScript("kiv.hasEI(\"null\")"));
    Eval(0, PluginScript("kiv.Application.exit(\"000000\",\"<{kest}>\")"));
    std::vector<std::string> vRest;
    EXPECT_EQ(m_runner->Finish(vRest, std::chrono::seconds(20)), 0);
    // "ended 0" is the trace line of the host's clean end.
    EXPECT_NE(std::find(vRest.begin(), vRest.end(), "ended 0"), vRest.end());
}

// The lines of the stand-in's log that start with strPrefix.
std::vector<std::string> LogLines(const std::string& strLog, const std::string& strPrefix)
{
    // Splits at each line feed, and a last line without one is still checked. For "Write 0
    // 5\nX\nWrite 5 2" and the prefix "Write ", the result is "Write 0 5" and "Write 5 2".
    std::vector<std::string> vLines;
    std::size_t at = 0;
    while (at < strLog.size()) {
        const std::size_t end = strLog.find('\n', at);
        const std::string line = strLog.substr(at, end - at);
        if (line.rfind(strPrefix, 0) == 0) {
            vLines.push_back(line);
        }
        at = end == std::string::npos ? strLog.size() : end + 1;
    }
    return vLines;
}

// A command's standard output, its last line feed taken off.
std::string Output(const std::string& strCommand)
{
    // Reads the output in pieces of up to 255 characters; a command that cannot be started gives
    // an empty string. Only trailing line feeds are removed, so output of several lines, such as a
    // list of window ids, keeps the ones inside.
    std::string out;
    if (FILE* pipe = popen(strCommand.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            out += buffer;
        }
        pclose(pipe);
    }
    while (!out.empty() && out.back() == '\n') {
        out.pop_back();
    }
    return out;
}

// The size of a top-level X window from outside, decorations included.
std::pair<int, int> OuterSize(const std::string& strWindow)
{
    int width = 0;
    int height = 0;
    // The outer size is read from the "Geometry: WxH" text; without that text it stays 0 x 0.
    const std::string geometry = Output("xdotool getwindowgeometry " + strWindow);
    const std::size_t at = geometry.find("Geometry: ");
    if (at != std::string::npos) {
        std::sscanf(geometry.c_str() + at, "Geometry: %dx%d", &width, &height);
    }
    return {width, height};
}

// A user who opened the bundle from the file manager sees why nothing started: the box is there
// until the test presses its button, and the program then ends as a failed start-up.
TEST_F(MacRunnerTest, AFailedStartUpShowsItsReasonInAMessageBox)
{
    // No package is added, so start-up fails, and the error box is asked for.
    AddPlugin();
    Start("", true);
    // The panel is the one wide window; the other one of the program is its 64 x 64 icon.
    std::string strPanel;
    std::pair<int, int> size;
    // Up to 200 tries 100 ms apart, about 20 seconds, looking for a visible window of this process
    // that is wider than 200 pixels.
    for (int attempt = 0; attempt < 200 && strPanel.empty(); ++attempt) {
        std::istringstream windows(Output("xdotool search --onlyvisible --pid " +
                                          std::to_string(m_runner->GetProcess()) + " ."));
        for (std::string strWindow; std::getline(windows, strWindow);) {
            size = OuterSize(strWindow);
            if (size.first > 200) {
                strPanel = strWindow;
            }
        }
        if (strPanel.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    ASSERT_FALSE(strPanel.empty());
    // Its OK button sits in the lower right corner.
    Output("xdotool mousemove --sync --window " + strPanel + " " + std::to_string(size.first - 50) +
           " " + std::to_string(size.second - 18) + " sleep 0.2 mousedown 1 sleep 0.3 mouseup 1");
    std::vector<std::string> vRest;
    // Pressing OK ends the program with the same status as a failed start-up without the box.
    EXPECT_EQ(m_runner->Finish(vRest, std::chrono::seconds(20)), kStartupFailure);
    std::ifstream errors(m_dir / "stderr.txt");
    const std::string strErrors((std::istreambuf_iterator<char>(errors)),
                                std::istreambuf_iterator<char>());
    EXPECT_NE(strErrors.find("macrunner: start-up failed: no "), std::string::npos) << strErrors;
}

// Joins the name and its arguments with "!}}v{}!". Call("onFormChangeFocus", {"main", "true"})
// gives "onFormChangeFocus!}}v{}!main!}}v{}!true"; with no arguments it gives the name alone.
std::string Call(const std::string& strFunction, const std::vector<std::string>& vArguments)
{
    std::string call = strFunction;
    for (const std::string& argument : vArguments) {
        call += "!}}v{}!" + argument;
    }
    return call;
}

TEST_F(MacRunnerTest, WindowChangesReachTheMovieInItsEventQueue)
{
    package::PackageSource source = TwoForms();
    source.forms[1].windowTitle = "Second form";
    StartTwoForms(source);
    // Uses up the first evaluation's acknowledgement before the movie's calls matter.
    Eval(0, PluginScript("kiv.hasEI(\"null\")"));
    // Found by title from outside, as a window manager sees them: each its own form's.
    EXPECT_TRUE(Output("xdotool search --name '^Mac host$'").empty());
    const std::string main = Output("xdotool search --name '^Main form$'");
    const std::string second = Output("xdotool search --name '^Second form$'");
    ASSERT_FALSE(main.empty());
    ASSERT_FALSE(second.empty());
    // The decorations GNUstep draws itself: the outer size less the form's area.
    const auto outer = OuterSize(main);
    // The outer size less the 320 x 240 form area gives the decorations; an outer 320 x 262 would
    // give 0 and 22.
    const int borderWidth = outer.first - 320;
    const int borderHeight = outer.second - 240;
    // The screen height of the test's X server; the y origin of a move is counted up from this.
    // The full-screen test expects 1280 x 1024.
    const int screenHeight = 1024;
    // The main form starts as the key window.
    CollectUntil(0,
                 {Call("onAppChangeFocus", {"true"}), Call("onFormChangeFocus", {"main", "true"})});
    // After a resize to an outer 400 x 300, the movie hears the inner size first and the outer
    // size after it. With borders of 0 and 22, that is "main", "400", "278", "400", "300".
    // Minimize and restore are expected to carry the same numbers.
    const std::vector<std::string> size = {"main", std::to_string(400 - borderWidth),
                                           std::to_string(300 - borderHeight), "400", "300"};
    struct SCase
    {
        const char* name;
        std::string action;               // a shell command, or "user ..." for the stand-in
        std::vector<std::string> vMain;   // what the main form's movie collects
        std::vector<std::string> vSecond; // and the other form's, when not empty
    };
    // Each case acts on a window and waits for the events it should raise. For "moved" the y is
    // 1024 - 60 - outer height: 702 for an outer height of 262. For "zoomed" the outer size is the
    // whole 1280 x 1024 screen.
    const SCase kCases[] = {
        // A click makes a window key, as the user does it.
        {"the other form takes the keyboard",
         "xdotool mousemove --sync --window " + second + " 100 100 click 1",
         {Call("onAppChangeFocus", {"false"}), Call("onFormChangeFocus", {"main", "false"})},
         {Call("onFormChangeFocus", {"second", "true"}),
          Call("kiv.__dispatchEvent",
               {"FormChangeFocus", "Application", "", "status&lt;{z}&gt;true"})}},
        {"and gives it back",
         "xdotool mousemove --sync --window " + main + " 100 100 click 1",
         {Call("onAppChangeFocus", {"true"}), Call("onFormChangeFocus", {"main", "true"})},
         {Call("onFormChangeFocus", {"second", "false"})}},
        // The Mac reports the origin from the bottom of the screen.
        {"moved",
         "xdotool windowmove --sync " + main + " 40 60",
         {Call("onFormReposition",
               {"main", "40", std::to_string(screenHeight - 60 - outer.second)})},
         {}},
        {"resized",
         "xdotool windowsize --sync " + main + " 400 300",
         {Call("onFormResize", size)},
         {}},
        {"miniaturized",
         "user 0 miniaturize",
         {Call("onFormMinimize", size), Call("onAppMinimize", {"true"})},
         {}},
        {"back from the miniwindow",
         "user 0 deminiaturize",
         {Call("onFormRestore", size), Call("onAppRestore", {"true"})},
         {}},
        {"zoomed to the screen",
         "user 0 zoom",
         {Call("onFormMaximize",
               {"main", std::to_string(1280 - borderWidth),
                std::to_string(screenHeight - borderHeight), "1280", std::to_string(screenHeight)}),
          Call("onAppMaximize", {"true"})},
         {}},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.name);
        if (c.action.rfind("user ", 0) == 0) {
            EXPECT_EQ(Ask(c.action), "");
        } else {
            EXPECT_EQ(std::system(c.action.c_str()), 0);
        }
        // Each case collects for itself, so the events of earlier cases do not satisfy it.
        const std::vector<std::string> vMain = CollectUntil(0, c.vMain);
        EXPECT_NE(std::search(vMain.begin(), vMain.end(), c.vMain.begin(), c.vMain.end()),
                  vMain.end())
            << ::testing::PrintToString(vMain);
        // The other form's events are checked only when a case lists some.
        if (!c.vSecond.empty()) {
            const std::vector<std::string> vSecond = CollectUntil(1, c.vSecond);
            EXPECT_NE(
                std::search(vSecond.begin(), vSecond.end(), c.vSecond.begin(), c.vSecond.end()),
                vSecond.end())
                << ::testing::PrintToString(vSecond);
        }
    }
}

// Each case runs a host to its end. With the exit handler enabled, a quit or a click on the close
// box only reaches the movie as onAppExit, and the movie then exits; without the handler the
// request ends the program. Every case ends with status 0 and "ended 0".
TEST_F(MacRunnerTest, AQuitRequestGoesToTheMovieWhileItHandlesExit)
{
    struct SCase
    {
        const char* name;
        bool bHandler;
        const char* request; // what the user does to the main form
    };
    const SCase kCases[] = {
        {"quit with the handler", true, "quit"},
        {"close box with the handler", true, "close"},
        {"quit without it", false, "quit"},
        {"close box without it", false, "close"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.name);
        StartTwoForms();
        // The acknowledged first evaluation, so the handler call below is really run.
        Eval(0, PluginScript("kiv.hasEI(\"null\")"));
        if (c.bHandler) {
            Eval(0, PluginScript("kiv.Application.enableExitHandler(\"000000\",\"<{kest}>\")"));
        }
        EXPECT_EQ(Ask(std::string("user 0 ") + c.request), "");
        if (c.bHandler) {
            // Still running: the movie hears of it and ends the application when it will.
            const std::vector<std::string> vExpected = {Call("onAppExit", {"true"})};
            const std::vector<std::string> vEvents = CollectUntil(0, vExpected);
            EXPECT_NE(std::find(vEvents.begin(), vEvents.end(), vExpected[0]), vEvents.end())
                << ::testing::PrintToString(vEvents);
            Eval(0, PluginScript("kiv.Application.exit(\"000000\",\"<{kest}>\")"));
        }
        std::vector<std::string> vRest;
        EXPECT_EQ(m_runner->Finish(vRest, std::chrono::seconds(20)), 0);
        EXPECT_NE(std::find(vRest.begin(), vRest.end(), "ended 0"), vRest.end());
        // The connection, the plug-in link and the package are cleared for the next case:
        // StartTwoForms throws on an existing link, and Connect sets m_fd afresh.
        close(m_fd);
        m_fd = -1;
        fs::remove(m_app / "Resources" / "flash player.plugin");
        fs::remove(m_app / "Resources" / "kiv.dat");
    }
}

// The window's opacity as the X server holds it, 0 to 255; 255 when none is set.
int Opacity(const std::string& strWindow)
{
    // When the property is set, xprop prints "... = <number>". The value runs from 0 to 4294967295
    // and is scaled to 0 to 255 with rounding: 2147483648 gives 127.5, plus 0.5, which is 128.
    const std::string text = Output("xprop -id " + strWindow + " _NET_WM_WINDOW_OPACITY");
    const std::size_t at = text.find(" = ");
    if (at == std::string::npos) {
        return 255;
    }
    const double value = std::strtod(text.c_str() + at + 3, nullptr);
    return static_cast<int>(value / 4294967295.0 * 255.0 + 0.5);
}

// Parses "Position: x,y" from xdotool; the result is 0,0 when that text is absent.
std::pair<int, int> Position(const std::string& strWindow)
{
    int x = 0;
    int y = 0;
    const std::string geometry = Output("xdotool getwindowgeometry " + strWindow);
    const std::size_t at = geometry.find("Position: ");
    if (at != std::string::npos) {
        std::sscanf(geometry.c_str() + at, "Position: %d,%d", &x, &y);
    }
    return {x, y};
}

// For each set of form entries the test checks three things: the opacity the window reaches after
// any fade, whether a left drag moves the window, and which mouse records reach the plug-in.
TEST_F(MacRunnerTest, TheFormEntrySetsOpacityFadesAndWhatTheMouseButtonsDo)
{
    struct SCase
    {
        const char* name;
        int kind;
        int alpha;
        int fadeIn;
        int fadeDelay;
        int leftMouse;
        int rightMouse;
        int opacity;
        std::vector<std::string> vEvents; // the mouse records the movie gets for both buttons
        bool bLeftDrags;
    };
    const std::vector<std::string> vLeft = {"Event 1 modifiers=0000", "Event 2 modifiers=0080"};
    const std::vector<std::string> vRight = {"Event 1 modifiers=1000", "Event 2 modifiers=0080"};
    std::vector<std::string> vBoth = vLeft;
    vBoth.insert(vBoth.end(), vRight.begin(), vRight.end());
    // Kind 0 keeps full opacity whatever the alpha, and both buttons reach the movie. Kind 1 takes
    // the alpha. A mouse setting of 1 keeps that button's records from the plug-in. A left setting
    // of 2 makes the left button drag the window, so only the right button's records arrive.
    const SCase kCases[] = {
        {"a plain window neither fades nor shows through", 0, 128, 1, 1, 0, 0, 255, vBoth, false},
        {"alpha kind without fading, buttons ignored", 1, 128, 0, 1, 1, 1, 128, {}, false},
        {"alpha kind fading in, left button drags", 1, 200, 1, 1, 2, 0, 200, vRight, true},
        {"no delay: the opacity at once", 1, 160, 1, 0, 0, 0, 160, vBoth, false},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.name);
        package::PackageSource source = TwoForms();
        package::FormSource& form = source.forms[0];
        form.kind = c.kind;
        form.alpha = c.alpha;
        form.fadeIn = c.fadeIn;
        form.fadeDelay = c.fadeDelay;
        form.leftMouse = c.leftMouse;
        form.rightMouse = c.rightMouse;
        StartTwoForms(source);
        const std::string main = Output("xdotool search --name '^Main form$'");
        ASSERT_FALSE(main.empty());
        // A fade ends at the form's opacity.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Polls every 20 ms for up to 20 seconds, so a fade has time to reach its end value.
        while (Opacity(main) != c.opacity && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(Opacity(main), c.opacity);

        const auto before = Position(main);
        // Each step reaches the host before the next: the stand-in answers from the same loop.
        for (const std::string& step :
             {"mousemove --sync --window " + main + " 100 100 mousedown 1",
              std::string("mousemove_relative --sync 40 30"), std::string("mouseup 1"),
              std::string("click 3")}) {
            EXPECT_EQ(std::system(("xdotool " + step).c_str()), 0);
            // Each answered ask is a round trip through the host's loop made after the xdotool
            // step had returned.
            Ask("log");
            Ask("log");
        }
        const auto after = Position(main);
        // Only a dragging left button moves the window, and then by exactly the pointer's 40,30.
        EXPECT_EQ(after.first - before.first, c.bLeftDrags ? 40 : 0);
        EXPECT_EQ(after.second - before.second, c.bLeftDrags ? 30 : 0);
        // Once a later move has reached the movie, so have the clicks.
        Eval(0, PluginScript("kiv.hasEI(\"null\")"));
        // Moving the window to 600,400 acts as a marker. Once its reposition event reaches the
        // movie, the earlier clicks have too, and the log can be read.
        EXPECT_EQ(std::system(("xdotool windowmove --sync " + main + " 600 400").c_str()), 0);
        const std::vector<std::string> vMoved = {
            Call("onFormReposition",
                 {"main", "600", std::to_string(1024 - 400 - OuterSize(main).second)})};
        const std::vector<std::string> vEvents = CollectUntil(0, vMoved);
        EXPECT_NE(std::search(vEvents.begin(), vEvents.end(), vMoved.begin(), vMoved.end()),
                  vEvents.end())
            << ::testing::PrintToString(vEvents);
        EXPECT_EQ(LogLines(Ask("log"), "Event "), c.vEvents);
        if (c.bLeftDrags) {
            // The drag's own move must also have reached the movie, with the new position turned
            // the same way.
            const std::vector<std::string> vDragged = {
                Call("onFormReposition",
                     {"main", std::to_string(after.first),
                      std::to_string(1024 - after.second - OuterSize(main).second)})};
            EXPECT_NE(std::search(vEvents.begin(), vEvents.end(), vDragged.begin(), vDragged.end()),
                      vEvents.end())
                << ::testing::PrintToString(vEvents);
        }
        ::kill(static_cast<pid_t>(m_runner->GetProcess()), SIGKILL);
        // The host was killed at once, since this test does not check its end. The rest is the
        // same clean-up as in the quit test, so the next case can start.
        m_runner.reset();
        close(m_fd);
        m_fd = -1;
        fs::remove(m_app / "Resources" / "flash player.plugin");
        fs::remove(m_app / "Resources" / "kiv.dat");
    }
}

bool IsMapped(const std::string& strWindow)
{
    // xwininfo reports "IsViewable" as the map state of a window that is shown.
    return Output("xwininfo -id " + strWindow).find("IsViewable") != std::string::npos;
}

TEST_F(MacRunnerTest, EscapeHidesAFormThatClosesOnEscapeAndNoOther)
{
    package::PackageSource source = TwoForms();
    source.forms[1].windowTitle = "Second form";
    source.forms[1].escapeCloses = true;
    StartTwoForms(source);
    const std::string main = Output("xdotool search --name '^Main form$'");
    const std::string second = Output("xdotool search --name '^Second form$'");
    ASSERT_FALSE(main.empty());
    ASSERT_FALSE(second.empty());
    // The main form does not close on Escape: it stays, and so does the application.
    for (const std::string& window : {main, second}) {
        // Each window is clicked to make it key before Escape goes to it, the main form first.
        EXPECT_EQ(std::system(("xdotool mousemove --sync --window " + window +
                               " 100 100 click 1 key Escape")
                                  .c_str()),
                  0);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The form closed by Escape may take a moment to go; the wait is up to 20 seconds.
    while (IsMapped(second) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_FALSE(IsMapped(second));
    EXPECT_TRUE(IsMapped(main));
    // The host still answers for form 0, so the application is still running.
    EXPECT_NE(Ask("info 0"), "");
}

#ifdef KIV_SHELLMODULE_BUNDLE
TEST_F(MacRunnerTest, TheMovieRunsShellCommandsThroughTheExtensionInTheBundle)
{
    // The extension bundle is linked into Resources/extensions before the start, so the host finds
    // it there.
    fs::create_directories(m_app / "Resources" / "extensions");
    fs::create_directory_symlink(KIV_SHELLMODULE_BUNDLE,
                                 m_app / "Resources" / "extensions" / "shellmodule.bundle");
    StartTwoForms();
    Eval(0, PluginScript("kiv.hasEI(\"null\")"));
    // Builds "kiv.MacShell.<command>" with the form's six-digit id and an optional parameter after
    // "<{kest}>".
    const auto shell = [this](int form, const std::string& strCommand,
                              const std::string& strArgument = {}) {
        const std::string id = "00000" + std::to_string(form);
        return Eval(form, PluginScript("kiv.MacShell." + strCommand + "(\"" + id + "\",\"<{kest}>" +
                                       strArgument + "\")"));
    };
    struct SCase
    {
        const char* line;
        const char* output;
        const char* code;
    };
    // The output holds what the command wrote to stdout or to stderr, its line feed included. A
    // command killed by signal 9 reports 9 as its exit code and has no output.
    const SCase kCases[] = {
        {"printf 'two words'; exit 3", "&quot;two words&quot;", "3"},
        {"echo oops >&2", "&quot;oops\n&quot;", "0"},
        {"kill -9 $$", "&quot;&quot;", "9"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.line);
        // exec answers an empty string, and the reads right after it already see the command
        // finished.
        EXPECT_EQ(shell(0, "exec", c.line), "<string></string>");
        EXPECT_EQ(shell(0, "getoutput"), std::string("<string>") + c.output + "</string>");
        EXPECT_EQ(shell(0, "getexitCode"), std::string("<string>") + c.code + "</string>");
        EXPECT_EQ(shell(0, "getisRunning"), "<string>false</string>");
    }
    // One module for the application: the other form's movie sees the same last command.
    EXPECT_EQ(shell(1, "getexitCode"), "<string>9</string>");
}
#endif

#ifdef KIV_MENUSLOTS_BUNDLE
// The movies build the menu bar through an extension; the test then clicks its items on the X
// server as the user does. Only the main form hears the clicks, under the Mac's names for them.
TEST_F(MacRunnerTest, AMenuBarClickReachesTheMainFormsMovieUnderItsMacName)
{
    fs::create_directories(m_app / "Resources" / "extensions");
    fs::create_directory_symlink(KIV_MENUSLOTS_BUNDLE,
                                 m_app / "Resources" / "extensions" / "menuslots.bundle");
    AddPlugin();
    // Calls "kiv.Test.Form.slot" with the form's six-digit id. Within the parameter, the slot's
    // arguments are separated by "<{kestp}>".
    const auto slot = [this](int form, const std::string& strArguments) {
        return Eval(form, PluginScript("kiv.Test.Form.slot(\"00000" + std::to_string(form) +
                                       "\",\"<{kest}>" + strArguments + "\")"));
    };
    // A press and release on the spot where the stand-in finds the entry on screen.
    const auto click = [this](const std::string& strEntry) {
        // "where" answers "x y" for an entry that is on screen, or text such as "hidden" or "no
        // item". A tab separates a header from its item.
        const std::string point = Ask("where " + Escape(strEntry));
        EXPECT_NE(point.find(' '), std::string::npos) << strEntry << ": " << point;
        return point.find(' ') != std::string::npos &&
               std::system(
                   ("xdotool mousemove --sync " + point + " mousedown 1 sleep 0.1 mouseup 1")
                       .c_str()) == 0;
    };
    // Windows would drop the "(" and ")" instead of turning them into "_".
    const std::string strSaveAs = "Save_As_____Ctrl+S_";
    // A Flash 8 main form expects the dispatcher call before the direct one; a Flash 9 form
    // expects the direct call alone.
    const auto events = [](const std::string& strName, bool bDispatcher) {
        std::vector<std::string> vEvents;
        if (bDispatcher) {
            vEvents.push_back(Call("kiv.__dispatchEvent", {"MenuClick_" + strName, "Menu.Main", "",
                                                           "status&lt;{z}&gt;true"}));
        }
        vEvents.push_back(Call("onMenuClick_" + strName, {"true"}));
        return vEvents;
    };
    // A Flash 9 movie has no dispatcher: it collects the direct calls alone.
    for (const int mainVersion : {8, 9}) {
        SCOPED_TRACE("main form flash " + std::to_string(mainVersion));
        // From the second round on, the previous host is stopped before the next package is
        // written and started. The plug-in link from before the loop stays.
        if (m_runner) {
            close(m_fd);
            m_fd = -1;
            m_runner.reset();
        }
        package::PackageSource source = TwoForms();
        // The main form gets this round's version, and form 1 gets the other one.
        source.forms[0].swf = MakeMovie(mainVersion, 0x3366CC);
        source.forms[1].swf = MakeMovie(mainVersion == 8 ? 9 : 8, 0x11AA22);
        // GNUstep puts its menus at the top left of the screen: the forms keep clear of them.
        source.forms[0].x = 400;
        source.forms[1].x = 800;
        AddPackage(source);
        Start();
        // The link made before the loop stays, so the host is started without StartTwoForms, with
        // the same trace and connection checks done by hand.
        ASSERT_FALSE(TraceUntil("form 1 started").empty());
        ASSERT_TRUE(Connect());
        Eval(0, PluginScript("kiv.hasEI(\"null\")"));
        Eval(1, PluginScript("kiv.hasEI(\"null\")"));

        // The Mac makes the direct call whatever the menu type.
        slot(0, "mainMenu_setmenuType<{kestp}>frame");
        slot(0, "mainMenu_insertHeader<{kestp}>File");
        slot(0, "mainMenu_insertItem<{kestp}>File<{kestp}>&Save As... (Ctrl+S)");
        slot(0, "mainMenu_insertDivider<{kestp}>File");
        // The bar belongs to the application: the other form's movie adds to the same menu.
        slot(1, "mainMenu_insertItem<{kestp}>File<{kestp}>Open");
        slot(0, "mainMenu_itemChecked<{kestp}>File<{kestp}>Open<{kestp}>true");
        slot(0, "mainMenu_insertItem<{kestp}>File<{kestp}>Locked");
        slot(0, "mainMenu_itemEnabled<{kestp}>File<{kestp}>Locked<{kestp}>false");
        slot(0, "mainMenu_insertItem<{kestp}>File<{kestp}>Gone");
        slot(0, "mainMenu_removeItem<{kestp}>File<{kestp}>Gone");
        // GNUstep lays the application menu out in its own style; the movie's menu follows it.
        const std::string strBar = Ask("menus");
        const std::string strFile = " File[&Save As... (Ctrl+S)|-|Open*|Locked!]";
        EXPECT_NE(strBar.find("Quit macrunner"), std::string::npos) << strBar;
        ASSERT_GT(strBar.size(), strFile.size()) << strBar;
        EXPECT_EQ(strBar.substr(strBar.size() - strFile.size()), strFile) << strBar;
        // A removed item cannot be found on screen.
        EXPECT_EQ(Ask("where File\tGone"), "no item");

        // The header opens its menu beside the bar.
        ASSERT_TRUE(click("File"));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // "Open" reports "hidden" until the File menu is open; the wait is up to 10 seconds.
        while (Ask("where File\tOpen") == "hidden" && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // A disabled item takes the click and raises nothing.
        for (const char* item : {"&Save As... (Ctrl+S)", "Locked", "Open"}) {
            EXPECT_TRUE(click(std::string("File\t") + item)) << item;
        }
        // Save As and Open are expected together, in click order. Locked, clicked between them,
        // raises nothing, so they stay next to each other.
        std::vector<std::string> vExpected = events(strSaveAs, mainVersion == 8);
        const std::vector<std::string> vOpen = events("Open", mainVersion == 8);
        vExpected.insert(vExpected.end(), vOpen.begin(), vOpen.end());
        const std::vector<std::string> vMain = CollectUntil(0, vExpected);
        EXPECT_NE(std::search(vMain.begin(), vMain.end(), vExpected.begin(), vExpected.end()),
                  vMain.end())
            << ::testing::PrintToString(vMain);
        for (const std::string& call : vMain) {
            EXPECT_EQ(call.find("Locked"), std::string::npos) << call;
        }
        // Form 1 added an item but is not the main form, so no click reaches its movie.
        for (const std::string& call : Collect(1)) {
            EXPECT_EQ(call.find("MenuClick"), std::string::npos) << call;
        }
    }
}
#endif

// The stand-in's digest of a body.
std::string Digest(const std::string& text)
{
    CStandinDigest digest;
    digest.Add(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    const std::uint64_t hash = digest.Value();
    char out[20];
    std::snprintf(out, sizeof out, "fnv%016llx", static_cast<unsigned long long>(hash));
    return out;
}

// A first form whose movie is well over the head the stand-in keeps; compressed, its trace text
// is letters in no order, so the compressed body is still larger than that head.
package::PackageSource BigMovie(bool bCompress = false)
{
    package::PackageSource source = TwoForms();
    // Uncompressed, 100000 trace letters make the movie larger than three 30720-byte chunks.
    // Compressed, 300000 pseudo-random letters from a fixed seed keep it large, and the same on
    // every run.
    swf::MovieSettings settings;
    settings.version = 9;
    settings.background = 0x3366CC;
    settings.compress = bCompress;
    settings.traceText.assign(100000, 'k');
    if (bCompress) {
        std::uint32_t seed = 12345;
        settings.traceText.resize(300000);
        for (char& c : settings.traceText) {
            // A multiply-and-add step on 32 bits; the top byte modulo 26 picks the letter.
            seed = seed * 1664525U + 1013904223U;
            c = static_cast<char>('a' + (seed >> 24) % 26);
        }
    }
    std::string error;
    source.forms[0].swf.clear();
    EXPECT_TRUE(swf::BuildMovie(settings, source.forms[0].swf, error)) << error;
    return source;
}

// The host writes the movie in pieces of at most 30720 bytes, at offsets 0, 30720, 61440 and
// 92160, the last holding the rest. Only the first four writes are compared.
TEST_F(MacRunnerTest, TheMovieGoesInChunksOfAtMost30720Bytes)
{
    const package::PackageSource source = BigMovie();
    const std::size_t size = source.forms[0].swf.size();
    StartTwoForms(source);
    std::vector<std::string> vWrites = LogLines(Ask("log"), "Write ");
    vWrites.resize(std::min<std::size_t>(vWrites.size(), 4));
    EXPECT_EQ(vWrites,
              (std::vector<std::string>{"Write 0 30720", "Write 30720 30720", "Write 61440 30720",
                                        "Write 92160 " + std::to_string(size - 92160)}));
    // Unscrambled chunk by chunk from the package, the movie still arrives byte for byte, and
    // the stand-in finds its stage colour in the head it keeps.
    const std::string strMovie(source.forms[0].swf.begin(), source.forms[0].swf.end());
    const std::string info = Ask("info 0");
    EXPECT_NE(info.find(" movie=" + std::to_string(size) + " stage=#3366cc "), std::string::npos)
        << info;
    // The digest over every byte shows that nothing was lost or changed between chunks.
    EXPECT_NE(info.find(" digest=" + Digest(strMovie)), std::string::npos) << info;
}

// The stand-in keeps only the head of a large movie: compressed, that head inflates only so far,
// and the stage colour is still found there (the plain case is the chunk test's).
TEST_F(MacRunnerTest, ALargeCompressedMovieArrivesWholeAndShowsItsStage)
{
    const package::PackageSource source = BigMovie(true);
    const Bytes& movie = source.forms[0].swf;
    // A compressed movie starts with "C", and this one is over 65536 bytes.
    ASSERT_EQ(movie[0], 'C');
    ASSERT_GT(movie.size(), 65536u);
    StartTwoForms(source);
    const std::string info = Ask("info 0");
    EXPECT_NE(info.find(" movie=" + std::to_string(movie.size()) + " stage=#3366cc "),
              std::string::npos)
        << info;
    EXPECT_NE(info.find(" digest=" + Digest(std::string(movie.begin(), movie.end()))),
              std::string::npos)
        << info;
}

TEST_F(MacRunnerTest, APlugInThatTakesNoMoreEndsTheMovieStream)
{
    // In this mode the plug-in takes nothing after 40000 bytes: the first write is still 30720
    // bytes, the movie stops at 40000, and the stream is destroyed with reason 0.
    StartTwoForms(BigMovie(), "stall-after=40000");
    const std::string strLog = Ask("log");
    // Its answer caps the first write; then it stalls and the stream ends as complete.
    EXPECT_EQ(LogLines(strLog, "Write ").front(), "Write 0 30720");
    EXPECT_NE(Ask("info 0").find(" movie=40000 "), std::string::npos);
    EXPECT_EQ(LogLines(strLog, "DestroyStream ").front(), "DestroyStream 0");
}

TEST_F(MacRunnerTest, APlugInThatRefusesItsInstanceOrStreamLeavesTheFormUnstarted)
{
    // The plug-in refuses either the new instance or the movie stream. Either way the application
    // launches but form 0 never starts, and the trace ends on the failure line.
    const std::pair<const char*, const char*> kCases[] = {
        {"refuse-new", "form 0 plug-in refused the instance"},
        {"refuse-stream", "form 0 movie stream failed"},
    };
    for (const auto& [mode, failure] : kCases) {
        SCOPED_TRACE(mode);
        // Link and package are made again each round, removed first so the link can be created.
        fs::remove(m_app / "Resources" / "flash player.plugin");
        AddPlugin();
        fs::remove(m_app / "Resources" / "kiv.dat");
        AddPackage(TwoForms());
        Start(mode);
        // The forms are shown after the launch: their first redraw tries the plug-in.
        const std::vector<std::string> vTrace = TraceUntil(failure);
        ASSERT_FALSE(vTrace.empty());
        EXPECT_EQ(vTrace.back(), failure);
        EXPECT_NE(std::find(vTrace.begin(), vTrace.end(), "launched"), vTrace.end());
        EXPECT_EQ(std::find(vTrace.begin(), vTrace.end(), "form 0 started"), vTrace.end());
        ::kill(static_cast<pid_t>(m_runner->GetProcess()), SIGTERM);
        // The host was stopped with SIGTERM, and is released here before the next round.
        m_runner.reset();
    }
}

TEST_F(MacRunnerTest, LocalFilesAskedForByUrlArePushedAtOnce)
{
    // Local URLs are read beside the application bundle.
    fs::create_directories(m_dir / "data");
    // Files in the test folder, which holds the bundle: one in a subfolder, one with a space in
    // its name.
    std::ofstream(m_dir / "data" / "list.xml") << "<list/>";
    std::ofstream(m_dir / "a b.txt") << "spaced";
    std::ofstream(m_dir / "top.txt") << "top";
    StartTwoForms();
    struct SCase
    {
        const char* url;
        const char* answer;
        const char* stream; // the stream line the stand-in reports, empty for none
    };
    const SCase kCases[] = {
        {"data/list.xml", "0", "data/list.xml bytes=7 reason=0 content=<list/>"},
        {"http://kiv/data/list.xml", "0",
         "http://kiv/data/list.xml bytes=7 reason=0 content=<list/>"},
        {"a%20b.txt?v=2", "0", "a%20b.txt?v=2 bytes=6 reason=0 content=spaced"},
        // Missing where it says, found by its last component beside the bundle.
        {"deeper/missing/top.txt", "0", "deeper/missing/top.txt bytes=3 reason=0 content=top"},
        {"missing.txt", "1", "missing.txt bytes=0 reason=1 content="},
        {"javascript:alert(1)", "10", ""},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.url);
        const std::string before = Ask("streams 0");
        EXPECT_EQ(Ask(std::string("geturl 0 ") + c.url), c.answer);
        const std::string after = Ask("streams 0");
        // Only the new stream lines count: the list after the request less the list before it.
        EXPECT_EQ(after.substr(before.size()), *c.stream != 0 ? c.stream + std::string("\n") : "");
    }
    const std::string strLog = Ask("log");
    // Each local request that made a stream also gets a URL notification with its result; the
    // javascript: one gets none.
    EXPECT_EQ(LogLines(strLog, "URLNotify "),
              (std::vector<std::string>{
                  "URLNotify data/list.xml 0", "URLNotify http://kiv/data/list.xml 0",
                  "URLNotify a%20b.txt?v=2 0", "URLNotify deeper/missing/top.txt 0",
                  "URLNotify missing.txt 1"}));
}

// A loader connecting to the Flash 8 form's port, as the loader movie does.
int ConnectLoader(int port)
{
    // Returns the connected socket, or -1 when nothing listens.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The loader's next message, up to its zero byte.
std::string NextLoaderMessage(int fd, std::string& buffer)
{
    // Messages end in a zero byte, as CLoaderSocket frames them. An empty string means 10 seconds
    // without data, or the end of the connection.
    for (;;) {
        const std::size_t end = buffer.find('\0');
        if (end != std::string::npos) {
            std::string message = buffer.substr(0, end);
            buffer.erase(0, end + 1);
            return message;
        }
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 10000) <= 0) {
            return {};
        }
        char chunk[4096];
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n <= 0) {
            return {};
        }
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

TEST_F(MacRunnerTest, TheFlash8FormPushesItsEventsToTheConnectedLoaderOnly)
{
    StartTwoForms();
    const std::string startTimer = "kiv.Application.Timer.start(\"000001\",\"<{kest}>";
    Eval(1, PluginScript("kiv.hasEI(\"null\")")); // the plug-in's own first evaluation
    // Raised before any loader is there: it waits for collectEvents and is never pushed.
    Eval(1, PluginScript(startTimer + "3<{kestp}>10<{kestp}>false\")"));
    std::string collected;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls for up to 10 seconds until timer 3's event shows up among the collected calls.
    while (collected.find("onAppTimer3") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        collected +=
            Eval(1, PluginScript("kiv.Application.collectEvents(\"000001\",\"<{kest}>\")"));
    }
    EXPECT_NE(collected.find("onAppTimer3!}}v{}!0"), std::string::npos) << collected;

    // 50001 is 50000 plus form 1's id.
    const int loader = ConnectLoader(50001);
    ASSERT_GE(loader, 0);
    // Waits until the form has accepted the connection, so timer 4 is raised with a loader
    // present.
    const auto vTrace = TraceUntil("form 1 loader: accepted connection from loader 127.0.0.1:");
    ASSERT_FALSE(vTrace.empty());
    Eval(1, PluginScript(startTimer + "4<{kestp}>10<{kestp}>false\")"));
    std::string buffer;
    std::vector<std::string> vMessages;
    const std::string strTimer4 = "kiv.__callFunction!}}^{}!onAppTimer4!}}v{}!0";
    // Reads until timer 4's message arrives, or an empty one (a time-out or close). Every message
    // read must be a pushed call, and none may be timer 3's.
    while (vMessages.empty() || (vMessages.back() != strTimer4 && !vMessages.back().empty())) {
        vMessages.push_back(NextLoaderMessage(loader, buffer));
    }
    close(loader);
    EXPECT_EQ(vMessages.back(), strTimer4);
    for (const std::string& message : vMessages) {
        EXPECT_EQ(message.rfind("kiv.__callFunction!}}^{}!", 0), 0U) << message;
        EXPECT_EQ(message.find("Timer3"), std::string::npos) << message;
    }
    // Pushed events still wait in the queue for polling.
    EXPECT_NE(Eval(1, PluginScript("kiv.Application.collectEvents(\"000001\",\"<{kest}>\")"))
                  .find("onAppTimer4"),
              std::string::npos);
}

TEST_F(MacRunnerTest, AFormWhoseLoaderPortIsTakenSaysSoAndStillRuns)
{
    // Another program holds form 1's port before the application starts.
    const int holder = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(50001);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is bound and listening before the host starts, so form 1 cannot bind it.
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(holder, 1), 0);
    StartTwoForms();
    // Held through the whole start, so the failure has been written by now.
    close(holder);
    std::ifstream errors(m_dir / "stderr.txt");
    const std::string strErrors((std::istreambuf_iterator<char>(errors)),
                                std::istreambuf_iterator<char>());
    // The stderr line joins the form id, the port and the socket's own failure text.
    EXPECT_NE(
        strErrors.find("kiv: form 1 has no loader channel: port 50001: Socket: Bind failed: "),
        std::string::npos)
        << strErrors;
    EXPECT_EQ(strErrors.find("form 0 has no loader channel"), std::string::npos) << strErrors;
    // The form answers its movie all the same.
    Eval(1, PluginScript("kiv.hasEI(\"null\")")); // the plug-in's own first evaluation
    // The second evaluation is run, not acknowledged, and answered like any other.
    EXPECT_EQ(Eval(1, PluginScript("kiv.hasEI(\"null\")")), "<string>yes</string>");
}

// The loopback servers of the network tests, with a certificate for localhost whose authority is
// the "cacert.pem" of the application's Resources folder.
class CNetServers
{
public:
    CNetServers(const fs::path& dir, const fs::path& resources)
    {
        // Makes a self-signed certificate for localhost in the test folder and copies it to
        // Resources as cacert.pem.
        const std::string command =
            "cd '" + dir.string() +
            "' && openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 2 "
            "-subj /CN=localhost -addext subjectAltName=DNS:localhost >/dev/null 2>&1 && "
            "cp cert.pem '" +
            (resources / "cacert.pem").string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        // The server's first line, "http N https M", gives its two ports; they stay 0 when the
        // line never comes.
        EXPECT_TRUE(m_server.Start(KIV_PYTHON, {KIV_NETSERVER}, {}, dir.string()));
        const auto vLines = m_server.ReadUntil("http ", std::chrono::seconds(20));
        EXPECT_FALSE(vLines.empty());
        if (!vLines.empty()) {
            std::sscanf(vLines.back().c_str(), "http %d https %d", &m_http, &m_https);
        }
    }
    std::string Http(const std::string& strPath) const
    {
        return "http://127.0.0.1:" + std::to_string(m_http) + strPath;
    }
    std::string Https(const std::string& strHost, const std::string& strPath) const
    {
        return "https://" + strHost + ":" + std::to_string(m_https) + strPath;
    }
    int HttpPort() const { return m_http; }

private:
    CRunnerProcess m_server;
    int m_http = 0;
    int m_https = 0;
};

// The stand-in digests a stream as its writes come: the split must not matter.
TEST(StandinDigestTest, TheDigestDoesNotDependOnHowTheBytesArrive)
{
    // 100003 bytes, not a multiple of any split tried, so the last piece is short: 1 byte with
    // split 3, and 7843 bytes with split 30720.
    std::vector<unsigned char> bytes(100003);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<unsigned char>((i * 7 + i / 251) & 0xFF);
    }
    CStandinDigest whole;
    whole.Add(bytes.data(), bytes.size());
    for (const std::size_t split : {1, 3, 8, 13, 31, 32, 30720}) {
        CStandinDigest pieces;
        for (std::size_t at = 0; at < bytes.size(); at += split) {
            pieces.Add(bytes.data() + at, std::min(split, bytes.size() - at));
        }
        EXPECT_EQ(pieces.Value(), whole.Value()) << split;
    }
    // Every byte counts, wherever it lies.
    for (const std::size_t at : {std::size_t{0}, std::size_t{9}, bytes.size() - 1}) {
        std::vector<unsigned char> changed = bytes;
        // Flips the lowest bit at the first byte, the tenth, and the last.
        changed[at] ^= 1;
        CStandinDigest other;
        other.Add(changed.data(), changed.size());
        EXPECT_NE(other.Value(), whole.Value()) << at;
    }
}

// The stand-in's line for a network stream that ended well.
std::string StreamLine(const std::string& strUrl, const std::string& strBody)
{
    // Bodies over 4096 bytes appear as their digest; shorter ones appear as they are.
    return strUrl + " bytes=" + std::to_string(strBody.size()) +
           " reason=0 content=" + (strBody.size() > 4096 ? Digest(strBody) : strBody) + "\n";
}

class MacRunnerNetTest : public MacRunnerTest
{
protected:
    // Asks through "the movie" of form 0, then waits for the stream the update tick delivers.
    std::string Request(const std::string& strCommand)
    {
        // Snapshots the stream list, then sends the request, which must answer "0". It then polls
        // every 20 ms for up to 30 seconds until the list grows, and returns only the new part,
        // which is empty if nothing came.
        const std::string before = Ask("streams 0");
        EXPECT_EQ(Ask(strCommand), "0") << strCommand;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::string after = before;
        while (after == before && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            after = Ask("streams 0");
        }
        return after.substr(before.size());
    }
};

TEST_F(MacRunnerNetTest, NetworkBodiesReachThePlugInAsStreamsOnTheUpdateTick)
{
    CNetServers servers(m_dir, m_app / "Resources");
    StartTwoForms();
    // 20 << 20 is 20971520 bytes, the size named in the "/big/" path; each byte is (i mod 64256)
    // mod 251.
    std::string pattern(20U << 20, '\0');
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        pattern[i] = static_cast<char>((i % (251 * 256)) % 251);
    }
    const std::string refused = "http://127.0.0.1:1/none";
    struct SCase
    {
        const char* name;
        std::string command;
        std::string stream;
    };
    // The query is not part of the stream's URL, and a redirect keeps the URL that was asked for.
    // A not-found page, a refused connection and a certificate for another name all end with
    // reason 0 and whatever body came. The post sends a header line and its body after a tab.
    const SCase kCases[] = {
        {"get", "geturl 0 " + servers.Http("/hello"),
         StreamLine(servers.Http("/hello"), "hello Mozilla")},
        {"query dropped", "geturl 0 " + servers.Http("/hello?x=1"),
         StreamLine(servers.Http("/hello"), "hello Mozilla")},
        {"post", "posturl 0 " + servers.Http("/echo") + "\tX-One: a\\r\\n\\r\\nfields",
         StreamLine(servers.Http("/echo"), "method=POST\nX-One=a\nX-Two=\nContent-Type="
                                           "application/x-www-form-urlencoded\nbody=fields")},
        {"not found", "geturl 0 " + servers.Http("/missing"),
         StreamLine(servers.Http("/missing"), "not here")},
        {"redirect", "geturl 0 " + servers.Http("/moved"),
         StreamLine(servers.Http("/moved"), "moved away")},
        {"refused", "geturl 0 " + refused, StreamLine(refused, "")},
        {"https", "geturl 0 " + servers.Https("localhost", "/hello"),
         StreamLine(servers.Https("localhost", "/hello"), "hello Mozilla")},
        {"certificate for another name", "geturl 0 " + servers.Https("127.0.0.1", "/hello"),
         StreamLine(servers.Https("127.0.0.1", "/hello"), "")},
        {"20 MB", "geturl 0 " + servers.Http("/big/20971520"),
         StreamLine(servers.Http("/big/20971520"), pattern)},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Request(c.command), c.stream);
    }
    // Network requests end with their stream alone: no URL notification follows.
    EXPECT_EQ(LogLines(Ask("log"), "URLNotify "), std::vector<std::string>{});
}

TEST_F(MacRunnerNetTest, RequestsGoThroughTheProxyOfTheEnvironment)
{
    CNetServers servers(m_dir, m_app / "Resources");
    const std::string proxy = "127.0.0.1:" + std::to_string(servers.HttpPort());
    // Set before the start so the host inherits it, and removed right after so later tests do not.
    setenv("http_proxy", proxy.c_str(), 1);
    StartTwoForms();
    unsetenv("http_proxy");
    Eval(0, PluginScript("kiv.hasEI(\"null\")"));
    // The movie reads back the proxy's port from that variable.
    EXPECT_EQ(Eval(0, PluginScript("kiv.Application.getHttpProxyPort(\"000000\",\"<{kest}>\")")),
              "<string>&quot;" + std::to_string(servers.HttpPort()) + "&quot;</string>");
    const std::string url = "http://example.invalid/data.xml";
    // Only the proxy can answer for example.invalid, and no credentials go with the request until
    // the movie sets them.
    EXPECT_EQ(Request("geturl 0 " + url), StreamLine(url, "proxied " + url + " auth=none"));
    Eval(0, PluginScript("kiv.Application.setProxyUsername(\"000000\",\"<{kest}>user\")"));
    Eval(0, PluginScript("kiv.Application.setProxyPassword(\"000000\",\"<{kest}>pass\")"));
    // Once the movie has set a user name and password, the proxy sees Basic credentials built from
    // them.
    EXPECT_EQ(Request("geturl 0 " + url),
              StreamLine(url, "proxied " + url + " auth=Basic dXNlcjpwYXNz"));
}

TEST_F(MacRunnerNetTest, TransfersStillRunningAtTheEndAreStoppedAndJoined)
{
    CNetServers servers(m_dir, m_app / "Resources");
    StartTwoForms();
    // A slow transfer and an endless one are still running when the movie exits. The host must
    // stop them and still end with status 0 within 20 seconds.
    EXPECT_EQ(Ask("geturl 0 " + servers.Http("/slow")), "0");
    EXPECT_EQ(Ask("geturl 0 " + servers.Http("/endless")), "0");
    Eval(0, PluginScript("kiv.hasEI(\"null\")"));
    Eval(0, PluginScript("kiv.Application.exit(\"000000\",\"<{kest}>\")"));
    std::vector<std::string> vRest;
    EXPECT_EQ(m_runner->Finish(vRest, std::chrono::seconds(20)), 0);
    EXPECT_NE(std::find(vRest.begin(), vRest.end(), "ended 0"), vRest.end());
}

TEST_F(MacRunnerTest, SayReturnsAtOnceAndSpeaksOnItsOwnThread)
{
    StartTwoForms();
    Eval(0, PluginScript("kiv.hasEI(\"null\")"));
    const std::string say = "kiv.Application.say(\"000000\",\"<{kest}>";
    // An empty text and "hello" both answer an empty string at once.
    EXPECT_EQ(Eval(0, PluginScript(say + "\")")), "<string></string>");
    EXPECT_EQ(Eval(0, PluginScript(say + "hello\")")), "<string></string>");
    // Whether this machine can speak or not, the movie goes on being answered meanwhile.
    EXPECT_EQ(Eval(0, PluginScript("kiv.Application.getGlobalVar(\"000000\",\"<{kest}>plain\")")),
              "<string>&quot;as is&quot;</string>");
    const auto vTrace = TraceUntil("speech ");
    ASSERT_FALSE(vTrace.empty());
    // The speech thread reports one of these two lines, depending on the machine.
    EXPECT_TRUE(vTrace.back() == "speech ready" || vTrace.back() == "speech unavailable")
        << vTrace.back();
    Eval(0, PluginScript("kiv.Application.exit(\"000000\",\"<{kest}>\")"));
    std::vector<std::string> vRest;
    EXPECT_EQ(m_runner->Finish(vRest, std::chrono::seconds(20)), 0);
}

// Asks until the answer satisfies bDone or a generous deadline passes; the last answer.
template <typename Done> std::string AskUntil(const std::function<std::string()>& ask, Done bDone)
{
    // Asks once, then again every 20 ms until the deadline. The last answer comes back even when
    // bDone never held, so the caller's check prints it.
    std::string answer = ask();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!bDone(answer) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        answer = ask();
    }
    return answer;
}

TEST_F(MacRunnerTest, NullEventsReachEveryStartedPlugInUntilItsEventsAreSuspended)
{
    StartTwoForms();
    const auto nulls = [this](int instance) {
        return std::atoi(Ask("nulls " + std::to_string(instance)).c_str());
    };
    for (const int instance : {0, 1}) {
        SCOPED_TRACE(instance);
        // Each plug-in must have seen at least one null event.
        const std::string count = AskUntil([&] { return std::to_string(nulls(instance)); },
                                           [](const std::string& n) { return n != "0"; });
        EXPECT_NE(count, "0");
    }
    EXPECT_EQ(Ask("view 0 suspend"), "");
    // Counts taken right after view 0 is suspended.
    const int held = nulls(0);
    const int other = nulls(1);
    // Long enough for several ticks of a timer that did not stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // After 300 ms view 0's count must not have moved, while view 1's must have grown.
    EXPECT_EQ(nulls(0), held);
    EXPECT_GT(nulls(1), other);
    EXPECT_EQ(Ask("view 0 resume"), "");
    // After the resume, view 0's count must pass the value it held.
    const std::string resumed =
        AskUntil([&] { return std::to_string(nulls(0)); },
                 [held](const std::string& n) { return std::atoi(n.c_str()) > held; });
    EXPECT_GT(std::atoi(resumed.c_str()), held);
}

TEST_F(MacRunnerTest, FilesDroppedOnAFormReachItsMovieUnlessTheFormRefusesDrops)
{
    StartTwoForms();
    Eval(0, PluginScript("kiv.hasEI(\"null\")"));
    struct SCase
    {
        const char* name;
        int form;
        const char* viewAction; // sent to the form's view before the drop, when not empty
        std::string paths;      // tab separated, in drop order
        bool bAccepted;
        std::vector<std::string> vEvents; // what the movie collects
    };
    // Paths go tab separated through Escape, which doubles each backslash on the way. onDragDrop
    // joins the paths with "|".
    const SCase kCases[] = {
        // The Flash 9 main form has no dispatcher: it hears of the drop only by name.
        {"the main form takes drops from the start",
         0,
         "",
         "/tmp/one file.txt\t/tmp/b\\c.swf",
         true,
         {Call("onDragDrop", {"/tmp/one file.txt|/tmp/b\\c.swf"})}},
        // The Flash 8 form's answers come with every backslash escaped once more; the event
        // itself doubles them in the array.
        {"the other one too, with the dispatch event",
         1,
         "",
         "/tmp/a.txt\t/tmp/b\\c.swf",
         true,
         {Call("onDragDrop", {"/tmp/a.txt|/tmp/b\\\\c.swf"}),
          Call("kiv.__dispatchEvent",
               {"DragDrop", "Application", "",
                "files&lt;{z}&gt;[&quot;/tmp/a.txt&quot;,&quot;/tmp/b\\\\\\\\c.swf&quot;]"})}},
        {"a form refuses drops once it says so", 1, "dndDisable", "/tmp/refused", false, {}},
        {"and takes them again",
         1,
         "dndEnable",
         "/tmp/taken",
         true,
         {Call("onDragDrop", {"/tmp/taken"}),
          Call("kiv.__dispatchEvent",
               {"DragDrop", "Application", "", "files&lt;{z}&gt;[&quot;/tmp/taken&quot;]"})}},
    };
    std::vector<std::string> vAll;
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string instance = std::to_string(c.form);
        // "dndDisable" or "dndEnable" goes to the view before the drop.
        if (*c.viewAction != '\0') {
            EXPECT_EQ(Ask("view " + instance + " " + c.viewAction), "");
        }
        EXPECT_EQ(Ask("drop " + instance + " " + Escape(c.paths)),
                  c.bAccepted ? "accepted" : "refused");
        if (c.bAccepted) {
            const std::vector<std::string> vEvents = CollectUntil(c.form, c.vEvents);
            EXPECT_NE(
                std::search(vEvents.begin(), vEvents.end(), c.vEvents.begin(), c.vEvents.end()),
                vEvents.end())
                << ::testing::PrintToString(vEvents);
            // Every accepted drop's events are kept for the final check.
            vAll.insert(vAll.end(), vEvents.begin(), vEvents.end());
        }
    }
    // Events are queued as they are raised: a refused drop would have come before the next one.
    for (const std::string& event : vAll) {
        EXPECT_EQ(event.find("refused"), std::string::npos) << event;
    }
}

TEST_F(MacRunnerTest, FullScreenLendsTheMainViewToABorderlessWindowAndTakesItBack)
{
    StartTwoForms();
    Eval(0, PluginScript("kiv.hasEI(\"null\")"));
    const auto window = [this] { return Ask("window 0"); };
    const auto info = [this] { return Ask("info 0"); };
    // The main form starts as the key window.
    const std::string original = AskUntil(
        window, [](const std::string& s) { return s.find(" key=1") != std::string::npos; });
    // At first the view sits inside its own window: content baseView, no screen windows, and the
    // menu shown.
    ASSERT_NE(original.find("content=baseView screenwindows=0 menu=1"), std::string::npos)
        << original;
    // In full screen the window is borderless, 1280 x 1024, black, and key. The view becomes its
    // content and the menu is hidden.
    const std::string fullScreen =
        "frame=1280x1024 borderless=1 key=1 black=1 content=kiv_view screenwindows=1 menu=0";
    // Back in its own window, the view is that window's content.
    std::string back = original;
    // "baseView" has 8 characters; it is replaced by "kiv_view".
    back.replace(back.find("baseView"), 8, "kiv_view");
    struct SCase
    {
        const char* name;
        const char* flag;
        std::string window; // the window the movie draws into
        const char* size;   // the movie's area
    };
    // "false" changes nothing outside full screen, and a second "true" keeps full screen. "TRUE"
    // in the last case leaves full screen, so only the exact text "true" turns it on.
    const SCase kCases[] = {
        {"off while not in full screen", "false", original, "window=320x240"},
        {"on", "true", fullScreen, "window=1280x1024"},
        {"on again", "true", fullScreen, "window=1280x1024"},
        {"off", "false", back, "window=320x240"},
        {"any other text is off", "true", fullScreen, "window=1280x1024"},
        {"", "TRUE", back, "window=320x240"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.name);
        Eval(0, PluginScript("kiv.Application.switchFullScreen(\"000000\",\"<{kest}>" +
                             std::string(c.flag) + "\")"));
        // Polls until the window description is exactly the expected one; a mismatch after 20
        // seconds is printed.
        EXPECT_EQ(AskUntil(window, [&c](const std::string& s) { return s == c.window; }), c.window);
        const std::string text = AskUntil(
            info, [&c](const std::string& s) { return s.find(c.size) != std::string::npos; });
        EXPECT_NE(text.find(c.size), std::string::npos) << text;
    }
    // A run that ends in full screen ends as cleanly.
    Eval(0, PluginScript("kiv.Application.switchFullScreen(\"000000\",\"<{kest}>true\")"));
    // The run is ended while in full screen and must still exit with status 0.
    EXPECT_EQ(AskUntil(window, [&](const std::string& s) { return s == fullScreen; }), fullScreen);
    Eval(0, PluginScript("kiv.Application.exit(\"000000\",\"<{kest}>\")"));
    std::vector<std::string> vRest;
    EXPECT_EQ(m_runner->Finish(vRest, std::chrono::seconds(20)), 0);
}

} // namespace
} // namespace kiv::macrunner::test
