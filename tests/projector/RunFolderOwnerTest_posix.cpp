// A run folder left by a run that ended without its cleanup is removed by the next run of its
// flavour; a live run's folder, a folder still being set up and anything not ours are left.
#include "projector/RunFolderOwner.h"

#include "system/SysStringHelper.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace kiv::projector::test {
namespace {

namespace fs = std::filesystem;

const std::string kKind = "mac-flavour";

class RunFolderOwnerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kivownerXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_base = pattern;
    }
    void TearDown() override
    {
        std::error_code error;
        fs::remove_all(m_base, error);
    }

    // A folder with the given lock file text (none when pText is null).
    fs::path Folder(const std::string& strName, const char* pText)
    {
        const fs::path folder = m_base / strName;
        fs::create_directory(folder);
        std::ofstream(folder / "1.dat") << "movie";
        if (pText != nullptr) {
            std::ofstream(folder / "owner.lock") << pText;
        }
        return folder;
    }

    int Clean() const
    {
        return RemoveAbandonedRunFolders(CSysStringHelper::GetSingleton().FromUTF8(m_base.string()),
                                         kKind);
    }

    fs::path m_base;
};

struct SLeftCase
{
    const char* pName;
    const char* pFolder;
    const char* pLock;
    bool bRemoved;
};

class RunFolderOwnerTableTest : public RunFolderOwnerTest,
                                public ::testing::WithParamInterface<SLeftCase>
{
};

// No process holds any of these locks.
TEST_P(RunFolderOwnerTableTest, OnlyAnAbandonedClaimOfTheKindIsRemoved)
{
    const SLeftCase& c = GetParam();
    const fs::path folder = Folder(c.pFolder, c.pLock);
    EXPECT_EQ(Clean(), c.bRemoved ? 1 : 0);
    EXPECT_EQ(fs::exists(folder), !c.bRemoved);
}

// The process id in a claim is that of this (live) test: only the lock tells whether the owner
// lives, so a reused id does not keep a dead run's folder.
const std::string kReusedPid = "kiv-run mac-flavour " + std::to_string(getpid()) + "\n";

const SLeftCase kLeftCases[] = {
    {"DeadRunOfTheKind", "wrd1a2b.~lk", "kiv-run mac-flavour 999999\n", true},
    {"ReusedProcessId", "wrd3c4d.~lk", kReusedPid.c_str(), true},
    {"OtherKind", "wrd5e6f.~lk", "kiv-run windows-flavour 999999\n", false},
    {"NoLockFile", "wrd7788.~lk", nullptr, false},
    {"ClaimNotYetWritten", "wrd99aa.~lk", "", false},
    {"HalfWrittenClaim", "wrdbbcc.~lk", "kiv-run mac-fla", false},
    {"NotARunFolderName", "wrdzz.~lk", "kiv-run mac-flavour 999999\n", false},
    {"SomeoneElsesFolder", "cache", "kiv-run mac-flavour 999999\n", false},
};

INSTANTIATE_TEST_SUITE_P(Table, RunFolderOwnerTableTest, ::testing::ValuesIn(kLeftCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.pName); });

TEST_F(RunFolderOwnerTest, ALiveRunKeepsItsFolderUntilItIsKilled)
{
    const fs::path folder = m_base / "wrd1234.~lk";
    fs::create_directory(folder);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CRunFolderOwner owner;
        const char c = owner.Claim(folder.wstring(), kKind) ? 'y' : 'n';
        (void)write(ready[1], &c, 1);
        for (;;) {
            pause();
        }
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    ASSERT_EQ(c, 'y');
    EXPECT_EQ(Clean(), 0);
    EXPECT_TRUE(fs::exists(folder / "owner.lock"));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(Clean(), 1);
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(RunFolderOwnerTest, ThisProcessesOwnClaimIsLiveAndGoesOnRelease)
{
    const fs::path folder = m_base / "wrdabcd.~lk";
    fs::create_directory(folder);
    CRunFolderOwner owner;
    ASSERT_TRUE(owner.Claim(folder.wstring(), kKind));
    // A second claim on the same folder is refused: the lock file is the first one's.
    CRunFolderOwner other;
    EXPECT_FALSE(other.Claim(folder.wstring(), kKind));
    EXPECT_EQ(Clean(), 0);
    owner.Release();
    EXPECT_FALSE(fs::exists(folder / "owner.lock"));
    EXPECT_TRUE(fs::exists(folder));
}

} // namespace
} // namespace kiv::projector::test
