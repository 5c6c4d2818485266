#include "ProjectorTestSupport.h"

#include "projector/TempFileRegistry.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace kiv::projector::test {
namespace {

struct SSignalCase
{
    EFlavour flavour;
    int signal;
};

class SignalCleanupTest : public ProjectorTest, public ::testing::WithParamInterface<SSignalCase>
{
};

TEST_P(SignalCleanupTest, KilledRunLeavesNoTemporaryFiles)
{
    package::PackageSource source;
    source.forms = {Form("nine", 9), Form("eight", 8), Form("six", 6)};
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        auto projector = MakeProjector(GetParam().flavour);
        const char status = Start(*projector, source) ? '1' : '0';
        (void)!write(ready[1], &status, 1);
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

INSTANTIATE_TEST_SUITE_P(
    Cases, SignalCleanupTest,
    ::testing::Values(SSignalCase{EFlavour::Mac, SIGTERM}, SSignalCase{EFlavour::Windows, SIGTERM},
                      SSignalCase{EFlavour::Windows, SIGINT}),
    [](const auto& testInfo) {
        return std::string(testInfo.param.flavour == EFlavour::Mac ? "Mac" : "Windows") +
               (testInfo.param.signal == SIGTERM ? "Term" : "Int");
    });

TEST_F(ProjectorTest, ReleasedPathsAreForgotten)
{
    package::PackageSource source;
    source.forms = {Form("eight", 8)};
    const int before = CTempFileRegistry::GetSingleton().Count();
    auto projector = MakeProjector(EFlavour::Windows);
    ASSERT_TRUE(Start(*projector, source));
    EXPECT_EQ(CTempFileRegistry::GetSingleton().Count(), before + 3);
    projector->Release();
    EXPECT_EQ(CTempFileRegistry::GetSingleton().Count(), before);
}

} // namespace
} // namespace kiv::projector::test
