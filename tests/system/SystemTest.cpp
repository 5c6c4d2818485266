#include "system/System.h"
#include "system/DirEnumerator.h"
#include "system/Platform.h"
#include "system/SysEndian.h"
#include "system/SysFile.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> Contents(const std::wstring& name)
{
    unsigned char* data = nullptr;
    int length = 0;
    if (!CSysFile::ReadToRamFromDisk(name, &data, length)) {
        return {};
    }
    std::vector<unsigned char> bytes(data, data + length);
    delete[] data;
    return bytes;
}

TEST(SystemTest, CopyFileCopiesAcrossManyBlocks)
{
    CTempFolder folder;
    std::vector<unsigned char> bytes(2048 * 3 + 17);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<unsigned char>(i % 251);
    }
    ASSERT_TRUE(CSysFile::WriteFromRamToDisk(folder.File(L"src.bin"), bytes.data(),
                                             static_cast<int>(bytes.size())));
    CSystem::GetSingleton().CopyFile(folder.File(L"src.bin"), folder.File(L"dest.bin"));
    EXPECT_EQ(Contents(folder.File(L"dest.bin")), bytes);
}

TEST(SystemTest, CopyFileFromMissingSourceCreatesNothing)
{
    CTempFolder folder;
    CSystem::GetSingleton().CopyFile(folder.File(L"missing.bin"), folder.File(L"dest.bin"));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / L"dest.bin"));
}

TEST(SystemTest, DeleteFileRemovesAndIgnoresMissing)
{
    CTempFolder folder;
    ASSERT_TRUE(CSysFile::WriteFromRamToDisk(folder.File(L"gone.bin"), "x", 1));
    CSystem::GetSingleton().DeleteFile(folder.File(L"gone.bin"));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / L"gone.bin"));
    CSystem::GetSingleton().DeleteFile(folder.File(L"gone.bin"));
}

TEST(SystemTest, TempPathEndsWithASeparatorAndExists)
{
    const std::wstring path = CSystem::GetSingleton().GetTempPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back(), kPathSeparator);
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST(SystemTest, ProgramPathNamesThisRunningProgram)
{
    const std::wstring path = CSystem::GetSingleton().GetProgramPath();
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    EXPECT_NE(path.find(L"kiv_system_tests"), std::wstring::npos);
}

TEST(SystemTest, ResourcePathCanBeOverriddenAndRestored)
{
    CDirEnumerator& enumerator = CDirEnumerator::GetSingleton();
    const std::wstring original = enumerator.GetResourcePath();
    enumerator.SetResourcePath(L"/somewhere/Resources");
    EXPECT_EQ(enumerator.GetResourcePath(), L"/somewhere/Resources");
    enumerator.SetResourcePath(L"");
    EXPECT_EQ(enumerator.GetResourcePath(), original);
}

TEST(SystemTest, AsciiSurvivesMultibyteCopies)
{
    CSystem& system = CSystem::GetSingleton();
    char* narrow = system.WideCharStrToCharStr(L"plain text 123");
    ASSERT_NE(narrow, nullptr);
    EXPECT_STREQ(narrow, "plain text 123");
    delete[] narrow;
    wchar_t* wide = system.CharStrToWideCharStr("plain text 123");
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::wstring(wide), L"plain text 123");
    delete[] wide;
    char* empty = system.WideCharStrToCharStr(L"");
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");
    delete[] empty;
}

TEST(SystemTest, EndianHelpersAreIdentityOnThisLittleEndianHost)
{
    const CSysEndian& endian = CSysEndian::GetSingleton();
    EXPECT_EQ(endian.LittleIntToNative(0x01020304), 0x01020304);
    EXPECT_EQ(endian.NativeUIntToLittle(0xFFFEFDFCu), 0xFFFEFDFCu);
    EXPECT_EQ(endian.LittleShortToNative(static_cast<short>(-2)), -2);
}

} // namespace
