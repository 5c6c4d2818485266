// End-to-end runs of linuxrunner on a virtual X display: packages written by the package writer
// with the Haxe test movie (or an assembled Flash 8 movie behind the loader), the runner started
// as a child process with its bridge trace on stdout, and what the movie reported, what the
// screen shows and what is left in the temporary folder checked from outside.
#include "AbstractSocket.h"
#include "LinuxRunnerFixture.h"

#include "avm1/ActionAssembler.h"
#include "avm1/Avm1Movie.h"
#include "package/PackageSource.h"
#include "package/PackageWriter.h"
#include "system/SysStringHelper.h"

#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kiv::linuxhost::test {
namespace {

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

// A folder name that is not ASCII, nor even UTF-8, under the C locale: the runner reads the
// package there and gives its reason instead of aborting.
TEST_F(LinuxRunnerTest, FolderNamedWithAnyBytesIsReadUnderTheCLocale)
{
    package::PackageSource source = Package({Form("main", BridgeMovie())});
    source.wideCharSize = 2;
    m_strApp = "T\xC3\xA9l\xC3\xA9"
               "chargements/\xE6\x97\xA5 \xFF/App";
    m_strLocale = "C";
    Run(source, {});
    EXPECT_EQ(Finish(), 255);
    EXPECT_NE(ErrorText().find("linuxrunner: start-up failed: the package's enciphered variables"),
              std::string::npos)
        << ErrorText();
}

// Without the player's files the forms would open empty: start-up fails instead, and says why on
// stderr and in a box for a user without a terminal, which the test closes.
TEST_F(LinuxRunnerTest, AMissingPlayerFailsTheStartUpWithAMessageBox)
{
    m_bErrorBox = true;
    const std::string strPlayer = (m_root / "noplayer").string();
    Run(Package({Form("main", BridgeMovie())}), {}, {"--player", strPlayer});
    std::string strBox;
    for (int attempt = 0; attempt < 600 && strBox.empty(); ++attempt) {
        strBox = Tool("xdotool search --onlyvisible --name '^linuxrunner$'");
        if (strBox.empty()) {
            std::this_thread::sleep_for(100ms);
        }
    }
    ASSERT_FALSE(strBox.empty()) << ErrorText();
    // Escape closes it; a box just mapped may not take the focus yet, so again until it goes.
    for (int attempt = 0; attempt < 100 && !strBox.empty(); ++attempt) {
        Tool("xdotool windowfocus --sync " + strBox + " key Escape");
        std::this_thread::sleep_for(100ms);
        strBox = Tool("xdotool search --onlyvisible --name '^linuxrunner$'");
    }
    EXPECT_EQ(Finish(), 255);
    EXPECT_EQ(ErrorText(), "linuxrunner: start-up failed: the player's files are not in " +
                               strPlayer + " (no ruffle.js there; see --player)\n");
    EXPECT_EQ(LeftInTemp(), std::vector<std::string>{});
}

TEST_F(LinuxRunnerTest, CallsArriveExactAndAnswersComeBackDecoded)
{
    Run(Package({Form("main", BridgeMovie())}), {"echo", kTricky});
    EXPECT_EQ(NextTitle(), "PASS");
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(LeftInTemp(), std::vector<std::string>());
    // An intact movie is not taken for a damaged one.
    EXPECT_EQ(ErrorText().find("cannot play"), std::string::npos) << ErrorText();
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

// The main window carries its own form's title, not the application's, which the movie reads.
TEST_F(LinuxRunnerTest, TheMainWindowCarriesItsFormsTitleAndTheMovieReadsTheApplications)
{
    package::PackageSource source = Package({Form("main", BridgeMovie())});
    source.title = "Linux app";
    Run(source, {"title"});
    ASSERT_FALSE(m_runner.ReadUntil("trace kiv.Application.gettitle", 180s).empty()) << ErrorText();
    const std::string strWindow = Tool("xdotool search --name '^main$'");
    ASSERT_FALSE(strWindow.empty());
    EXPECT_TRUE(Tool("xdotool search --onlyvisible --name '^Linux app$'").empty());
    Tool("xdotool windowmove " + strWindow + " 100 120");
    EXPECT_EQ(NextTitle(), "TITLE Linux app");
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

// A movie that takes the exit over and never ends the run cannot keep it alive against the
// system: a second quit signal ends it, or its silence past the grace does, the normal way, with
// the run's temporary files gone.
class LinuxRunnerQuitTest : public LinuxRunnerTest
{
protected:
    void QuitTheIgnoringMovie(bool bSecondSignal)
    {
        Run(Package({Form("main", BridgeMovie())}), {"exitignored"});
        ASSERT_EQ(NextTitle(), "READY");
        EXPECT_FALSE(LeftInTemp().empty());
        Signal(SIGTERM);
        EXPECT_EQ(NextTitle(), "APPEXIT IGNORED");
        if (bSecondSignal) {
            Signal(SIGINT);
        }
        EXPECT_EQ(Finish(), 0);
        EXPECT_EQ(LeftInTemp(), std::vector<std::string>());
        EXPECT_NE(ErrorText().find(bSecondSignal ? "a second quit signal ends the run"
                                                 : "did not end the run within 10 s"),
                  std::string::npos)
            << ErrorText();
    }
};

TEST_F(LinuxRunnerQuitTest, ASecondSignalEndsARunWhoseMovieIgnoresTheFirst)
{
    QuitTheIgnoringMovie(true);
}

TEST_F(LinuxRunnerQuitTest, AMovieSilentPastTheGraceHasItsRunEnded)
{
    QuitTheIgnoringMovie(false);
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

// A web process that dies under the movie (a crash, say) does not leave the form blank: the
// runner says so on stderr and loads the form again, and the movie is served as before.
TEST_F(LinuxRunnerTest, AFormWhoseWebProcessDiesIsLoadedAgain)
{
    Run(Package({Form("main", BridgeMovie())}), {"exithandler"});
    ASSERT_EQ(NextTitle(), "READY");
    const std::vector<pid_t> vWeb = ProcessesOf(static_cast<pid_t>(m_runner.GetProcess()), true);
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

// A form that starts hidden costs no page until it is first shown; then its movie plays,
// in a window its package's 30000 x 30000 could not make larger than the 1024 x 768 screen.
TEST_F(LinuxRunnerTest, AHiddenFormGetsItsPlayerWhenFirstShown)
{
    const fs::path extension = m_root / "App" / "Resources" / "extensions" / "testforms.bundle";
    fs::create_directories(extension);
    fs::copy_file(KIV_TEST_FORMS_MODULE, extension / "testforms");
    package::FormSource hidden = Form("hidden", BridgeMovie());
    hidden.visible = false;
    hidden.width = 30000;
    hidden.height = 30000;
    Run(Package({Form("main", BridgeMovie()), hidden}), {"hidden"});
    ASSERT_EQ(NextTitle(), "READY");
    const auto runner = static_cast<pid_t>(m_runner.GetProcess());
    EXPECT_EQ(ProcessesOf(runner, true).size(), 1u);
    const std::string strMain = Tool("xdotool search --name '^READY$'");
    ASSERT_FALSE(strMain.empty());
    // The main movie shows form 1 when its window moves.
    Tool("xdotool windowmove " + strMain + " 60 70");
    EXPECT_EQ(NextTitle(), "SHOWN 000001");
    // Its page joins the main form's web process.
    EXPECT_EQ(ProcessesOf(runner, true).size(), 1u);
    const std::string strHidden = Tool("xdotool search --name '^hidden$'");
    ASSERT_FALSE(strHidden.empty());
    const std::string strGeometry = Tool("xdotool getwindowgeometry " + strHidden);
    EXPECT_NE(strGeometry.find("Geometry: 1024x768"), std::string::npos) << strGeometry;
    Signal(SIGTERM);
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(LeftInTemp(), std::vector<std::string>());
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

// A process's peak resident size so far, in KiB.
long PeakKib(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string strLine;
    long kib = 0;
    while (std::getline(status, strLine)) {
        if (strLine.rfind("VmHWM:", 0) == 0) {
            kib = std::atol(strLine.c_str() + 6);
        }
    }
    return kib;
}

// The flood ends with one call whose argument is 10 MiB of text. The host's peak grows by a
// small multiple of it: the call is read once and each copy let go when the next is made (wide
// text is four bytes a character, and the trace writes the call out once more).
TEST_F(LinuxRunnerTest, FloodsOfCallsAndAHugeArgumentAreServed)
{
    Run(Package({Form("main", BridgeMovie())}), {"flood"});
    ASSERT_FALSE(m_runner.ReadUntil("trace kiv.hasEI", 180s).empty()) << ErrorText();
    const auto runner = static_cast<pid_t>(m_runner.GetProcess());
    const long before = PeakKib(runner);
    EXPECT_EQ(NextTitle(300s), "FLOODED 2000 kiv_notfound");
    const long grown = PeakKib(runner) - before;
    std::printf("runner peak: %ld KiB before the flood, %ld KiB more after it\n", before, grown);
    EXPECT_LE(grown, 24L * 10 * 1024);
    EXPECT_EQ(Finish(), 0);
}

// A small web server on the loopback, in the test's own process: one body per path, readable
// from any origin, as a server on the network would answer.
class CLoopbackServer
{
public:
    explicit CLoopbackServer(std::map<std::string, std::string> mBodies)
        : m_mBodies(std::move(mBodies))
    {
        m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (bind(m_listen, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            listen(m_listen, 8) != 0 ||
            getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            return;
        }
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~CLoopbackServer()
    {
        shutdown(m_listen, SHUT_RDWR);
        close(m_listen);
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }
    CLoopbackServer(const CLoopbackServer&) = delete;
    CLoopbackServer& operator=(const CLoopbackServer&) = delete;

    std::string Url(const std::string& strPath) const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + strPath;
    }

private:
    void Serve()
    {
        for (;;) {
            const int fd = accept(m_listen, nullptr, nullptr);
            if (fd < 0) {
                return;
            }
            std::string strRequest;
            char buffer[4096];
            while (strRequest.find("\r\n\r\n") == std::string::npos) {
                const ssize_t got = read(fd, buffer, sizeof buffer);
                if (got <= 0) {
                    break;
                }
                strRequest.append(buffer, static_cast<std::size_t>(got));
            }
            const std::size_t start = strRequest.find(' ') + 1;
            const std::string strPath =
                strRequest.substr(start, strRequest.find(' ', start) - start);
            const auto found = m_mBodies.find(strPath);
            const std::string strBody = found != m_mBodies.end() ? found->second : "";
            const std::string strAnswer =
                std::string(found != m_mBodies.end() ? "HTTP/1.1 200 OK" : "HTTP/1.1 404 No") +
                "\r\nAccess-Control-Allow-Origin: *\r\nContent-Type: application/octet-stream"
                "\r\nConnection: close\r\nContent-Length: " +
                std::to_string(strBody.size()) + "\r\n\r\n" + strBody;
            std::size_t sent = 0;
            while (sent < strAnswer.size()) {
                const ssize_t done = write(fd, strAnswer.data() + sent, strAnswer.size() - sent);
                if (done <= 0) {
                    break;
                }
                sent += static_cast<std::size_t>(done);
            }
            close(fd);
        }
    }

    std::map<std::string, std::string> m_mBodies;
    int m_listen = -1;
    unsigned short m_port = 0;
    std::thread m_thread;
};

// A movie from the network never plays inside a form, so it never reaches the bridge; other
// content from the same server (text here) loads as before.
TEST_F(LinuxRunnerTest, AMovieFromTheNetworkIsRefusedAndItsTextStillLoads)
{
    const Bytes movie = BridgeMovie();
    CLoopbackServer server(
        {{"/movie.swf", std::string(movie.begin(), movie.end())}, {"/text.txt", "hello"}});
    Run(Package({Form("main", BridgeMovie())}),
        {"remote", server.Url("/movie.swf"), server.Url("/text.txt")});
    EXPECT_EQ(NextTitle(), "MOVIE REFUSED hello");
    EXPECT_EQ(Finish(), 0);
}

// The name of the runner's bridge socket, as any user of the machine can read it.
std::string BridgeSocketOf(pid_t runner)
{
    std::ifstream table("/proc/net/unix");
    const std::string strWanted = "@kiv-bridge-" + std::to_string(runner) + "-";
    std::string strLine;
    while (std::getline(table, strLine)) {
        const std::size_t at = strLine.find(strWanted);
        if (at != std::string::npos) {
            return strLine.substr(at + 1);
        }
    }
    return std::string();
}

// What a process gets that connects to the runner's socket and sends a call: true when it was
// answered.
bool AnsweredOnTheBridge(const std::string& strName)
{
    const int fd = ConnectAbstract(strName, 20);
    if (fd < 0) {
        return false;
    }
    const std::string strCall = "[\"kiv.Application.getGlobalVar\",\"000000\",\"plain\"]";
    const unsigned char header[4] = {static_cast<unsigned char>(strCall.size()), 0, 0, 0};
    char answer[4];
    const bool bAnswered =
        write(fd, header, 4) == 4 &&
        write(fd, strCall.data(), strCall.size()) == static_cast<ssize_t>(strCall.size()) &&
        read(fd, answer, sizeof answer) > 0;
    close(fd);
    return bAnswered;
}

// Another user, or a process of the same user that is not one of the runner's web processes,
// finds the socket's name and connects: it is turned away unanswered, and the movie is served
// as before.
TEST_F(LinuxRunnerTest, TheBridgeSocketAnswersNoOneButTheRunnersWebProcesses)
{
    Run(Package({Form("main", BridgeMovie())}), {"exithandler"});
    ASSERT_EQ(NextTitle(), "READY");
    const pid_t runner = static_cast<pid_t>(m_runner.GetProcess());
    const std::string strName = BridgeSocketOf(runner);
    ASSERT_FALSE(strName.empty());
    EXPECT_FALSE(AnsweredOnTheBridge(strName));
    if (geteuid() == 0) {
        const pid_t child = fork();
        if (child == 0) {
            _exit(setgid(65534) != 0 || setuid(65534) != 0 ? 3 : AnsweredOnTheBridge(strName));
        }
        int status = -1;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    EXPECT_NE(ErrorText().find("linuxrunner: bridge connection refused: process "),
              std::string::npos)
        << ErrorText();
    Signal(SIGTERM);
    EXPECT_EQ(NextTitle(), "APPEXIT true");
    EXPECT_EQ(Finish(), 0);
}

// A version-8 movie behind the loader: it calls through the loader's kiv object, starts a
// one-shot timer and reports when the timer's direct call arrives.
Bytes Flash8Movie()
{
    using avm1::CActionAssembler;
    CActionAssembler a;
    // _root.onAppTimer7 = function (count) { settitle("F8 TIMER " + count); exit(); }
    a.Push({"_root"});
    a.GetVariable();
    a.Push({"onAppTimer7"});
    a.DefineFunction("", {"count"}, [&](CActionAssembler& f) {
        f.Push({"F8 TIMER ", "count"});
        f.GetVariable();
        f.Add2();
        CallApplication(f, "settitle", 1);
        f.Pop();
        CallApplication(f, "exit", 0);
        f.Pop();
    });
    a.SetMember();
    // settitle("F8 " + getGlobalVar("plain"))
    a.Push({"F8 ", "plain"});
    CallApplication(a, "getGlobalVar", 1);
    a.Add2();
    CallApplication(a, "settitle", 1);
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

    return Flash8MovieOf(a);
}

TEST_F(LinuxRunnerTest, AFlash8MovieBehindTheLoaderCallsAndReceivesAnEvent)
{
    Run(Package({Form("main", Flash8Movie())}), {});
    EXPECT_EQ(NextTitle(), "F8 value");
    EXPECT_EQ(NextTitle(), "F8 TIMER 0");
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(LeftInTemp(), std::vector<std::string>());
}

// A movie the player cannot play would show as a blank window or the player's error page: the
// runner names the form and the fault on stderr.
class LinuxRunnerDamageTest : public LinuxRunnerTest
{
protected:
    void ExpectReported(Bytes movie, const std::string& strFault)
    {
        Run(Package({Form("main", std::move(movie))}), {});
        const std::string strLine =
            "linuxrunner: form 0 (\"main\"): the player cannot play its movie: " + strFault;
        for (int attempt = 0; attempt < 600 && ErrorText().find(strLine) == std::string::npos;
             ++attempt) {
            std::this_thread::sleep_for(100ms);
        }
        EXPECT_NE(ErrorText().find(strLine), std::string::npos) << ErrorText();
        // The report comes while the forms open, when the quit may still find the start-up: either
        // way the run ends and takes its files with it.
        Signal(SIGTERM);
        Finish();
        EXPECT_EQ(LeftInTemp(), std::vector<std::string>());
    }
};

TEST_F(LinuxRunnerDamageTest, ACompressedMovieThatDoesNotInflateIsReported)
{
    Bytes movie = BridgeMovie();
    ASSERT_EQ(movie[0], 'C');
    movie.resize(movie.size() / 2);
    ExpectReported(movie, "compressed body does not inflate to the length field");
}

TEST_F(LinuxRunnerDamageTest, AMovieCutShortIsReported)
{
    Bytes movie = Flash8Movie();
    ASSERT_EQ(movie[0], 'F');
    const std::size_t whole = movie.size();
    movie.resize(whole - 5);
    ExpectReported(movie, "cut short: the length field says " + std::to_string(whole) +
                              " bytes, the movie has " + std::to_string(whole - 5));
}

} // namespace
} // namespace kiv::linuxhost::test
