// The end-to-end fixture of the Linux host: a virtual X display of the test's own, a temporary
// root with its own HOME and TMPDIR, packages written by the package writer, and the runner
// started as a child process with its bridge trace on stdout.
#pragma once

#include "../headlessrunner/RunnerProcess.h"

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

namespace fs = std::filesystem;
using headless::test::CRunnerProcess;
using Bytes = std::vector<unsigned char>;
using namespace std::chrono_literals;

// Every character the wire format escapes, a line break and text beyond ASCII (the movie's copy
// is in movies/BridgeTest.hx).
inline const std::string kTricky =
    "a,b \"q\" & @ <x> \\ /\nline2 \xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80'";

inline Bytes ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs a command line, returns its stdout (trimmed of the last line break).
inline std::string Capture(const std::string& strCommand)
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

// Calls _global.kiv.Application.METHOD with the ARGC arguments already on the stack (last first),
// as a Flash 8 movie behind the loader does; the result is left on the stack.
inline void CallApplication(avm1::CActionAssembler& a, const std::string& strMethod, int argc)
{
    a.Push({argc, "_global"});
    a.GetVariable();
    a.Push({"kiv"});
    a.GetMember();
    a.Push({"Application"});
    a.GetMember();
    a.Push({strMethod});
    a.CallMethod();
}

// A one-frame Flash 8 movie of 200 by 150 pixels running the actions.
inline Bytes Flash8MovieOf(const avm1::CActionAssembler& a, unsigned background = 0x00AA44)
{
    avm1::MovieSettings settings;
    settings.width = 200;
    settings.height = 150;
    settings.background = background;
    avm1::CAvm1Movie movie(settings);
    movie.DoAction(a);
    movie.ShowFrame();
    Bytes out;
    std::string strError;
    EXPECT_TRUE(movie.Finish(out, strError)) << strError;
    return out;
}

// The pid and parent of every process, from /proc.
inline std::map<pid_t, std::pair<pid_t, std::string>> Processes()
{
    std::map<pid_t, std::pair<pid_t, std::string>> processes;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string strName = entry.path().filename().string();
        if (strName.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream stat(entry.path() / "stat");
        const std::string strStat((std::istreambuf_iterator<char>(stat)),
                                  std::istreambuf_iterator<char>());
        // "pid (comm) state ppid ...": the name may hold spaces, so read from its last ')'.
        const std::size_t open = strStat.find('(');
        const std::size_t close = strStat.rfind(')');
        char state = 0;
        int ppid = 0;
        if (open != std::string::npos && close != std::string::npos && close > open &&
            std::sscanf(strStat.c_str() + close + 1, " %c %d", &state, &ppid) == 2) {
            processes[static_cast<pid_t>(std::stoi(strName))] = {
                static_cast<pid_t>(ppid), strStat.substr(open + 1, close - open - 1)};
        }
    }
    return processes;
}

// The processes below the runner; only the web processes when bWebOnly (a sandbox may stand
// between the runner and them).
inline std::vector<pid_t> ProcessesOf(pid_t runner, bool bWebOnly)
{
    const auto processes = Processes();
    std::vector<pid_t> vFound;
    for (const auto& [pid, about] : processes) {
        if (bWebOnly && about.second.rfind("WebKitWebProces", 0) != 0) {
            continue;
        }
        for (pid_t up = about.first; up > 1;) {
            if (up == runner) {
                vFound.push_back(pid);
                break;
            }
            const auto parent = processes.find(up);
            up = parent != processes.end() ? parent->second.first : 0;
        }
    }
    return vFound;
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
        const fs::path resources = m_root / m_strApp / "Resources";
        fs::create_directories(resources);
        ASSERT_TRUE(package::CPackageWriter::WritePackageFile(
            source,
            CSysStringHelper::GetSingleton().PathFromNative((resources / "kiv.dat").native()),
            m_strError))
            << m_strError;
        std::vector<std::string> vArguments = {"--resources", resources.native(), "--trace"};
        vArguments.insert(vArguments.end(), vOptions.begin(), vOptions.end());
        vArguments.emplace_back("--");
        vArguments.insert(vArguments.end(), vWords.begin(), vWords.end());
        std::map<std::string, std::string> environment = {
            {"DISPLAY", m_display.Name()},
            {"TMPDIR", (m_root / "tmp").string()},
            {"HOME", (m_root / "home").string()},
            {"XDG_RUNTIME_DIR", (m_root / "home").string()},
            // What an application keeps between runs stays in the test's root.
            {"XDG_DATA_HOME", (m_root / "data").string()},
            {"NO_AT_BRIDGE", "1"},
            {"LC_ALL", m_strLocale}};
        // A failed start-up would wait on its message box; only the test of that box wants it.
        if (!m_bErrorBox) {
            environment.emplace("KIV_NO_ERROR_BOX", "1");
        }
        ASSERT_TRUE(m_runner.Start(KIV_LINUX_RUNNER, vArguments, environment, m_root.string(),
                                   (m_root / "stderr.txt").string()));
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
    // Bytes, as the file system takes them.
    std::string m_strApp = "App";
    std::string m_strLocale;
    CRunnerProcess m_runner;
    std::string m_strError;
    bool m_bErrorBox = false;
};

} // namespace kiv::linuxhost::test
