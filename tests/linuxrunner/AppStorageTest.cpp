// The folder an application's SharedObjects are kept in: where it is, and that no one else
// reaches it.
#include "linuxrunner/AppStorage.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kiv::linuxhost {
namespace {

namespace fs = std::filesystem;

// A data home counts only when it is absolute and non-empty, with a trailing slash dropped.
// Otherwise HOME plus .local/share is used, and HOME must be absolute too. An empty key, "..", or
// one whose ".." parts climb above the base gives an empty result.
TEST(AppStorageTest, TheFolderComesFromTheDataHomeOrTheHome)
{
    struct SCase
    {
        const char* pDataHome;
        const char* pHome;
        const char* pKey;
        const char* pFolder;
    };
    const SCase cases[] = {
        {"/data", "/home/u", "notes-0123", "/data/kiv/notes-0123"},
        {"/data/", "/home/u", "notes-0123", "/data/kiv/notes-0123"},
        {nullptr, "/home/u", "notes-0123", "/home/u/.local/share/kiv/notes-0123"},
        {"", "/home/u", "notes-0123", "/home/u/.local/share/kiv/notes-0123"},
        // A relative data home is not one.
        {"relative/data", "/home/u", "k", "/home/u/.local/share/kiv/k"},
        {nullptr, nullptr, "k", ""},
        {nullptr, "not/absolute", "k", ""},
        {"/data", "/home/u", "", ""},
        {"/data", "/home/u", "..", ""},
        {"/data", "/home/u", "a/../../b", ""},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(AppStorageFolder(c.pDataHome, c.pHome, c.pKey), c.pFolder)
            << (c.pDataHome != nullptr ? c.pDataHome : "(null)") << " " << c.pKey;
    }
}

// Each test gets a fresh folder from mkdtemp, removed with everything in it afterwards; the error
// code keeps a failed removal from throwing.
class AppStorageFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kivstorageXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
    }
    void TearDown() override
    {
        std::error_code error;
        fs::remove_all(m_root, error);
    }
    static unsigned Mode(const fs::path& path)
    {
        struct stat info
        {
        };
        // lstat reports a link's own mode, not its target's. The mask keeps the permission,
        // setuid, setgid and sticky bits and drops the file type; a missing path gives 0.
        return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777U : 0U;
    }
    fs::path m_root;
};

// Every folder made along the way, not only the last, must end up 0700.
TEST_F(AppStorageFolderTest, MissingFoldersAreMadePrivate)
{
    const fs::path folder = m_root / "share" / "kiv" / "app-1";
    std::string strWhy;
    ASSERT_TRUE(MakePrivateFolder(folder.string(), strWhy)) << strWhy;
    EXPECT_EQ(Mode(m_root / "share"), 0700U);
    EXPECT_EQ(Mode(m_root / "share" / "kiv"), 0700U);
    EXPECT_EQ(Mode(folder), 0700U);
    // Again: nothing changes and nothing fails.
    EXPECT_TRUE(MakePrivateFolder(folder.string(), strWhy)) << strWhy;
}

// Existing folders from "kiv" down are narrowed to 0700, while "share" above keeps its 0755.
TEST_F(AppStorageFolderTest, AWiderFolderIsNarrowedAndTheOnesAboveAreLeftAlone)
{
    const fs::path share = m_root / "share";
    fs::create_directories(share / "kiv" / "app-1");
    chmod(share.c_str(), 0755);
    chmod((share / "kiv").c_str(), 0755);
    chmod((share / "kiv" / "app-1").c_str(), 0777);
    std::string strWhy;
    ASSERT_TRUE(MakePrivateFolder((share / "kiv" / "app-1").string(), strWhy)) << strWhy;
    EXPECT_EQ(Mode(share), 0755U);
    EXPECT_EQ(Mode(share / "kiv"), 0700U);
    EXPECT_EQ(Mode(share / "kiv" / "app-1"), 0700U);
}

TEST_F(AppStorageFolderTest, AFileOrALinkInTheWayIsRefusedWithItsReason)
{
    struct SCase
    {
        const char* pWhat;
        std::string strExpected;
    };
    fs::create_directories(m_root / "elsewhere");
    fs::create_directories(m_root / "a" / "kiv");
    std::ofstream(m_root / "a" / "kiv" / "file") << "x";
    fs::create_directory_symlink(m_root / "elsewhere", m_root / "a" / "kiv" / "link");
    fs::create_directory_symlink(m_root / "elsewhere", m_root / "b");
    // A file or a link as the last part, or a link higher up ("b"), is refused as not a folder.
    // Going through a file shows the system's own error text.
    const SCase cases[] = {
        {"a/kiv/file", " is not a folder"},
        {"a/kiv/link", " is not a folder"},
        {"b/app", " is not a folder"},
        {"a/kiv/file/below", "Not a directory"},
    };
    for (const SCase& c : cases) {
        std::string strWhy;
        EXPECT_FALSE(MakePrivateFolder((m_root / c.pWhat).string(), strWhy)) << c.pWhat;
        EXPECT_NE(strWhy.find(c.strExpected), std::string::npos) << c.pWhat << ": " << strWhy;
        // The reason must stay on one line.
        EXPECT_EQ(strWhy.find('\n'), std::string::npos) << strWhy;
    }
    std::string strWhy;
    // A relative path is refused with a non-empty reason.
    EXPECT_FALSE(MakePrivateFolder("relative/folder", strWhy));
    EXPECT_FALSE(strWhy.empty());
}

} // namespace
} // namespace kiv::linuxhost
