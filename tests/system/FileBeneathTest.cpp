// What writing below a folder does with ordinary names, on every platform.
#include "BeneathFolder.h"

#include "system/Platform.h"

#include <cstdio>

namespace {

namespace fs = std::filesystem;

using FileBeneathTest = BeneathFolderTest;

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
    EXPECT_EQ(Write(L"a/b/c.txt", "deep").rfind("a: ", 0), 0u) << m_error;
    EXPECT_TRUE(fs::is_empty(m_target));
    EXPECT_EQ(Write(L"a/b/c.txt", "deep", true), "");
    EXPECT_EQ(ReadText(m_target / "a" / "b" / "c.txt"), "deep");
    // Existing folders on the way are simply walked, with the platform's own separator too.
    EXPECT_EQ(Write(std::wstring(L"a") + kPathSeparator + L"b/d.txt", "next"), "");
    EXPECT_EQ(ReadText(m_target / "a" / "b" / "d.txt"), "next");
}

TEST_F(FileBeneathTest, AFreshFileNeverReplacesOne)
{
    EXPECT_EQ(Write(L"run/x.dat", "movie", true, EBeneathKind::Fresh), "");
    EXPECT_EQ(Write(L"run/x.dat", "again", false, EBeneathKind::Fresh).rfind("run/x.dat: ", 0), 0u);
    EXPECT_EQ(ReadText(m_target / "run" / "x.dat"), "movie");
}

TEST_F(FileBeneathTest, NamesThatAreNotBelowTheFolderAreRefused)
{
    for (const wchar_t* name :
         {L"", L".", L"..", L"../x", L"a/../b", L"./x", L"a//b", L"a/", L"/abs.txt", L"a/."}) {
        EXPECT_NE(Write(name, "x", true), "") << ::testing::PrintToString(std::wstring(name));
    }
    EXPECT_EQ(Write(L"../x", "x"), "../x: has an empty, \".\" or \"..\" part; refused");
    EXPECT_TRUE(fs::is_empty(m_target));
    EXPECT_FALSE(fs::exists(m_folder.Path() / "x"));
}

TEST_F(FileBeneathTest, AFileOnTheWayIsNotAFolder)
{
    WriteText(m_target / "a", "file");
    EXPECT_EQ(Write(L"a/x.txt", "x", true).rfind("a: ", 0), 0u) << m_error;
    EXPECT_EQ(ReadText(m_target / "a"), "file");
}

TEST_F(FileBeneathTest, AMissingFolderFailsAndWriteAllAndCloseSaysSo)
{
    FILE* fp = OpenForWritingBeneath((m_target / "none").wstring(), L"x.txt", true, m_error);
    EXPECT_EQ(fp, nullptr);
    EXPECT_FALSE(m_error.empty());
    EXPECT_FALSE(WriteAllAndClose(fp, "x", 1));
    EXPECT_FALSE(fs::exists(m_target / "none"));
}

} // namespace
