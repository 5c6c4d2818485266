// What a movie says beyond its bridge calls, end to end: its fscommands and what each does here,
// its trace lines on stderr for the author, and a movie the player cannot play reported.
#include "LinuxRunnerFixture.h"

#include "avm1/ActionAssembler.h"
#include "avm1/Avm1Movie.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace kiv::linuxhost::test {
namespace {

class MovieVoiceTest : public LinuxRunnerTest
{
protected:
    static Bytes VoiceMovie() { return ReadAll(KIV_VOICE_TEST_MOVIE); }

    // Waits until stderr holds strText; the wait only bounds a hang.
    bool StderrShows(const std::string& strText) const
    {
        for (int attempt = 0; attempt < 1200; ++attempt) {
            if (WholeErrorText().find(strText) != std::string::npos) {
                return true;
            }
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    std::string WholeErrorText() const
    {
        const Bytes bytes = ReadAll(m_root / "stderr.txt");
        return std::string(bytes.begin(), bytes.end());
    }

    fs::path AppFolder() const { return m_root / m_strApp; }

    // A script that writes its name and argument count into the application folder.
    void WriteMarkerScript(const fs::path& path) const
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "#!/bin/sh\necho \"ran $(basename \"$0\") $#\" > '"
                            << (AppFolder() / "ran.txt").string() << "'\n";
        chmod(path.c_str(), 0755);
    }

    std::string Ran() const
    {
        const Bytes bytes = ReadAll(AppFolder() / "ran.txt");
        return std::string(bytes.begin(), bytes.end());
    }

    // Waits (bounded) until the marker script has written its file.
    std::string WaitForRan() const
    {
        for (int attempt = 0; attempt < 600 && Ran().empty(); ++attempt) {
            std::this_thread::sleep_for(100ms);
        }
        return Ran();
    }

    void EndRun()
    {
        Signal(SIGTERM);
        EXPECT_EQ(Finish(), 0);
    }
};

TEST_F(MovieVoiceTest, QuitEndsTheRun)
{
    Run(Package({Form("main", VoiceMovie())}), {"quit"});
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(LeftInTemp(), std::vector<std::string>());
}

// A movie that holds the exit is asked, as for the user's quit, and ends the run itself.
TEST_F(MovieVoiceTest, QuitAsksAMovieThatHoldsTheExit)
{
    Run(Package({Form("main", VoiceMovie())}), {"quitasked"});
    EXPECT_EQ(NextTitle(), "READY");
    EXPECT_EQ(NextTitle().substr(0, 7), "APPEXIT");
    EXPECT_EQ(Finish(), 0);
}

TEST_F(MovieVoiceTest, FullScreenReachesTheWindowAndAnUnknownCommandLeavesATraceLine)
{
    Run(Package({Form("main", VoiceMovie())}),
        {"commands", "fullscreen", "true", "nosuch", "x y", "FullScreen", "false"},
        {"--trace-movie"});
    const std::string strLine = "trace fscommand [main] fullscreen true";
    const auto lines = m_runner.ReadUntil(strLine, 180s);
    ASSERT_FALSE(lines.empty()) << WholeErrorText();
    EXPECT_EQ(NextTitle(), "SENT");
    EndRun();
    EXPECT_NE(WholeErrorText().find(
                  "trace [main] fscommand nosuch ignored: not a command of this host\n"),
              std::string::npos)
        << WholeErrorText();
}

// Without scaling the movie keeps its size in the middle of a larger window, where the page's
// own colour shows around it; with it the movie would fill the window.
TEST_F(MovieVoiceTest, AllowScaleFalseKeepsTheMoviesOwnSize)
{
    package::FormSource form = Form("main", VoiceMovie());
    form.backgroundColour = 0x0000FF; // red behind the stage
    Run(Package({form}), {"commands", "allowscale", "false"});
    ASSERT_EQ(NextTitle(), "SENT");
    const std::string strWindow = Tool("xdotool search --name '^SENT$'");
    ASSERT_FALSE(strWindow.empty());
    Tool("xdotool windowsize " + strWindow + " 400 300");
    // The window's client area starts at (40, 50): its corner, then its middle.
    std::string strCorner;
    for (int attempt = 0; attempt < 600 && strCorner != "#FF0000"; ++attempt) {
        strCorner = Pixel(45, 55);
        if (strCorner != "#FF0000") {
            std::this_thread::sleep_for(100ms);
        }
    }
    EXPECT_EQ(strCorner, "#FF0000");
    EXPECT_EQ(Pixel(240, 200), "#3366CC");
    EndRun();
}

// Escape would end the run (the form lets Escape close it); trapped, it reaches the movie.
TEST_F(MovieVoiceTest, TrappedKeysGoToTheMovie)
{
    package::FormSource form = Form("main", VoiceMovie());
    form.escapeCloses = true;
    Run(Package({form}), {"trap"});
    ASSERT_EQ(NextTitle(), "READY");
    const std::string strWindow = Tool("xdotool search --name '^READY$'");
    ASSERT_FALSE(strWindow.empty());
    // A click gives the player the keyboard (no window manager does it here); a busy machine
    // may take the key before the player has it, so again until the movie says it came.
    std::string strTitle;
    for (int attempt = 0; attempt < 30 && strTitle != "KEY 27"; ++attempt) {
        Tool("xdotool windowfocus --sync " + strWindow + " mousemove --window " + strWindow +
             " 100 75 click 1 key Escape");
        strTitle = NextTitle(3s);
    }
    EXPECT_EQ(strTitle, "KEY 27");
    EndRun();
}

// Only a program of the application's fscommand folder runs, named by a plain file name.
TEST_F(MovieVoiceTest, ExecRunsOnlyAProgramOfTheFscommandFolder)
{
    WriteMarkerScript(AppFolder() / "fscommand" / "mark.sh");
    WriteMarkerScript(AppFolder() / "outside.sh");
    fs::create_symlink(AppFolder() / "outside.sh", AppFolder() / "fscommand" / "link.sh");
    fs::create_directories(AppFolder() / "fscommand" / "sub");
    WriteMarkerScript(AppFolder() / "fscommand" / "sub" / "deep.sh");
    std::ofstream(AppFolder() / "fscommand" / "plain.txt") << "not a program\n";
    const std::vector<std::pair<std::string, std::string>> vRefused = {
        {"../outside.sh", "the name is not a plain file name"},
        {"sub/deep.sh", "the name is not a plain file name"},
        {"..", "the name holds \"..\""},
        {"link.sh", "the program lies outside the fscommand folder"},
        {"plain.txt", "not an executable file"},
        {"missing.sh", "no such program in the fscommand folder"},
        {"mark.sh --and-more", "no such program in the fscommand folder"},
    };
    std::vector<std::string> vWords = {"commands"};
    for (const auto& [name, why] : vRefused) {
        vWords.insert(vWords.end(), {"exec", name});
    }
    vWords.insert(vWords.end(), {"EXEC", "mark.sh"});
    Run(Package({Form("main", VoiceMovie())}), vWords);
    EXPECT_EQ(NextTitle(), "SENT");
    // Started from the folder, with no argument, not through a shell.
    EXPECT_EQ(WaitForRan(), "ran mark.sh 0\n");
    EndRun();
    for (const auto& [name, why] : vRefused) {
        EXPECT_NE(WholeErrorText().find("linuxrunner: form 0 (\"main\"): fscommand exec \"" + name +
                                        "\" refused: " + why + "\n"),
                  std::string::npos)
            << name << "\n"
            << WholeErrorText();
    }
}

TEST_F(MovieVoiceTest, AnApplicationWithoutAnFscommandFolderRunsNothing)
{
    WriteMarkerScript(AppFolder() / "mark.sh");
    Run(Package({Form("main", VoiceMovie())}), {"commands", "exec", "mark.sh"});
    EXPECT_EQ(NextTitle(), "SENT");
    EndRun();
    EXPECT_NE(WholeErrorText().find("fscommand exec \"mark.sh\" refused: the application has no "
                                    "fscommand folder\n"),
              std::string::npos)
        << WholeErrorText();
    EXPECT_EQ(Ran(), "");
}

// The names the page's own notes travel under are not a movie's to call.
TEST_F(MovieVoiceTest, ExternalInterfaceCannotPassForAnFscommand)
{
    WriteMarkerScript(AppFolder() / "fscommand" / "mark.sh");
    Run(Package({Form("main", VoiceMovie())}), {"forge", "mark.sh"}, {"--trace-movie"});
    EXPECT_EQ(NextTitle(), "SURVIVED null null null");
    EndRun();
    EXPECT_EQ(Ran(), "");
    EXPECT_EQ(WholeErrorText().find("forged trace"), std::string::npos) << WholeErrorText();
}

TEST_F(MovieVoiceTest, TraceLinesReachStderrWithTheFormsName)
{
    Run(Package({Form("main", VoiceMovie())}), {"trace"}, {"--trace-movie"});
    EXPECT_EQ(NextTitle(), "TRACED");
    EndRun();
    // Each line of a trace on a line of its own; a long one cut.
    const std::string strExpected = "trace [main] hello from as3\n"
                                    "trace [main] two\n"
                                    "trace [main] lines\n"
                                    "trace [main] " +
                                    std::string(2000, 'x') + " [cut]\n";
    EXPECT_NE(WholeErrorText().find(strExpected), std::string::npos) << WholeErrorText();
}

TEST_F(MovieVoiceTest, TraceLinesStayAwayWithoutTheOption)
{
    Run(Package({Form("main", VoiceMovie())}), {"trace"}, {"--player-log", "debug"});
    EXPECT_EQ(NextTitle(), "TRACED");
    EndRun();
    EXPECT_EQ(WholeErrorText().find("trace ["), std::string::npos) << WholeErrorText();
}

// The host's peak resident size in kB, from the kernel's record of the process.
long PeakResidentKb(long long process)
{
    std::ifstream in("/proc/" + std::to_string(process) + "/status");
    std::string strLine;
    while (std::getline(in, strLine)) {
        if (strLine.compare(0, 6, "VmHWM:") == 0) {
            return std::stol(strLine.substr(6));
        }
    }
    return -1;
}

// 100 MB traced in a loop: each line is written as it comes and none is kept, so the host ends
// far below what keeping them would cost (it peaks near 165 MB with no trace at all).
TEST_F(MovieVoiceTest, ALoopOfTracesDoesNotGrowTheHost)
{
    Run(Package({Form("main", VoiceMovie())}), {"traceflood"}, {"--trace-movie"});
    EXPECT_EQ(NextTitle(), "FLOODED");
    const long peak = PeakResidentKb(m_runner.GetProcess());
    EndRun();
    std::cout << "host peak resident size after 100 MB of traces: " << peak << " kB\n";
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, 230 * 1024L);
    const std::string strErrors = WholeErrorText();
    std::size_t lines = 0;
    for (std::size_t at = strErrors.find("trace [main] z"); at != std::string::npos;
         at = strErrors.find("trace [main] z", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 5000U);
}

// A version-8 movie: trace("hello from avm1"), then fscommand("quit").
Bytes TracingFlash8Movie()
{
    avm1::CActionAssembler a;
    a.Push({"hello from avm1"});
    a.Trace();
    a.GetURL("FSCommand:quit", "");
    a.Stop();
    return Flash8MovieOf(a);
}

TEST_F(MovieVoiceTest, AFlash8MoviesTraceAndQuitArriveToo)
{
    m_strApp = "F8";
    Run(Package({Form("other", TracingFlash8Movie())}), {}, {"--trace-movie"});
    EXPECT_EQ(Finish(), 0);
    EXPECT_NE(WholeErrorText().find("trace [other] hello from avm1\n"), std::string::npos)
        << WholeErrorText();
}

// The header is whole and its length right, so only the player finds the movie unreadable.
TEST_F(MovieVoiceTest, AMovieThePlayerCannotParseIsReportedOnce)
{
    const Bytes movie = {'F', 'W', 'S', 10, 9, 0, 0, 0, 0xff};
    Run(Package({Form("main", movie)}), {});
    const std::string strLine =
        "linuxrunner: form 0 (\"main\"): the player cannot play its movie: ";
    EXPECT_TRUE(StderrShows(strLine)) << WholeErrorText();
    EndRun();
    const std::string strErrors = WholeErrorText();
    const std::size_t at = strErrors.find(strLine);
    ASSERT_NE(at, std::string::npos) << strErrors;
    EXPECT_EQ(strErrors.find(strLine, at + 1), std::string::npos) << strErrors;
}

// The player's own files incomplete: the page cannot start the player at all.
TEST_F(MovieVoiceTest, APlayerThatFailsToLoadIsReported)
{
    const fs::path player = m_root / "player";
    fs::create_directories(player);
    fs::copy_file(fs::path(KIV_LINUX_RUNNER).parent_path() / "player" / "ruffle.js",
                  player / "ruffle.js");
    Run(Package({Form("main", VoiceMovie())}), {}, {"--player", player.string()});
    EXPECT_TRUE(StderrShows("linuxrunner: form 0 (\"main\"): the player cannot play its movie: "))
        << WholeErrorText();
    EndRun();
}

} // namespace
} // namespace kiv::linuxhost::test
