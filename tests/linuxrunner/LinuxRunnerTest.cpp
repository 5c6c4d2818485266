// End-to-end runs of linuxrunner on a virtual X display: packages written by the package writer
// with the Haxe test movie (or an assembled Flash 8 movie behind the loader), the runner started
// as a child process with its bridge trace on stdout, and what the movie reported, what the
// screen shows and what is left in the temporary folder checked from outside.
#include "../headlessrunner/RunnerProcess.h"

#include "avm1/ActionAssembler.h"
#include "avm1/Avm1Movie.h"
#include "package/PackageSource.h"
#include "package/PackageWriter.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kiv::linuxhost::test {
namespace {

namespace fs = std::filesystem;
using headless::test::CRunnerProcess;
using Bytes = std::vector<unsigned char>;
using namespace std::chrono_literals;

// Every character the wire format escapes, a line break and text beyond ASCII (the movie's copy
// is in movies/BridgeTest.hx).
const std::string kTricky = "a,b \"q\" & @ <x> \\ /\nline2 \xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80'";

Bytes ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs a command line, returns its stdout (trimmed of the last line break).
std::string Capture(const std::string& strCommand)
{
    std::string strOut;
    FILE* pPipe = popen(strCommand.c_str(), "r");
    if (pPipe == nullptr) {
        return strOut;
    }
    std::array<char, 4096> buffer{};
    std::size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pPipe)) > 0) {
        strOut.append(buffer.data(), got);
    }
    pclose(pPipe);
    while (!strOut.empty() && (strOut.back() == '\n' || strOut.back() == '\r')) {
        strOut.pop_back();
    }
    return strOut;
}

// An X server of the test's own, on a display number it picks itself.
class CVirtualDisplay
{
public:
    bool Start()
    {
        int fds[2];
        if (pipe(fds) != 0) {
            return false;
        }
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            const std::string strFd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", strFd.c_str(), "-screen", "0", "1024x768x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string strNumber;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') {
            strNumber += c;
        }
        close(fds[0]);
        if (strNumber.empty()) {
            return false;
        }
        m_strDisplay = ":" + strNumber;
        return true;
    }
    ~CVirtualDisplay()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    const std::string& Name() const { return m_strDisplay; }

private:
    pid_t m_pid = -1;
    std::string m_strDisplay;
};

class LinuxRunnerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_display.Start()) << "Xvfb did not start";
        char pattern[] = "/tmp/kivlinuxXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        fs::create_directories(m_root / "tmp");
        fs::create_directories(m_root / "home");
    }
    void TearDown() override
    {
        std::error_code error;
        fs::remove_all(m_root, error);
    }

    static package::FormSource Form(const std::string& name, Bytes swf)
    {
        package::FormSource form;
        form.name = name;
        form.x = 40;
        form.y = 50;
        form.width = 200;
        form.height = 150;
        form.style = 1;
        form.swf = std::move(swf);
        form.windowTitle = name;
        return form;
    }

    static package::PackageSource Package(std::vector<package::FormSource> forms)
    {
        package::PackageSource source;
        source.title = "";
        // Enciphered variables hold the Mac flavour's wide text.
        source.wideCharSize = 4;
        source.forms = std::move(forms);
        source.globalVars.push_back({kTricky, "value of " + kTricky});
        source.globalVars.push_back({"plain", "value"});
        package::BinarySource file;
        const std::string strText = "Hello, library\n";
        file.data.assign(strText.begin(), strText.end());
        source.files.emplace_back("hello.txt", file);
        return source;
    }

    static Bytes BridgeMovie() { return ReadAll(KIV_LINUX_TEST_MOVIE); }

    void Run(const package::PackageSource& source, const std::vector<std::string>& vWords,
             const std::vector<std::string>& vOptions = {})
    {
        const fs::path resources = m_root / "App" / "Resources";
        fs::create_directories(resources);
        ASSERT_TRUE(package::CPackageWriter::WritePackageFile(
            source, (resources / "kiv.dat").wstring(), m_strError))
            << m_strError;
        std::vector<std::string> vArguments = {"--resources", resources.string(), "--trace"};
        vArguments.insert(vArguments.end(), vOptions.begin(), vOptions.end());
        vArguments.emplace_back("--");
        vArguments.insert(vArguments.end(), vWords.begin(), vWords.end());
        ASSERT_TRUE(m_runner.Start(KIV_LINUX_RUNNER, vArguments,
                                   {{"DISPLAY", m_display.Name()},
                                    {"TMPDIR", (m_root / "tmp").string()},
                                    {"HOME", (m_root / "home").string()},
                                    {"XDG_RUNTIME_DIR", (m_root / "home").string()},
                                    {"NO_AT_BRIDGE", "1"}},
                                   m_root.string(), (m_root / "stderr.txt").string()));
    }

    // The next title the movie sets, as the trace shows the call's parameter text.
    // The wait only bounds a hang; a busy machine can take long to start a web view.
    std::string NextTitle(std::chrono::milliseconds timeout = 180s)
    {
        const std::string strPrefix = "trace kiv.Application.settitle - &lt;{kest}&gt;&quot;";
        std::vector<std::string> vUnmatched;
        const auto lines = m_runner.ReadUntil(strPrefix, timeout, &vUnmatched);
        if (lines.empty()) {
            // What the runner did say tells how far it got.
            std::string strSaid;
            const std::size_t first = vUnmatched.size() > 20 ? vUnmatched.size() - 20 : 0;
            for (std::size_t i = first; i < vUnmatched.size(); ++i) {
                strSaid += vUnmatched[i].substr(0, 200) + "\n";
            }
            return "(no title after " + std::to_string(vUnmatched.size()) + " lines; last ones:\n" +
                   strSaid + "stderr: " + ErrorText() + ")";
        }
        std::string strTitle = lines.back().substr(strPrefix.size());
        const std::string strEnd = "&quot;";
        if (strTitle.size() >= strEnd.size() &&
            strTitle.compare(strTitle.size() - strEnd.size(), strEnd.size(), strEnd) == 0) {
            strTitle.resize(strTitle.size() - strEnd.size());
        }
        return strTitle;
    }

    std::string ErrorText() const
    {
        const Bytes bytes = ReadAll(m_root / "stderr.txt");
        return std::string(bytes.begin(), bytes.end()).substr(0, 2000);
    }

    int Finish()
    {
        std::vector<std::string> vRest;
        return m_runner.Finish(vRest, 120s);
    }

    void Signal(int number) const { kill(static_cast<pid_t>(m_runner.GetProcess()), number); }

    std::string Tool(const std::string& strCommand) const
    {
        return Capture("DISPLAY=" + m_display.Name() + " " + strCommand + " 2>/dev/null");
    }

    // The colour of one screen pixel as ImageMagick names it ("#3366CC").
    std::string Pixel(int x, int y) const
    {
        const std::string strText = Tool("import -window root -crop 1x1+" + std::to_string(x) +
                                         "+" + std::to_string(y) + " -depth 8 txt:-");
        const std::size_t at = strText.find('#', strText.find('\n'));
        return at == std::string::npos ? strText : strText.substr(at, 7);
    }

    std::vector<std::string> LeftInTemp() const
    {
        std::vector<std::string> vLeft;
        for (const auto& entry : fs::recursive_directory_iterator(m_root / "tmp")) {
            vLeft.push_back(entry.path().string());
        }
        return vLeft;
    }

    CVirtualDisplay m_display;
    fs::path m_root;
    CRunnerProcess m_runner;
    std::string m_strError;
};

// A failed start-up says the projector's own reason in one line, and opens no window.
TEST_F(LinuxRunnerTest, PackageOfTheOtherFlavourFailsWithItsReason)
{
    package::PackageSource source = Package({Form("main", BridgeMovie())});
    source.wideCharSize = 2;
    Run(source, {});
    EXPECT_EQ(Finish(), 255);
    EXPECT_EQ(ErrorText(),
              "linuxrunner: start-up failed: the package's enciphered variables were made for the "
              "Windows flavour (UTF-16) and this runtime is the Mac flavour (UTF-32): rebuild the "
              "package with \"target\": \"mac\"\n");
    EXPECT_EQ(LeftInTemp(), std::vector<std::string>{});
}

TEST_F(LinuxRunnerTest, CallsArriveExactAndAnswersComeBackDecoded)
{
    Run(Package({Form("main", BridgeMovie())}), {"echo", kTricky});
    EXPECT_EQ(NextTitle(), "PASS");
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(LeftInTemp(), std::vector<std::string>());
}

// The channel without the web extension: synchronous requests to the page's scheme.
TEST_F(LinuxRunnerTest, CallsArriveExactThroughSynchronousRequestsToo)
{
    Run(Package({Form("main", BridgeMovie())}), {"echo", kTricky}, {"--requests"});
    EXPECT_EQ(NextTitle(), "PASS");
    EXPECT_EQ(Finish(), 0);
}

TEST_F(LinuxRunnerTest, StageShowsTheMovieColourAndQuitEndsTheRun)
{
    Run(Package({Form("main", BridgeMovie())}), {"stage"});
    ASSERT_EQ(NextTitle(), "READY");
    // The form's client area starts at (40, 50) without a window manager; its middle shows the
    // movie's stage colour once the player has drawn the first frame.
    std::string strPixel;
    for (int attempt = 0; attempt < 600 && strPixel != "#3366CC"; ++attempt) {
        strPixel = Pixel(140, 125);
        if (strPixel != "#3366CC") {
            std::this_thread::sleep_for(100ms);
        }
    }
    EXPECT_EQ(strPixel, "#3366CC");
    Signal(SIGTERM);
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(LeftInTemp(), std::vector<std::string>());
}

TEST_F(LinuxRunnerTest, RealWindowChangesReachTheMovieListeners)
{
    Run(Package({Form("main", BridgeMovie())}), {"events"});
    ASSERT_EQ(NextTitle(), "READY");
    const std::string strWindow = Tool("xdotool search --name '^READY$'");
    ASSERT_FALSE(strWindow.empty());
    Tool("xdotool windowsize " + strWindow + " 300 220");
    EXPECT_EQ(NextTitle(), "RESIZED 300x220");
    Tool("xdotool windowmove " + strWindow + " 100 120");
    EXPECT_EQ(NextTitle(), "MOVED main 100 120");
    EXPECT_EQ(Finish(), 0);
}

TEST_F(LinuxRunnerTest, QuitWithTheExitHandlerAsksTheMovie)
{
    Run(Package({Form("main", BridgeMovie())}), {"exithandler"});
    ASSERT_EQ(NextTitle(), "READY");
    Signal(SIGTERM);
    EXPECT_EQ(NextTitle(), "APPEXIT true");
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(LeftInTemp(), std::vector<std::string>());
}

// A quit request is for the run, not for the message box in front of it: the box is closed and
// the run ends, without anyone answering it.
TEST_F(LinuxRunnerTest, QuitEndsTheRunWhileAMessageBoxIsOpen)
{
    Run(Package({Form("main", BridgeMovie())}), {"messagebox"});
    ASSERT_EQ(NextTitle(), "READY");
    std::string strBox;
    for (int attempt = 0; attempt < 600 && strBox.empty(); ++attempt) {
        strBox = Tool("xdotool search --name '^RUNTIME ERROR$'");
        if (strBox.empty()) {
            std::this_thread::sleep_for(100ms);
        }
    }
    ASSERT_FALSE(strBox.empty()) << ErrorText();
    Signal(SIGTERM);
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(LeftInTemp(), std::vector<std::string>());
}

// The processes the runner's web views play in: its descendants of that name (a sandbox may
// stand between), found through /proc.
std::vector<pid_t> WebProcessesOf(pid_t runner)
{
    std::map<pid_t, pid_t> parents;
    std::map<pid_t, std::string> names;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string strName = entry.path().filename().string();
        if (strName.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream stat(entry.path() / "stat");
        std::string strStat((std::istreambuf_iterator<char>(stat)),
                            std::istreambuf_iterator<char>());
        // "pid (comm) state ppid ...": the name may hold spaces, so read from its last ')'.
        const std::size_t open = strStat.find('(');
        const std::size_t close = strStat.rfind(')');
        char state = 0;
        int ppid = 0;
        if (open != std::string::npos && close != std::string::npos && close > open &&
            std::sscanf(strStat.c_str() + close + 1, " %c %d", &state, &ppid) == 2) {
            const auto pid = static_cast<pid_t>(std::stoi(strName));
            parents[pid] = static_cast<pid_t>(ppid);
            names[pid] = strStat.substr(open + 1, close - open - 1);
        }
    }
    std::vector<pid_t> vFound;
    for (const auto& [pid, strComm] : names) {
        if (strComm.rfind("WebKitWebProces", 0) != 0) {
            continue;
        }
        for (pid_t up = parents[pid]; up > 1; up = parents.count(up) ? parents[up] : 0) {
            if (up == runner) {
                vFound.push_back(pid);
                break;
            }
        }
    }
    return vFound;
}

// A web process that dies under the movie (a crash, say) does not leave the form blank: the
// runner says so on stderr and loads the form again, and the movie is served as before.
TEST_F(LinuxRunnerTest, AFormWhoseWebProcessDiesIsLoadedAgain)
{
    Run(Package({Form("main", BridgeMovie())}), {"exithandler"});
    ASSERT_EQ(NextTitle(), "READY");
    const std::vector<pid_t> vWeb = WebProcessesOf(static_cast<pid_t>(m_runner.GetProcess()));
    ASSERT_FALSE(vWeb.empty());
    for (const pid_t pid : vWeb) {
        kill(pid, SIGKILL);
    }
    EXPECT_EQ(NextTitle(), "READY");
    EXPECT_NE(ErrorText().find("linuxrunner: form 0: the player's web process crashed; loading "
                               "the form again\n"),
              std::string::npos)
        << ErrorText();
    Signal(SIGTERM);
    EXPECT_EQ(NextTitle(), "APPEXIT true");
    EXPECT_EQ(Finish(), 0);
}

TEST_F(LinuxRunnerTest, AMovieThatThrowsInACallbackKeepsTheRunGoing)
{
    Run(Package({Form("main", BridgeMovie())}), {"throw"});
    ASSERT_EQ(NextTitle(), "READY");
    const std::string strWindow = Tool("xdotool search --name '^READY$'");
    ASSERT_FALSE(strWindow.empty());
    Tool("xdotool windowsize " + strWindow + " 260 200");
    Tool("xdotool windowmove " + strWindow + " 90 80");
    EXPECT_EQ(NextTitle(), "STILL HERE 90");
    EXPECT_EQ(Finish(), 0);
}

TEST_F(LinuxRunnerTest, FloodsOfCallsAndAHugeArgumentAreServed)
{
    Run(Package({Form("main", BridgeMovie())}), {"flood"});
    EXPECT_EQ(NextTitle(300s), "FLOODED 2000 kiv_notfound");
    EXPECT_EQ(Finish(), 0);
}

// A version-8 movie behind the loader: it calls through the loader's kiv object, starts a
// one-shot timer and reports when the timer's direct call arrives.
Bytes Flash8Movie()
{
    using avm1::CActionAssembler;
    const auto callApp = [](CActionAssembler& a, const std::string& strMethod, int argc) {
        // The arguments are on the stack already (last first).
        a.Push({argc, "_global"});
        a.GetVariable();
        a.Push({"kiv"});
        a.GetMember();
        a.Push({"Application"});
        a.GetMember();
        a.Push({strMethod});
        a.CallMethod();
    };
    CActionAssembler a;
    // _root.onAppTimer7 = function (count) { settitle("F8 TIMER " + count); exit(); }
    a.Push({"_root"});
    a.GetVariable();
    a.Push({"onAppTimer7"});
    a.DefineFunction("", {"count"}, [&](CActionAssembler& f) {
        f.Push({"F8 TIMER ", "count"});
        f.GetVariable();
        f.Add2();
        callApp(f, "settitle", 1);
        f.Pop();
        callApp(f, "exit", 0);
        f.Pop();
    });
    a.SetMember();
    // settitle("F8 " + getGlobalVar("plain"))
    a.Push({"F8 ", "plain"});
    callApp(a, "getGlobalVar", 1);
    a.Add2();
    callApp(a, "settitle", 1);
    a.Pop();
    // kiv.__call("kiv.Application.Timer.start", ["7", "50", "false"])
    a.Push({"false", "50", "7", 3});
    a.InitArray();
    a.Push({"kiv.Application.Timer.start", 2, "_global"});
    a.GetVariable();
    a.Push({"kiv"});
    a.GetMember();
    a.Push({"__call"});
    a.CallMethod();
    a.Pop();
    a.Stop();

    avm1::MovieSettings settings;
    settings.width = 200;
    settings.height = 150;
    settings.background = 0x00AA44;
    avm1::CAvm1Movie movie(settings);
    movie.DoAction(a);
    movie.ShowFrame();
    Bytes out;
    std::string strError;
    EXPECT_TRUE(movie.Finish(out, strError)) << strError;
    return out;
}

TEST_F(LinuxRunnerTest, AFlash8MovieBehindTheLoaderCallsAndReceivesAnEvent)
{
    Run(Package({Form("main", Flash8Movie())}), {});
    EXPECT_EQ(NextTitle(), "F8 value");
    EXPECT_EQ(NextTitle(), "F8 TIMER 0");
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(LeftInTemp(), std::vector<std::string>());
}

} // namespace
} // namespace kiv::linuxhost::test
