#include "system/DirEnumerator.h"
#include "system/MessageBox.h"
#include "system/SysFile.h"
#include "system/System.h"
#include "system/Win32MessageBoxPresenter.h"
#include "system/WinApiNames.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

TEST(SystemWinTest, MainSpecialFoldersExist)
{
    const CSystem& system = CSystem::GetSingleton();
    for (const std::wstring& folder :
         {system.GetDesktopFolder(), system.GetAppDataFolder(), system.GetWindowsFolder(),
          system.GetSystemFolder(), system.GetProgramFilesFolder(), system.GetFontsFolder()}) {
        EXPECT_FALSE(folder.empty());
        EXPECT_TRUE(std::filesystem::is_directory(folder)) << std::filesystem::path(folder);
    }
    EXPECT_NE(system.GetSystemFolder().find(system.GetWindowsFolder()), std::wstring::npos)
        << "the system folder lies inside the Windows folder";
}

TEST(SystemWinTest, TempPathEndsWithBackslash)
{
    const std::wstring path = CSystem::GetSingleton().GetTempPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back(), L'\\');
}

TEST(SystemWinTest, DeleteDirRemovesAWholeTree)
{
    CTempFolder folder;
    const std::filesystem::path root = folder.Path() / L"tree";
    std::filesystem::create_directories(root / L"a" / L"b");
    ASSERT_TRUE(CSysFile::WriteFromRamToDisk((root / L"top.txt").wstring(), "1", 1));
    ASSERT_TRUE(CSysFile::WriteFromRamToDisk((root / L"a" / L"b" / L"deep.bin").wstring(), "2", 1));
    EXPECT_TRUE(CSystem::GetSingleton().DeleteDir(root.wstring()));
    EXPECT_FALSE(std::filesystem::exists(root));
    EXPECT_TRUE(std::filesystem::exists(folder.Path())) << "only the named folder goes";
}

TEST(SystemWinTest, CWDIsTheProcessWorkingFolder)
{
    wchar_t buffer[2048];
    ASSERT_GT(GetCurrentDirectoryW(2048, buffer), 0u);
    EXPECT_EQ(CSystem::GetSingleton().GetCWD(), std::wstring(buffer));
}

class WinFileListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const wchar_t* name : {L"a.txt", L"b.txt", L"c.dat", L"ab.txt"}) {
            ASSERT_TRUE(CSysFile::WriteFromRamToDisk(m_folder.File(name), "x", 1));
        }
        std::filesystem::create_directories(m_folder.Path() / L"folder.txt");
        std::filesystem::create_directories(m_folder.Path() / L"sub");
        ASSERT_TRUE(CSysFile::WriteFromRamToDisk(m_folder.File(L"sub\\deep.txt"), "x", 1));
    }

    std::vector<std::wstring> List(const std::wstring& pattern, bool& bFound)
    {
        std::vector<std::wstring> vFiles;
        bFound = CSystem::GetSingleton().GetFileList(m_folder.File(pattern), vFiles);
        std::sort(vFiles.begin(), vFiles.end());
        return vFiles;
    }

    CTempFolder m_folder;
};

TEST_F(WinFileListTest, WildcardsMatchBareFileNamesNotFoldersNotRecursive)
{
    bool bFound = false;
    EXPECT_EQ(List(L"*.txt", bFound), (std::vector<std::wstring>{L"a.txt", L"ab.txt", L"b.txt"}));
    EXPECT_TRUE(bFound);
    EXPECT_EQ(List(L"?.txt", bFound), (std::vector<std::wstring>{L"a.txt", L"b.txt"}));
    EXPECT_TRUE(bFound);
    EXPECT_TRUE(List(L"*.none", bFound).empty());
    EXPECT_FALSE(bFound);
}

TEST_F(WinFileListTest, FindFilesWalksSubfolders)
{
    std::vector<std::wstring> vFiles;
    EXPECT_TRUE(
        CDirEnumerator::GetSingleton().FindFiles(m_folder.Path().wstring(), L"txt", vFiles));
    std::sort(vFiles.begin(), vFiles.end());
    EXPECT_EQ(vFiles, (std::vector<std::wstring>{L"a.txt", L"ab.txt", L"b.txt", L"folder.txt",
                                                 L"sub\\deep.txt"}));
}

TEST(SystemWinTest, AnsiCopiesRefuseWhatTheCodePageCannotHold)
{
    char* narrow = CSystem::GetSingleton().WideCharStrToCharStr(L"\u4e2d\u6587\U0001F600");
    if (GetACP() != 65001) {
        EXPECT_EQ(narrow, nullptr);
    }
    delete[] narrow;
}

struct ResultCase
{
    int id;
    unsigned type;
    int expected;
};

class Win32ResultTest : public ::testing::TestWithParam<ResultCase>
{
};

TEST_P(Win32ResultTest, SystemAnswersMapToOneBitPerButton)
{
    EXPECT_EQ(TranslateWin32MessageBoxResult(GetParam().id, GetParam().type), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Answers, Win32ResultTest,
                         ::testing::Values(ResultCase{IDOK, KIV_MSGBOX_TYPE_OK, 16},
                                           ResultCase{IDCANCEL, KIV_MSGBOX_TYPE_OKCANCEL, 2},
                                           ResultCase{IDOK, KIV_MSGBOX_TYPE_ABORTIGNORE, 1},
                                           ResultCase{IDCANCEL, KIV_MSGBOX_TYPE_ABORTIGNORE, 4},
                                           ResultCase{IDRETRY, KIV_MSGBOX_TYPE_RETRYCANCEL, 32},
                                           ResultCase{IDYES, KIV_MSGBOX_TYPE_YESNO, 64},
                                           ResultCase{IDNO, KIV_MSGBOX_TYPE_YESNOCANCEL, 8},
                                           ResultCase{IDABORT, KIV_MSGBOX_TYPE_OK, 1},
                                           ResultCase{IDIGNORE, KIV_MSGBOX_TYPE_OK, 4},
                                           ResultCase{0, KIV_MSGBOX_TYPE_OK, 128}));

TEST(Win32StyleTest, IconsAndButtonSets)
{
    EXPECT_EQ(Win32MessageBoxStyle(KIV_MSGBOX_TYPE_OK), static_cast<unsigned>(MB_OK));
    EXPECT_EQ(Win32MessageBoxStyle(KIV_MSGBOX_TYPE_ABORTIGNORE | KIV_MSGBOX_ICON_ERROR),
              static_cast<unsigned>(MB_OKCANCEL | MB_ICONERROR));
    EXPECT_EQ(Win32MessageBoxStyle(KIV_MSGBOX_TYPE_YESNOCANCEL | KIV_MSGBOX_ICON_QUESTION),
              static_cast<unsigned>(MB_YESNOCANCEL | MB_ICONQUESTION));
    EXPECT_EQ(Win32MessageBoxStyle(KIV_MSGBOX_TYPE_RETRYCANCEL | KIV_MSGBOX_ICON_WARNING),
              static_cast<unsigned>(MB_RETRYCANCEL | MB_ICONWARNING));
    EXPECT_EQ(Win32MessageBoxStyle(KIV_MSGBOX_TYPE_YESNO | KIV_MSGBOX_ICON_INFO),
              static_cast<unsigned>(MB_YESNO | MB_ICONINFORMATION));
}

} // namespace
