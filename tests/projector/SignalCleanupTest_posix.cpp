#include "ProjectorTestSupport.h"

#include "projector/TempFileRegistry.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace kiv::projector::test {
namespace {

namespace fs = std::filesystem;

struct SSignalCase
{
    EFlavour flavour;
    int signal;
    // Flash 8 forms beside the usual three: each leaves a movie and a loader in the run's folder,
    // far more files than any fixed list holds.
    int extraForms;
};

// What the player or a module might leave in the run's folder unannounced, a few folders deep.
bool LeaveUnannouncedFiles(const fs::path& temp)
{
    std::error_code error;
    const fs::directory_iterator first(temp, error);
    if (error || first == fs::directory_iterator()) {
        return false;
    }
    const fs::path runFolder = first->path();
    fs::create_directories(runFolder / "cache" / "a" / "b", error);
    WriteAll(runFolder / "cache" / "a" / "b" / "left.bin", Bytes{1, 2, 3});
    WriteAll(runFolder / "cache" / "top.bin", Bytes{4});
    return !error;
}

class SignalCleanupTest : public ProjectorTest, public ::testing::WithParamInterface<SSignalCase>
{
};

TEST_P(SignalCleanupTest, KilledRunLeavesNoTemporaryFiles)
{
    package::PackageSource source;
    source.forms = {Form("nine", 9), Form("eight", 8), Form("six", 6)};
    for (int i = 0; i < GetParam().extraForms; ++i) {
        source.forms.push_back(Form("extra" + std::to_string(i), 8));
    }
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        auto projector = MakeProjector(GetParam().flavour);
        const bool bReady = Start(*projector, source) &&
                            (GetParam().extraForms == 0 || LeaveUnannouncedFiles(m_temp));
        const char status = bReady ? '1' : '0';
        (void)!write(ready[1], &status, 1);
        // A child that could not start ends, or the test's run would wait on it for ever.
        if (!bReady) {
            _exit(1);
        }
        for (;;) {
            pause();
        }
    }
    close(ready[1]);
    char status = 0;
    ASSERT_EQ(read(ready[0], &status, 1), 1);
    close(ready[0]);
    ASSERT_EQ(status, '1');
    ASSERT_FALSE(ListTree(m_temp).empty());

    ASSERT_EQ(kill(child, GetParam().signal), 0);
    int waitStatus = 0;
    ASSERT_EQ(waitpid(child, &waitStatus, 0), child);
    // The handler cleans up and then lets the signal end the process as it would have.
    ASSERT_TRUE(WIFSIGNALED(waitStatus));
    EXPECT_EQ(WTERMSIG(waitStatus), GetParam().signal);
    EXPECT_TRUE(ListTree(m_temp).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, SignalCleanupTest,
                         ::testing::Values(SSignalCase{EFlavour::Mac, SIGTERM, 0},
                                           SSignalCase{EFlavour::Windows, SIGTERM, 0},
                                           SSignalCase{EFlavour::Windows, SIGINT, 0},
                                           SSignalCase{EFlavour::Mac, SIGTERM, 60},
                                           SSignalCase{EFlavour::Windows, SIGTERM, 60}),
                         [](const auto& testInfo) {
                             return std::string(testInfo.param.flavour == EFlavour::Mac
                                                    ? "Mac"
                                                    : "Windows") +
                                    (testInfo.param.signal == SIGTERM ? "Term" : "Int") +
                                    (testInfo.param.extraForms > 0 ? "ManyFiles" : "");
                         });

TEST_F(ProjectorTest, ReleasedPathsAreForgotten)
{
    package::PackageSource source;
    source.forms = {Form("eight", 8)};
    const int before = CTempFileRegistry::GetSingleton().Count();
    auto projector = MakeProjector(EFlavour::Windows);
    ASSERT_TRUE(Start(*projector, source));
    // The run's folder, and its files unless the folder's removal already covers them.
    EXPECT_GT(CTempFileRegistry::GetSingleton().Count(), before);
    projector->Release();
    EXPECT_EQ(CTempFileRegistry::GetSingleton().Count(), before);
}

} // namespace
} // namespace kiv::projector::test
