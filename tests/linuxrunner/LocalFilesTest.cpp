// Files a movie reads from the machine: only regular files, and beside the movie only those that
// lie inside the application's folder, wherever a link points.
#include "linuxrunner/LocalFiles.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kiv::linuxhost {
namespace {

namespace fs = std::filesystem;

class LocalFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the trailing six X characters in place, so the pattern must be a
        // writable array and not a string literal; after the call it holds the created folder's
        // name.
        char pattern[] = "/tmp/kivlocalfilesXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        fs::create_directories(m_root / "App" / "data");
        Write(m_root / "App" / "data" / "inside.txt", "inside");
        Write(m_root / "outside.txt", "outside!");
        // An absolute link whose target, outside.txt, lies beside App and so outside the
        // application's folder.
        fs::create_symlink(m_root / "outside.txt", m_root / "App" / "out.txt");
        // A relative link, resolved from the link's own folder, so its target stays inside App.
        fs::create_symlink("data/inside.txt", m_root / "App" / "in.txt");
        // App/up leads back to the root, so a name through it can leave the folder and come back
        // in (up/App/...).
        fs::create_directory_symlink(m_root, m_root / "App" / "up");
        // A named pipe gives a name that exists but is neither a regular file nor a folder.
        ASSERT_EQ(mkfifo((m_root / "App" / "pipe").c_str(), 0600), 0);
    }
    void TearDown() override
    {
        std::error_code error;
        // The error_code overload keeps TearDown from throwing when SetUp stopped half way and the
        // tree is partial.
        fs::remove_all(m_root, error);
    }
    static void Write(const fs::path& path, const std::string& strText)
    {
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // whole before the next step reads or links it.
        std::ofstream(path, std::ios::binary) << strText;
    }

    fs::path m_root;
};

TEST_F(LocalFilesTest, OnlyRegularFilesInsideTheFolderOpen)
{
    const struct
    {
        const char* name;
        EOpenOutcome outcome;
        std::uint64_t size;
        const char* why;
    } cases[] = {
        {"data/inside.txt", EOpenOutcome::Opened, 6, ""},
        {"in.txt", EOpenOutcome::Opened, 6, ""},
        {"out.txt", EOpenOutcome::Refused, 0, "leads out of the application's folder"},
        {"up/outside.txt", EOpenOutcome::Refused, 0, "leads out of the application's folder"},
        {"up/App/data/inside.txt", EOpenOutcome::Opened, 6, ""},
        {"data", EOpenOutcome::Refused, 0, "is a folder, not a file"},
        {"pipe", EOpenOutcome::Refused, 0, "is not a regular file"},
        {"missing.txt", EOpenOutcome::Missing, 0, "No such file or directory"},
        {"data/inside.txt/x", EOpenOutcome::Missing, 0, "Not a directory"},
        {"/etc/hostname", EOpenOutcome::Refused, 0, "not a name below the folder"},
    };
    // Every name is taken relative to App; "inside" is 6 bytes, so each case that opens reports
    // size 6, and the Missing reasons are the system's error texts for ENOENT and ENOTDIR.
    for (const auto& c : cases) {
        SOpenedFile file;
        std::string strWhy;
        EXPECT_EQ(OpenFileBeneath((m_root / "App").string(), c.name, file, strWhy), c.outcome)
            << c.name;
        EXPECT_EQ(strWhy, c.why) << c.name;
        EXPECT_EQ(file.size, c.size) << c.name;
        // A descriptor exists exactly for an Opened outcome; it is closed here so later cases do
        // not inherit it.
        EXPECT_EQ(file.fd >= 0, c.outcome == EOpenOutcome::Opened) << c.name;
        if (file.fd >= 0) {
            close(file.fd);
        }
    }
}

// Unlike OpenFileBeneath, a path here may follow a link anywhere, so out.txt opens; only absolute
// paths naming regular files are accepted.
TEST_F(LocalFilesTest, AFileByPathMustBeARegularFile)
{
    const struct
    {
        std::string path;
        EOpenOutcome outcome;
    } cases[] = {
        {(m_root / "App" / "out.txt").string(), EOpenOutcome::Opened},
        {(m_root / "App" / "pipe").string(), EOpenOutcome::Refused},
        {"/dev/zero", EOpenOutcome::Refused},
        {m_root.string(), EOpenOutcome::Refused},
        {(m_root / "nothing").string(), EOpenOutcome::Missing},
        {"relative.txt", EOpenOutcome::Refused},
    };
    for (const auto& c : cases) {
        SOpenedFile file;
        std::string strWhy;
        EXPECT_EQ(OpenRegularFile(c.path, file, strWhy), c.outcome) << c.path;
        EXPECT_EQ(strWhy.empty(), c.outcome == EOpenOutcome::Opened) << c.path;
        if (file.fd >= 0) {
            // Only the out.txt case opens, and its target outside.txt holds "outside!", 8 bytes.
            EXPECT_EQ(file.size, 8U);
            close(file.fd);
        }
    }
}

// The result is the parent of the resource folder; a trailing slash is ignored, "/Resources" gives
// "/" and a bare relative name gives ".".
TEST(ApplicationFolderTest, TheFolderHoldsTheResourceFolder)
{
    EXPECT_EQ(ApplicationFolderOf("/opt/App/Resources"), "/opt/App");
    EXPECT_EQ(ApplicationFolderOf("/opt/App/Resources/"), "/opt/App");
    EXPECT_EQ(ApplicationFolderOf("/Resources"), "/");
    EXPECT_EQ(ApplicationFolderOf("Resources"), ".");
}

} // namespace
} // namespace kiv::linuxhost
