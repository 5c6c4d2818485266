// Names from a package or a movie are written below a folder without following anything planted
// there: whatever a link points at stays as it was.
#include "BeneathFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <tuple>

namespace {

namespace fs = std::filesystem;

unsigned Mode(const fs::path& path)
{
    struct stat info
    {
    };
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777U;
}

// Every entry below the folder, links not followed, with a file's content or a link's target.
std::map<std::string, std::string> Snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().lexically_relative(folder).string();
        if (entry.is_symlink()) {
            entries[name] = "-> " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            entries[name] = ReadText(entry.path());
        } else {
            entries[name] = "(other)";
        }
    }
    return entries;
}

using EKind = EBeneathKind;
using FileBeneathPosixTest = BeneathFolderTest;

struct SPlanted
{
    const char* label;
    std::function<void(const fs::path& target, const fs::path& outside)> plant;
    const wchar_t* relative;
    bool bCreateFolders;
    std::string reason;
    // When asking for a new file says otherwise: it meets an existing name first.
    std::string freshReason;
};

class PlantedLinkTest : public BeneathFolderTest,
                        public ::testing::WithParamInterface<std::tuple<SPlanted, EKind>>
{
};

TEST_P(PlantedLinkTest, NothingOutsideIsWrittenAndTheReasonNamesThePart)
{
    const SPlanted& planted = std::get<0>(GetParam());
    const EKind kind = std::get<1>(GetParam());
    planted.plant(m_target, m_outside);
    const auto outsideBefore = Snapshot(m_outside);
    const auto targetBefore = Snapshot(m_target);

    const std::string error = Write(planted.relative, "planted", planted.bCreateFolders, kind);

    const bool bFreshSaysOtherwise = kind == EKind::Fresh && !planted.freshReason.empty();
    EXPECT_EQ(error, bFreshSaysOtherwise ? planted.freshReason : planted.reason);
    EXPECT_EQ(Snapshot(m_outside), outsideBefore);
    EXPECT_EQ(Snapshot(m_target), targetBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Links, PlantedLinkTest,
    ::testing::Combine(
        ::testing::Values(SPlanted{"FileLinkToOutside",
                                   [](const fs::path& target, const fs::path& outside) {
                                       fs::create_symlink(outside / "victim.txt", target / "x.txt");
                                   },
                                   L"x.txt", false, "x.txt: is a link; not followed", ""},
                          SPlanted{"DanglingLinkToOutside",
                                   [](const fs::path& target, const fs::path& outside) {
                                       fs::create_symlink(outside / "new.txt", target / "x.txt");
                                   },
                                   L"x.txt", false, "x.txt: is a link; not followed", ""},
                          SPlanted{"FolderLinkOnTheWay",
                                   [](const fs::path& target, const fs::path& outside) {
                                       fs::create_directory_symlink(outside / "folder",
                                                                    target / "sub");
                                   },
                                   L"sub/x.txt", false, "sub: is a link; not followed", ""},
                          SPlanted{"FolderLinkOnTheWayWhileCreatingFolders",
                                   [](const fs::path& target, const fs::path& outside) {
                                       fs::create_directory_symlink(outside / "folder",
                                                                    target / "sub");
                                   },
                                   L"sub/new/x.txt", true, "sub: is a link; not followed", ""},
                          SPlanted{"DeeperFolderLink",
                                   [](const fs::path& target, const fs::path& outside) {
                                       fs::create_directories(target / "a");
                                       fs::create_directory_symlink(outside / "folder",
                                                                    target / "a" / "b");
                                   },
                                   L"a/b/x.txt", true, "a/b: is a link; not followed", ""},
                          SPlanted{"RelativeLinkUpwards",
                                   [](const fs::path& target, const fs::path&) {
                                       fs::create_directory_symlink("..", target / "up");
                                   },
                                   L"up/outside/victim.txt", false, "up: is a link; not followed",
                                   ""},
                          SPlanted{"LinkToAFolderAsTheFile",
                                   [](const fs::path& target, const fs::path& outside) {
                                       fs::create_directory_symlink(outside / "folder",
                                                                    target / "x");
                                   },
                                   L"x", false, "x: is a link; not followed", ""},
                          SPlanted{
                              "HardLinkToOutside",
                              [](const fs::path& target, const fs::path& outside) {
                                  fs::create_hard_link(outside / "victim.txt", target / "x.txt");
                              },
                              L"x.txt", false, "x.txt: has other names (a hard link); not written",
                              std::string("x.txt: ") + std::strerror(EEXIST)}),
        ::testing::Values(EKind::Replace, EKind::Fresh)),
    [](const auto& testInfo) {
        return std::string(std::get<0>(testInfo.param).label) +
               (std::get<1>(testInfo.param) == EKind::Replace ? "Replace" : "Fresh");
    });

TEST_F(FileBeneathPosixTest, TheFolderItselfMayBeALinkTheCallerChose)
{
    const fs::path link = m_folder.Path() / "chosen";
    fs::create_directory_symlink(m_target, link);
    FILE* fp = OpenForWritingBeneath(link.wstring(), L"x.txt", false, m_error);
    ASSERT_NE(fp, nullptr) << m_error;
    EXPECT_TRUE(WriteAllAndClose(fp, "via link", 8));
    EXPECT_EQ(ReadText(m_target / "x.txt"), "via link");
}

TEST_F(FileBeneathPosixTest, CreatedFoldersAndFilesFollowTheUmask)
{
    const mode_t previous = umask(022);
    EXPECT_EQ(Write(L"a/b/c.txt", "deep"), std::string("a: ") + std::strerror(ENOENT));
    EXPECT_TRUE(fs::is_empty(m_target));
    EXPECT_EQ(Write(L"a/b/c.txt", "deep", true), "");
    umask(previous);
    EXPECT_EQ(ReadText(m_target / "a" / "b" / "c.txt"), "deep");
    EXPECT_EQ(Mode(m_target / "a" / "b"), 0755U);
    EXPECT_EQ(Mode(m_target / "a" / "b" / "c.txt"), 0644U);
}

TEST_F(FileBeneathPosixTest, AFreshFileAndItsFoldersAreTheOwnersOnly)
{
    const mode_t previous = umask(0);
    EXPECT_EQ(Write(L"run/x.dat", "movie", true, EKind::Fresh), "");
    umask(previous);
    EXPECT_EQ(Mode(m_target / "run"), 0700U);
    EXPECT_EQ(Mode(m_target / "run" / "x.dat"), 0600U);
    EXPECT_EQ(Write(L"run/x.dat", "again", false, EKind::Fresh),
              std::string("run/x.dat: ") + std::strerror(EEXIST));
    EXPECT_EQ(ReadText(m_target / "run" / "x.dat"), "movie");
}

TEST_F(FileBeneathPosixTest, APipeIsRefusedWithoutWaitingForAReader)
{
    const fs::path pipe = m_target / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string reason = "pipe: is not a regular file; not written";
    EXPECT_EQ(Write(L"pipe", "x"), reason);
    EXPECT_EQ(Write(L"pipe", "x", false, EKind::Fresh), reason);
    // With a reader the open itself succeeds; the check after it still refuses.
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(Write(L"pipe", "x"), reason);
    char byte = 0;
    EXPECT_LE(read(reader, &byte, 1), 0);
    close(reader);
    EXPECT_TRUE(fs::is_fifo(pipe));
}

TEST_F(FileBeneathPosixTest, AChosenPathFollowsItsLinksButWritesOnlyRegularFiles)
{
    const fs::path link = m_target / "chosen.txt";
    fs::create_symlink(m_outside / "victim.txt", link);
    FILE* fp = OpenRegularForWriting(link.wstring(), m_error);
    ASSERT_NE(fp, nullptr) << m_error;
    EXPECT_TRUE(WriteAllAndClose(fp, "new", 3));
    EXPECT_EQ(ReadText(m_outside / "victim.txt"), "new");

    const fs::path pipe = m_target / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(OpenRegularForWriting(pipe.wstring(), m_error), nullptr);
    EXPECT_EQ(m_error, pipe.string() + ": is not a regular file; not written");
    EXPECT_EQ(OpenRegularForWriting(L"/dev/null", m_error), nullptr);
    EXPECT_EQ(m_error, "/dev/null: is not a regular file; not written");
    EXPECT_EQ(OpenRegularForWriting((m_target / "none" / "x").wstring(), m_error), nullptr);
    EXPECT_FALSE(m_error.empty());
}

} // namespace
