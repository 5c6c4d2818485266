// "kiv.MacShell" loaded from its bundle by the real extension loader and called the way a movie
// calls it.
#include "commandshandler/CommandsHandler.h"
#include "commandshandler/CommandsPluginLoaderFolder.h"
#include "commandshandler/MovieValue.h"
#include "commandshandler/RecordingForm.h"
#include "commandsplugin/Command.h"
#include "commandsplugin/CommandsPlugin.h"
#include "extensions/ExtensionFolder.h"
#include "system/RecordingMessageBoxPresenter.h"
#include "system/SysStringHelper.h"
#include "system/System.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;
using kiv::bridge::MovieValue;

namespace {

// A stalled shell would hang the test for good: past the deadline the process ends with a
// failure instead.
void RunWithDeadline(const std::function<void()>& work, std::chrono::seconds deadline)
{
    std::mutex mutex;
    std::condition_variable finished;
    bool bDone = false;
    std::thread worker([&] {
        work();
        std::lock_guard<std::mutex> lock(mutex);
        bDone = true;
        finished.notify_one();
    });
    std::unique_lock<std::mutex> lock(mutex);
    if (!finished.wait_for(lock, deadline, [&] { return bDone; })) {
        std::fprintf(stderr, "the shell command did not finish within %lld s\n",
                     static_cast<long long>(deadline.count()));
        std::_Exit(EXIT_FAILURE);
    }
    lock.unlock();
    worker.join();
}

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

// The kill that ends a process is delivered asynchronously: give it a moment, not a schedule.
bool EndsSoon(pid_t pid)
{
    for (int i = 0; i < 1000 && !IsGone(pid); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return IsGone(pid);
}

// A string argument as it reaches the dispatcher: escaped by the bridge movie, put in the quoted
// form, then XML-escaped by the player.
std::wstring ParameterText(std::wstring argument)
{
    const CSysStringHelper& strings = CSysStringHelper::GetSingleton();
    strings.Replace(argument, L",", L"@co@");
    strings.Replace(argument, L"\"", L"@dq@");
    strings.Replace(argument, L"&", L"@amp@");
    strings.Replace(argument, L"<", L"&lt;");
    strings.Replace(argument, L">", L"&gt;");
    return L"&lt;{kest}&gt;&quot;" + argument + L"&quot;";
}

class ShellModuleTest : public ::testing::Test
{
protected:
    ShellModuleTest()
    {
        CSystem::SetMessageBoxPresenter(&m_messageBoxes);
        const fs::path bundle = m_resources.Path() / "extensions" / "shellmodule.bundle";
        fs::create_directories(bundle);
        fs::copy_file(fs::path(KIV_SHELLMODULE_BUNDLE) / "shellmodule", bundle / "shellmodule");
        CCommandsPluginLoaderFolder(m_handler).LoadStartupExtensions(m_resources.Wide());
        m_handler.Add_Form(0, &m_form);
    }
    ~ShellModuleTest() override
    {
        m_handler.Release();
        CSystem::SetMessageBoxPresenter(nullptr);
    }

    MovieValue Call(const std::wstring& strMethod, const std::wstring& strParams = L"")
    {
        return kiv::bridge::ReceiveResult(
            m_handler.OnExecuteCommand(L"kiv.MacShell." + strMethod, L"000000", strParams));
    }
    void Exec(const std::wstring& strCommandLine)
    {
        RunWithDeadline([&] { Call(L"exec", ParameterText(strCommandLine)); },
                        std::chrono::seconds(60));
    }
    std::wstring Output() { return Call(L"getoutput").text; }
    std::wstring ExitCode() { return Call(L"getexitCode").text; }

    // The text a command hands the dispatcher, before any bridge encoding.
    std::wstring Raw(const std::wstring& strMethod)
    {
        for (const auto& entry : m_handler.GetPlugins()) {
            if (entry.first == L"kiv.MacShell") {
                CCommand* pCommand = entry.second->GetCommand(strMethod);
                return pCommand ? pCommand->OnExecute(&m_form, {}) : L"<missing>";
            }
        }
        return L"<no module>";
    }

    CScratchFolder m_resources;
    CCommandsHandler m_handler;
    CRecordingForm m_form{0};
    CRecordingMessageBoxPresenter m_messageBoxes;
};

TEST_F(ShellModuleTest, RegistersItsModuleWithTheFiveCommands)
{
    const auto plugins = m_handler.GetPlugins();
    ASSERT_EQ(plugins.size(), 1u);
    EXPECT_EQ(plugins[0].first, L"kiv.MacShell");
    EXPECT_EQ(plugins[0].second->GetVersion(), L"1.0.0");
    EXPECT_EQ(plugins[0].second->GetCommandsHandler(), &m_handler);
    for (const wchar_t* method :
         {L"exec", L"close", L"getexitCode", L"getisRunning", L"getoutput"}) {
        EXPECT_NE(plugins[0].second->GetCommand(method), nullptr) << method;
    }
}

TEST_F(ShellModuleTest, AnswersInTheValueShapesTheMovieExpects)
{
    Exec(L"echo hello");
    EXPECT_EQ(Raw(L"getoutput"), L"\"hello\n\"");
    EXPECT_EQ(Raw(L"getexitCode"), L"0");
    EXPECT_EQ(Raw(L"getisRunning"), L"false");
    EXPECT_EQ(Raw(L"close"), L"");
    EXPECT_EQ(Raw(L"exec"), L"") << "exec without an argument answers nothing";

    EXPECT_EQ(Call(L"getoutput").kind, MovieValue::Kind::String);
    EXPECT_EQ(Call(L"getexitCode").kind, MovieValue::Kind::Number);
    const MovieValue running = Call(L"getisRunning");
    EXPECT_EQ(running.kind, MovieValue::Kind::Boolean);
    EXPECT_EQ(running.text, L"false");
    EXPECT_TRUE(m_messageBoxes.GetRecorded().empty());
}

struct SShellCase
{
    const char* name;
    const wchar_t* commandLine;
    const wchar_t* output;
    const wchar_t* exitCode;
};

class ShellCommandTest : public ShellModuleTest, public ::testing::WithParamInterface<SShellCase>
{
};

TEST_P(ShellCommandTest, KeepsOutputAndExitStatus)
{
    Exec(GetParam().commandLine);
    EXPECT_EQ(Output(), GetParam().output);
    EXPECT_EQ(ExitCode(), GetParam().exitCode);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ShellCommandTest,
    ::testing::Values(
        SShellCase{"Echo", L"echo hello", L"hello\n", L"0"},
        SShellCase{"OnlyStandardError", L"echo oops >&2; exit 3", L"oops\n", L"3"},
        SShellCase{"BothStreamsGiveStandardOutput", L"echo out; echo err >&2", L"out\n", L"0"},
        SShellCase{"NoOutput", L"exit 7", L"", L"7"},
        SShellCase{"EndedBySignal", L"kill -9 $$", L"", L"9"},
        SShellCase{"QuotesReachTheShell", L"printf '%s|' \"a b\" 'c d' \"\"", L"a b|c d||", L"0"},
        SShellCase{"QuotesReachTheMovie", L"echo '\"hi\" she said'", L"\"hi\" she said\n", L"0"},
        SShellCase{"CommasAmpersandsAndBrackets", L"printf '%s\\n' 'x,y' 'a&b' '<t>' && true",
                   L"x,y\na&b\n<t>\n", L"0"},
        SShellCase{"Pipelines", L"echo in | cat", L"in\n", L"0"},
        // A background process keeps the output open long after the shell: exec still returns
        // with what the shell wrote.
        SShellCase{"BackgroundHoldsTheOutput", L"sleep 1000 & echo hi", L"hi\n", L"0"},
        SShellCase{"BackgroundHoldsBothStreams", L"sleep 1000 & echo err >&2; exit 3", L"err\n",
                   L"3"}),
    [](const ::testing::TestParamInfo<SShellCase>& param) {
        return std::string(param.param.name);
    });

TEST_F(ShellModuleTest, ABackgroundChildEndsWithTheModule)
{
    Exec(L"sleep 1000 >/dev/null 2>&1 & echo $!");
    const pid_t child = static_cast<pid_t>(std::wcstol(Output().c_str(), nullptr, 10));
    ASSERT_GT(child, 0) << "no process id in the output";
    ASSERT_FALSE(IsGone(child));
    m_handler.Release();
    const bool bGone = EndsSoon(child);
    if (!bGone) {
        kill(child, SIGKILL);
    }
    EXPECT_TRUE(bGone) << "the child outlived the module";
}

// The runtime's own input belongs to it (the headless runner's commands arrive there): a command
// reading its input finds it empty at once, and what the runtime was sent stays unread.
TEST_F(ShellModuleTest, ACommandReadsNothingOfTheRuntimesInput)
{
    int input[2];
    // Close-on-exec, so only the runtime's standard input itself can reach the command.
    ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
    const std::string sent = "for the runtime\n";
    ASSERT_EQ(write(input[1], sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
    const int savedInput = dup(STDIN_FILENO);
    ASSERT_GE(savedInput, 0);
    ASSERT_EQ(dup2(input[0], STDIN_FILENO), STDIN_FILENO);
    Exec(L"cat");
    dup2(savedInput, STDIN_FILENO);
    close(savedInput);
    EXPECT_EQ(Output(), L"");
    EXPECT_EQ(ExitCode(), L"0");
    close(input[1]);
    std::string left(64, '\0');
    const ssize_t got = read(input[0], &left[0], left.size());
    close(input[0]);
    left.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    EXPECT_EQ(left, sent);
}

TEST_F(ShellModuleTest, AnUnknownCommandReportsTheShellsMessage)
{
    Exec(L"kiv-no-such-command-here");
    EXPECT_NE(Output().find(L"kiv-no-such-command-here"), std::wstring::npos) << Output();
    EXPECT_EQ(ExitCode(), L"127");
}

TEST_F(ShellModuleTest, ExecWithoutArgumentKeepsTheLastResult)
{
    Exec(L"echo kept; exit 4");
    Call(L"exec");
    EXPECT_EQ(Output(), L"kept\n");
    EXPECT_EQ(ExitCode(), L"4");
    Call(L"close");
    EXPECT_EQ(Output(), L"kept\n");
    EXPECT_EQ(Call(L"getisRunning").text, L"false");
}

TEST_F(ShellModuleTest, AnEmptyCommandLineClearsTheLastResult)
{
    Exec(L"echo gone; exit 5");
    Exec(L"");
    EXPECT_EQ(Output(), L"");
    EXPECT_EQ(ExitCode(), L"0");
}

TEST_F(ShellModuleTest, MegabytesOnStandardErrorDoNotStallTheShell)
{
    const std::size_t size = 5u << 20;
    Exec(L"head -c 5242880 /dev/zero | tr '\\0' e >&2; exit 2");
    const std::wstring output = Output();
    EXPECT_EQ(output.size(), size);
    EXPECT_EQ(output.find_first_not_of(L'e'), std::wstring::npos);
    EXPECT_EQ(ExitCode(), L"2");
}

TEST_F(ShellModuleTest, MegabytesOnBothStreamsDoNotStallTheShell)
{
    // Interleaved, so each pipe fills while the other is being written.
    Exec(L"for i in 1 2 3 4 5; do head -c 1048576 /dev/zero | tr '\\0' o; "
         L"head -c 1048576 /dev/zero | tr '\\0' e >&2; done");
    const std::wstring output = Output();
    EXPECT_EQ(output.size(), 5u << 20);
    EXPECT_EQ(output.find_first_not_of(L'o'), std::wstring::npos);
    EXPECT_EQ(ExitCode(), L"0");
}

TEST_F(ShellModuleTest, OutputIsUtf8WhateverTheLocale)
{
    const std::string previous = std::setlocale(LC_CTYPE, nullptr);
    for (const char* locale : {"C", "C.UTF-8"}) {
        if (std::setlocale(LC_CTYPE, locale) == nullptr) {
            continue;
        }
        SCOPED_TRACE(locale);
        Exec(L"printf 'caf\\303\\251'");
        EXPECT_EQ(Output(), L"caf\u00e9");
        // A byte that is no UTF-8 is replaced; the rest of the output stays.
        Exec(L"printf 'a\\377b'");
        EXPECT_EQ(Output(), L"a\uFFFDb");
    }
    std::setlocale(LC_CTYPE, previous.c_str());
}

} // namespace
