/*
 * POSIX tests of listing files, the working and resource folders, the temp path and file names
 * that are not UTF-8. FileListTest builds a small tree in a fresh temporary folder before each
 * test, and listings come back relative to the folder searched. The bundle check copies this test
 * program into Demo.app/Contents/MacOS and runs the copy from / with the expected folders in
 * environment variables. The copy's BundleProbe then compares those folders with what GetCWD and
 * GetResourcePath report.
 */
#include "system/DirEnumerator.h"
#include "system/SysFile.h"
#include "system/SysStringHelper.h"
#include "system/System.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class FileListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tree holds .swf files at three depths, an upper-case .SWF, a .txt, and a folder
        // named x.bundle with a file inside; parent folders are created first.
        for (const wchar_t* name : {L"a.swf", L"c.txt", L"sub/b.swf", L"sub/deeper/d.swf",
                                    L"sub/e.SWF", L"x.bundle/Contents/f.txt"}) {
            const std::filesystem::path path = m_folder.Path() / name;
            std::filesystem::create_directories(path.parent_path());
            ASSERT_TRUE(CSysFile::WriteFromRamToDisk(path.wstring(), "x", 1));
        }
    }

    std::wstring Root() const { return m_folder.Path().wstring(); }

    CTempFolder m_folder;
};

TEST_F(FileListTest, FindFilesWalksSubfoldersWithExactExtension)
{
    std::vector<std::wstring> vFiles;
    EXPECT_TRUE(CDirEnumerator::GetSingleton().FindFiles(Root(), L"swf", vFiles));
    std::sort(vFiles.begin(), vFiles.end());
    // Sorted so the check does not depend on listing order; sub/e.SWF is left out, so the
    // extension must match exactly, case included.
    EXPECT_EQ(vFiles, (std::vector<std::wstring>{L"a.swf", L"sub/b.swf", L"sub/deeper/d.swf"}));
}

TEST_F(FileListTest, FindFilesMatchesFoldersSuchAsBundles)
{
    std::vector<std::wstring> vFiles{L"kept"};
    EXPECT_TRUE(CDirEnumerator::GetSingleton().FindFiles(Root(), L"bundle", vFiles));
    // FindFiles appends after "kept", and the folder x.bundle is itself listed for "bundle", while
    // the f.txt inside it is not.
    EXPECT_EQ(vFiles, (std::vector<std::wstring>{L"kept", L"x.bundle"}));
}

TEST_F(FileListTest, FindFilesWithNoMatchOrNoFolderIsFalse)
{
    std::vector<std::wstring> vFiles;
    EXPECT_FALSE(CDirEnumerator::GetSingleton().FindFiles(Root(), L"dat", vFiles));
    // No match and a folder that does not exist both return false, and neither adds anything.
    EXPECT_FALSE(CDirEnumerator::GetSingleton().FindFiles(Root() + L"/none", L"swf", vFiles));
    EXPECT_TRUE(vFiles.empty());
}

TEST_F(FileListTest, GetFileListSplitsFolderAndStarDotPattern)
{
    std::vector<std::wstring> vFiles;
    // The folder part and the *.swf pattern are split, and results are relative to sub, including
    // deeper/d.swf one level down.
    EXPECT_TRUE(CSystem::GetSingleton().GetFileList(Root() + L"/sub/*.swf", vFiles));
    std::sort(vFiles.begin(), vFiles.end());
    EXPECT_EQ(vFiles, (std::vector<std::wstring>{L"b.swf", L"deeper/d.swf"}));
}

TEST(SystemPosixTest, CWDOutsideABundleIsTheWorkingFolder)
{
    char buffer[4096];
    ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
    const std::string expected(buffer);
    EXPECT_EQ(CSystem::GetSingleton().GetCWD(), std::wstring(expected.begin(), expected.end()));
}

TEST(SystemPosixTest, ResourcePathIsBesideTheProgramFoldersParent)
{
    const std::filesystem::path program = CSystem::GetSingleton().GetProgramPath();
    // For a program at /x/bin/tests, the expected resource folder is /x/Resources.
    const std::filesystem::path expected = program.parent_path().parent_path() / "Resources";
    EXPECT_EQ(CDirEnumerator::GetSingleton().GetResourcePath(), expected.wstring());
}

// Runs inside a copy of this program placed in a bundle by the test below.
TEST(SystemPosixTest, BundleProbe)
{
    const char* expectedCwd = std::getenv("KIV_PROBE_EXPECTED_CWD");
    const char* expectedResources = std::getenv("KIV_PROBE_EXPECTED_RESOURCES");
    // Both variables are set only by the launcher test below; run directly, the probe skips.
    if (expectedCwd == nullptr || expectedResources == nullptr) {
        GTEST_SKIP() << "only meaningful inside a bundle";
    }
    const std::string cwd(expectedCwd);
    const std::string resources(expectedResources);
    EXPECT_EQ(CSystem::GetSingleton().GetCWD(), std::wstring(cwd.begin(), cwd.end()));
    EXPECT_EQ(CDirEnumerator::GetSingleton().GetResourcePath(),
              std::wstring(resources.begin(), resources.end()));
}

TEST(SystemPosixTest, InsideABundleCWDIsTheBundlesFolder)
{
    CTempFolder folder;
    const std::filesystem::path bundle = folder.Path() / "Demo.app";
    const std::filesystem::path program = bundle / "Contents" / "MacOS" / "kiv_system_tests";
    std::filesystem::create_directories(program.parent_path());
    std::filesystem::copy_file(CSystem::GetSingleton().GetProgramPath(), program);
    // The copy starts in /, so inside the bundle GetCWD must report the folder holding Demo.app
    // instead of the process's working folder. The filter runs only the probe, and exit status 0
    // means it passed.
    const std::string command =
        "cd / && KIV_PROBE_EXPECTED_CWD='" + folder.Path().string() +
        "' KIV_PROBE_EXPECTED_RESOURCES='" + (bundle / "Contents" / "Resources").string() + "' '" +
        program.string() + "' --gtest_filter=SystemPosixTest.BundleProbe >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST(SystemPosixTest, TempPathFollowsTMPDIR)
{
    const char* saved = std::getenv("TMPDIR");
    // TMPDIR is saved and afterwards restored, or unset if it was absent, so later tests see the
    // environment as before; the expected value shows GetTempPath adding the trailing slash.
    const std::string restore = saved != nullptr ? saved : "";
    setenv("TMPDIR", "/var/tmp", 1);
    EXPECT_EQ(CSystem::GetSingleton().GetTempPath(), L"/var/tmp/");
    if (saved != nullptr) {
        setenv("TMPDIR", restore.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
}

// File names are bytes: one that is not UTF-8 is listed, opened and written under its own bytes.
TEST(SystemPosixTest, NamesThatAreNotUTF8ListOpenAndWrite)
{
    CTempFolder folder;
    // The folder name has é followed by 0xFF, and the file name holds 0xFE, so neither is valid
    // UTF-8.
    const std::string root = folder.Path().native() + "/T\xC3\xA9l\xFF";
    ASSERT_EQ(mkdir(root.c_str(), 0700), 0);
    const CSysStringHelper& strings = CSysStringHelper::GetSingleton();
    const std::wstring file = strings.PathFromNative(root + "/m\xFE.swf");
    ASSERT_TRUE(CSysFile::WriteFromRamToDisk(file, "x", 1));
    // access on the raw bytes shows that the wide name was turned back into exactly those bytes
    // when the file was written.
    EXPECT_EQ(access((root + "/m\xFE.swf").c_str(), F_OK), 0);

    std::vector<std::wstring> vFiles;
    ASSERT_TRUE(
        CDirEnumerator::GetSingleton().FindFiles(strings.PathFromNative(root), L"swf", vFiles));
    ASSERT_EQ(vFiles.size(), 1U);
    unsigned char* pBytes = nullptr;
    int length = 0;
    // The single listed name, joined to the root, must open the same one-byte file.
    ASSERT_TRUE(CSysFile::ReadToRamFromDisk(strings.PathFromNative(root) + L"/" + vFiles[0],
                                            &pBytes, length));
    EXPECT_EQ(length, 1);
    delete[] pBytes;
    CSystem::GetSingleton().DeleteFile(file);
    // After DeleteFile, the raw name no longer exists.
    EXPECT_NE(access((root + "/m\xFE.swf").c_str(), F_OK), 0);
}

} // namespace
