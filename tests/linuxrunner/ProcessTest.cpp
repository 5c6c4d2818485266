// An application's web processes and what they keep: local SharedObjects survive the run in a
// folder of the application's own, and every form plays in one shared web process, which a
// crash takes down and the runner brings back for every form.
#include "LinuxRunnerFixture.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <new>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace kiv::linuxhost::test {
namespace {

// Proportional set size in kB, as the kernel sums it for the process.
long long PssOf(pid_t pid)
{
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string strLine;
    while (std::getline(rollup, strLine)) {
        long long kb = 0;
        if (std::sscanf(strLine.c_str(), "Pss: %lld kB", &kb) == 1) {
            return kb;
        }
    }
    return 0;
}

std::vector<std::string> FilesBelow(const fs::path& folder)
{
    std::vector<std::string> vFound;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        vFound.push_back(it->path().string());
    }
    return vFound;
}

unsigned ModeOf(const fs::path& path)
{
    struct stat info
    {
    };
    return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777U : 0U;
}

class ProcessTest : public LinuxRunnerTest
{
protected:
    static Bytes Movie() { return ReadAll(KIV_PROCESS_TEST_MOVIE); }

    // The fixture's XDG_DATA_HOME.
    fs::path DataHome() const { return m_root / "data"; }

    // The fixture holds one runner: a later run of the test starts from a fresh one.
    void StartOver()
    {
        m_runner.~CRunnerProcess();
        new (&m_runner) CRunnerProcess();
    }

    std::string CountedRun()
    {
        Run(Package({Form("main", Movie())}), {"count"});
        const std::string strTitle = NextTitle();
        EXPECT_EQ(Finish(), 0) << ErrorText();
        StartOver();
        return strTitle;
    }

    static package::PackageSource Forms(int count)
    {
        std::vector<package::FormSource> vForms;
        for (int i = 0; i < count; ++i) {
            package::FormSource form = Form(i == 0 ? "main" : "form" + std::to_string(i), Movie());
            form.x = 20 + 60 * i;
            form.y = 30 + 40 * i;
            vForms.push_back(std::move(form));
        }
        return Package(std::move(vForms));
    }

    // The "FRAME id name" reports of count forms, by form id; the missing ones as a failure.
    std::map<std::string, std::string> FirstFrames(int count)
    {
        std::map<std::string, std::string> frames;
        for (int i = 0; i < count; ++i) {
            const std::string strTitle = NextTitle();
            std::istringstream words(strTitle);
            std::string strWord;
            std::string strId;
            std::string strName;
            if (!(words >> strWord >> strId >> strName) || strWord != "FRAME") {
                ADD_FAILURE() << "form report " << i << ": " << strTitle;
                break;
            }
            frames[strId] = strName;
        }
        return frames;
    }

    static std::map<std::string, std::string> ExpectedFrames(int count)
    {
        std::map<std::string, std::string> frames;
        for (int i = 0; i < count; ++i) {
            char id[8];
            std::snprintf(id, sizeof id, "%06d", i);
            frames[id] = i == 0 ? "main" : "form" + std::to_string(i);
        }
        return frames;
    }

    // The runner and everything below it (web processes, network process), in kB.
    long long PssOfTheRun() const
    {
        const auto runner = static_cast<pid_t>(m_runner.GetProcess());
        long long total = PssOf(runner);
        for (const pid_t pid : ProcessesOf(runner, false)) {
            total += PssOf(pid);
        }
        return total;
    }
};

// A movie's local SharedObject is there on the next run of its application, kept in a private
// folder of that application's below the data folder; another application starts afresh.
TEST_F(ProcessTest, SharedObjectsOutliveTheRunAndStayWithTheirApplication)
{
    EXPECT_EQ(CountedRun(), "COUNT 1 flushed");
    EXPECT_EQ(CountedRun(), "COUNT 2 flushed");
    const fs::path kiv = DataHome() / "kiv";
    std::vector<fs::path> vFolders;
    for (const auto& entry : fs::directory_iterator(kiv)) {
        vFolders.push_back(entry.path());
    }
    ASSERT_EQ(vFolders.size(), 1U);
    EXPECT_EQ(ModeOf(kiv), 0700U);
    EXPECT_EQ(ModeOf(vFolders[0]), 0700U);
    EXPECT_EQ(vFolders[0].filename().string().rfind("app-", 0), 0U) << vFolders[0];
    EXPECT_TRUE(fs::is_directory(vFolders[0] / "localstorage")) << vFolders[0];

    m_strApp = "Other";
    EXPECT_EQ(CountedRun(), "COUNT 1 flushed");
    EXPECT_EQ(std::distance(fs::directory_iterator(kiv), fs::directory_iterator()), 2);
    // Nothing of the runs landed in the usual places of a browser's data and caches (the media
    // framework's plug-in registry is the system's, there with or without a data folder).
    std::vector<std::string> vElsewhere = FilesBelow(m_root / "home" / ".local");
    for (const std::string& strPath : FilesBelow(m_root / "home" / ".cache")) {
        if (strPath.find("/.cache/gstreamer-1.0") == std::string::npos) {
            vElsewhere.push_back(strPath);
        }
    }
    EXPECT_EQ(vElsewhere, std::vector<std::string>());
    for (const std::string& strPath : FilesBelow(vFolders[0])) {
        std::printf("kept: %s\n", strPath.c_str() + vFolders[0].string().size());
    }
    EXPECT_EQ(LeftInTemp(), std::vector<std::string>());
}

// Five forms play in one web process; each reaches its first frame and the host takes each
// one's calls for that form. Killing the process brings every form back.
TEST_F(ProcessTest, FiveFormsShareOneWebProcessThatComesBackForEveryForm)
{
    Run(Forms(5), {"forms"});
    ASSERT_EQ(FirstFrames(5), ExpectedFrames(5)) << ErrorText();
    const auto runner = static_cast<pid_t>(m_runner.GetProcess());
    const std::vector<pid_t> vWeb = ProcessesOf(runner, true);
    ASSERT_EQ(vWeb.size(), 1U);
    kill(vWeb[0], SIGKILL);
    EXPECT_EQ(FirstFrames(5), ExpectedFrames(5)) << ErrorText();
    for (int i = 0; i < 5; ++i) {
        EXPECT_NE(ErrorText().find("linuxrunner: form " + std::to_string(i) +
                                   ": the player's web process crashed; loading the form again"),
                  std::string::npos)
            << ErrorText();
    }
    const std::vector<pid_t> vAfter = ProcessesOf(runner, true);
    EXPECT_EQ(vAfter.size(), 1U);
    Signal(SIGTERM);
    EXPECT_EQ(Finish(), 0);
}

// Each form beyond the first costs a page in the shared process (about 100 MB as its movie
// starts), not a process of its own (about 220 MB then).
TEST_F(ProcessTest, AnExtraFormCostsAPageNotAProcess)
{
    Run(Forms(1), {"forms"});
    ASSERT_EQ(FirstFrames(1), ExpectedFrames(1)) << ErrorText();
    const long long one = PssOfTheRun();
    Signal(SIGTERM);
    EXPECT_EQ(Finish(), 0);
    StartOver();

    Run(Forms(5), {"forms"});
    ASSERT_EQ(FirstFrames(5), ExpectedFrames(5)) << ErrorText();
    const long long five = PssOfTheRun();
    Signal(SIGTERM);
    EXPECT_EQ(Finish(), 0);
    const long long perForm = (five - one) / 4;
    std::printf("PSS: 1 form %lld kB, 5 forms %lld kB, %lld kB per extra form\n", one, five,
                perForm);
    EXPECT_GT(one, 0);
    EXPECT_LE(perForm, 150LL * 1024);
}

} // namespace
} // namespace kiv::linuxhost::test
