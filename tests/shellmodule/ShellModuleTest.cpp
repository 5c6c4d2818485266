// "kiv.MacShell" loaded from its bundle by the real extension loader and called the way a movie
// calls it.
#include "commandshandler/CommandsHandler.h"
#include "commandshandler/CommandsPluginLoaderFolder.h"
#include "commandshandler/MovieValue.h"
#include "commandshandler/PlayerXml.h"
#include "commandshandler/RecordingForm.h"
#include "commandshandler/ScriptCallConverter.h"
#include "commandsplugin/Command.h"
#include "commandsplugin/CommandsPlugin.h"
#include "extensions/ExtensionFolder.h"
#include "shellmodule/MacShellAPI.h"
#include "shellmodule/ShellProcess.h"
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
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <thread>
#include <tuple>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KIV_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef KIV_ADDRESS_SANITIZER
#define KIV_ADDRESS_SANITIZER 0
#endif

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

// What the movie's bridge gets from the Mac plug-in: the script's UTF-8 answer, read by the
// player as the XML string element it is.
std::wstring MacPlayerReads(const std::string& answerUTF8)
{
    const std::wstring element = CSysStringHelper::GetSingleton().FromUTF8(answerUTF8);
    const std::wstring start = L"<string>";
    const std::wstring end = L"</string>";
    if (element.compare(0, start.size(), start) != 0 ||
        element.size() < start.size() + end.size() ||
        element.compare(element.size() - end.size(), end.size(), end) != 0) {
        return L"<not one string element>";
    }
    return kiv::bridge::UndoPlayerXmlEscapes(
        element.substr(start.size(), element.size() - start.size() - end.size()));
}

// A kilobyte count of one line of /proc/self/status; -1 when it is not there.
long StatusKilobytes(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, std::strlen(field), field) == 0) {
            return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
        }
    }
    return -1;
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

enum class EMovie { Flash9, Flash8 };
enum class EHost { Linux, Mac };

struct SFaithfulCase
{
    const char* name;
    std::string output;
    // What the movie gets, where it cannot be the output itself.
    const wchar_t* seen;
};

void PrintTo(const SFaithfulCase& c, std::ostream* os)
{
    *os << c.name;
}

void PrintTo(EMovie movie, std::ostream* os)
{
    *os << (movie == EMovie::Flash9 ? "Flash 9" : "Flash 8");
}

void PrintTo(EHost host, std::ostream* os)
{
    *os << (host == EHost::Linux ? "Linux host" : "Mac host");
}

class ShellOutputTrip
    : public ShellModuleTest,
      public ::testing::WithParamInterface<std::tuple<SFaithfulCase, EMovie, EHost>>
{
protected:
    // getoutput the whole way: the dispatcher's answer, the host's carriage to the player, the
    // player's reading and the bridge movie's decoding.
    MovieValue OutputAsTheMovieSeesIt(EMovie movie, EHost host)
    {
        if (movie == EMovie::Flash9) {
            m_handler.OnExecuteCommand(L"kiv.flash9ready", L"000000", L"");
        }
        const std::wstring encoded =
            m_handler.OnExecuteCommand(L"kiv.MacShell.getoutput", L"000000", L"");
        const std::wstring forMovie =
            // The Linux host undoes the player's XML escapes, as a player would.
            host == EHost::Linux ? kiv::bridge::UndoPlayerXmlEscapes(encoded)
                                 : MacPlayerReads(kiv::bridge::ScriptCallAnswerUTF8(encoded));
        return kiv::bridge::DecodeMovieValue(forMovie);
    }
};

TEST_P(ShellOutputTrip, ReachesTheMovieAsTheCommandWroteIt)
{
    const auto& [c, movie, host] = GetParam();
    const fs::path file = m_resources.Path() / "output";
    std::ofstream(file, std::ios::binary) << c.output;
    Exec(L"cat '" + file.wstring() + L"'");
    const MovieValue value = OutputAsTheMovieSeesIt(movie, host);
    EXPECT_EQ(value.kind, MovieValue::Kind::String);
    EXPECT_EQ(value.text, c.seen != nullptr ? std::wstring(c.seen)
                                            : CSysStringHelper::GetSingleton().FromUTF8(c.output));
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, ShellOutputTrip,
    ::testing::Combine(
        ::testing::Values(
            SFaithfulCase{"QuoteEntity", "&quot;", nullptr},
            SFaithfulCase{"ApostropheEntity", "&apos;", nullptr},
            SFaithfulCase{"AngleEntities", "&lt;x&gt;", nullptr},
            SFaithfulCase{"AmpersandEntity", "&amp;", nullptr},
            SFaithfulCase{"NumericReference", "&#38;", nullptr},
            SFaithfulCase{"EscapedEntity", "&amp;lt; &amp;amp;", nullptr},
            SFaithfulCase{"PlainAmpersand", "a & b&", nullptr},
            SFaithfulCase{"LessThan", "<", nullptr}, SFaithfulCase{"Quote", "\"", nullptr},
            SFaithfulCase{"QuotesAndTags", "say \"<b>hi</b>\"\n", nullptr},
            SFaithfulCase{"Backslashes", "C:\\new\\tab \\\\ \\u0041 \\\" \\", nullptr},
            SFaithfulCase{"ArgumentEscapes", "a@co@b@dq@c@amp@d", nullptr},
            SFaithfulCase{"ArrayLooking", "[1,2]", nullptr},
            SFaithfulCase{"LineBreaks", "a\r\nb\n", nullptr},
            // The two the string answer cannot carry: the bridge reads "@q@" as a quote, and the
            // answer would end at a NUL.
            SFaithfulCase{"QuoteEscape", "a@q@b", L"a\"b"},
            SFaithfulCase{"Nul", std::string("a\0b", 3), L"a\uFFFDb"}),
        ::testing::Values(EMovie::Flash9, EMovie::Flash8),
        ::testing::Values(EHost::Linux, EHost::Mac)),
    [](const ::testing::TestParamInfo<std::tuple<SFaithfulCase, EMovie, EHost>>& param) {
        return std::string(std::get<0>(param.param).name) +
               (std::get<1>(param.param) == EMovie::Flash9 ? "Flash9" : "Flash8") +
               (std::get<2>(param.param) == EHost::Linux ? "Linux" : "Mac");
    });

// Far more output than is kept: the answer is the first 16 MiB (a character the cut split is
// dropped whole) and the notice, the command still runs to its end, and the runtime's peak memory
// grows by a bounded multiple of the limit however much was written.
TEST_F(ShellModuleTest, OutputPastTheLimitIsCutWithinBoundedMemory)
{
    const std::size_t limit = CShellProcess::kOutputLimit;
    // Writing 5 makes the peak the present size, so earlier tests' peaks do not hide this one's.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = StatusKilobytes("VmRSS:");
    if (before < 0 || StatusKilobytes("VmHWM:") > before + 4096) {
        GTEST_SKIP() << "the peak resident size cannot be reset here";
    }
    // "é" and a line break are three bytes: the limit falls inside an "é".
    Exec(L"yes \u00e9 | head -c 41943040; exit 3");
    const std::wstring encoded =
        m_handler.OnExecuteCommand(L"kiv.MacShell.getoutput", L"000000", L"");
    const long peak = StatusKilobytes("VmHWM:");
    const double growth = static_cast<double>(peak - before) * 1024.0;
    std::printf("peak resident size grew by %.1f MiB (%.2f times the limit)\n", growth / 1048576.0,
                growth / static_cast<double>(limit));
    // A sanitizer's shadow memory and quarantine are no part of the module's bound.
#if !defined(__SANITIZE_ADDRESS__) && !KIV_ADDRESS_SANITIZER
    EXPECT_LE(growth, 12.0 * static_cast<double>(limit));
#endif

    const MovieValue value = kiv::bridge::ReceiveResult(encoded);
    std::wstring expected;
    for (std::size_t i = 0; i < limit / 3; ++i) {
        expected += L"\u00e9\n";
    }
    expected += CSysStringHelper::GetSingleton().FromUTF8(CMacShellAPI::kCutNotice);
    EXPECT_EQ(value.text.size(), expected.size());
    EXPECT_TRUE(value.text == expected) << "the answer is not the output's first 16 MiB";
    EXPECT_EQ(ExitCode(), L"3") << "the command did not run to its end";
}

TEST_F(ShellModuleTest, StandardErrorPastTheLimitIsCutToo)
{
    Exec(L"head -c 20971520 /dev/zero | tr '\\0' e >&2");
    const std::wstring output = Output();
    const std::wstring notice = CSysStringHelper::GetSingleton().FromUTF8(CMacShellAPI::kCutNotice);
    ASSERT_EQ(output.size(), CShellProcess::kOutputLimit + notice.size());
    EXPECT_EQ(output.find_first_not_of(L'e'), CShellProcess::kOutputLimit);
    EXPECT_EQ(output.substr(CShellProcess::kOutputLimit), notice);
}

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
