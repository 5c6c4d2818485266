// Names from a package or a movie are written below a folder without following anything planted
// there: whatever a link points at stays as it was.
#include "system/FileBeneath.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <tuple>

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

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
        const std::string name = fs::relative(entry.path(), folder).string();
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

enum class EKind { Replace, Fresh };

class FileBeneathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(m_target);
        fs::create_directories(m_outside / "folder");
        WriteText(m_outside / "victim.txt", "original");
    }

    FILE* Open(const std::wstring& strRelative, bool bCreateFolders = false,
               EKind kind = EKind::Replace)
    {
        return kind == EKind::Replace
                   ? OpenForWritingBeneath(m_target.wstring(), strRelative, bCreateFolders, m_error)
                   : CreateFreshBeneath(m_target.wstring(), strRelative, bCreateFolders, m_error);
    }
    // Empty when written, otherwise the reason given.
    std::string Write(const std::wstring& strRelative, const std::string& text,
                      bool bCreateFolders = false, EKind kind = EKind::Replace)
    {
        FILE* fp = Open(strRelative, bCreateFolders, kind);
        if (fp == nullptr) {
            EXPECT_FALSE(m_error.empty());
            return m_error;
        }
        EXPECT_TRUE(m_error.empty());
        EXPECT_TRUE(WriteAllAndClose(fp, text.data(), text.size()));
        return std::string();
    }

    CTempFolder m_folder;
    fs::path m_target = m_folder.Path() / "target";
    fs::path m_outside = m_folder.Path() / "outside";
    std::string m_error;
};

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

class PlantedLinkTest : public FileBeneathTest,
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

TEST_F(FileBeneathTest, TheFolderItselfMayBeALinkTheCallerChose)
{
    const fs::path link = m_folder.Path() / "chosen";
    fs::create_directory_symlink(m_target, link);
    FILE* fp = OpenForWritingBeneath(link.wstring(), L"x.txt", false, m_error);
    ASSERT_NE(fp, nullptr) << m_error;
    EXPECT_TRUE(WriteAllAndClose(fp, "via link", 8));
    EXPECT_EQ(ReadText(m_target / "x.txt"), "via link");
}

TEST_F(FileBeneathTest, WritesInPiecesAndReplacesAnExistingRegularFile)
{
    WriteText(m_target / "x.txt", "a much longer older content");
    FILE* fp = Open(L"x.txt");
    ASSERT_NE(fp, nullptr) << m_error;
    EXPECT_GE(std::fputs("first ", fp), 0);
    EXPECT_GE(std::fputs("second", fp), 0);
    EXPECT_EQ(std::fclose(fp), 0);
    EXPECT_EQ(ReadText(m_target / "x.txt"), "first second");
}

TEST_F(FileBeneathTest, SubfoldersAreCreatedOnlyWhenAsked)
{
    const mode_t previous = umask(022);
    EXPECT_EQ(Write(L"a/b/c.txt", "deep"), std::string("a: ") + std::strerror(ENOENT));
    EXPECT_TRUE(fs::is_empty(m_target));
    EXPECT_EQ(Write(L"a/b/c.txt", "deep", true), "");
    umask(previous);
    EXPECT_EQ(ReadText(m_target / "a" / "b" / "c.txt"), "deep");
    EXPECT_EQ(Mode(m_target / "a" / "b"), 0755U);
    EXPECT_EQ(Mode(m_target / "a" / "b" / "c.txt"), 0644U);
    // Existing folders on the way are simply walked.
    EXPECT_EQ(Write(L"a/b/d.txt", "next"), "");
    EXPECT_EQ(ReadText(m_target / "a" / "b" / "d.txt"), "next");
}

TEST_F(FileBeneathTest, AFreshFileIsTheOwnersAndNeverReplacesOne)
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

TEST_F(FileBeneathTest, NamesThatAreNotBelowTheFolderAreRefused)
{
    for (const wchar_t* name :
         {L"", L".", L"..", L"../x", L"a/../b", L"./x", L"a//b", L"a/", L"/abs.txt", L"a/."}) {
        EXPECT_NE(Write(name, "x", true), "") << ::testing::PrintToString(std::wstring(name));
    }
    EXPECT_TRUE(fs::is_empty(m_target));
    EXPECT_FALSE(fs::exists(m_folder.Path() / "x"));
    EXPECT_FALSE(fs::exists("/abs.txt"));
}

TEST_F(FileBeneathTest, AFileOnTheWayIsNotAFolder)
{
    WriteText(m_target / "a", "file");
    EXPECT_EQ(Write(L"a/x.txt", "x", true), std::string("a: ") + std::strerror(ENOTDIR));
    EXPECT_EQ(ReadText(m_target / "a"), "file");
}

TEST_F(FileBeneathTest, APipeIsRefusedWithoutWaitingForAReader)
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

TEST_F(FileBeneathTest, AChosenPathFollowsItsLinksButWritesOnlyRegularFiles)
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

TEST_F(FileBeneathTest, WriteAllAndCloseReportsAFailedOpen)
{
    EXPECT_FALSE(WriteAllAndClose(nullptr, "x", 1));
}

} // namespace
