// Where each way of shipping puts the application's files, and that a program outside the
// expected place finds nothing rather than a wrong folder.
#include "hostkit/AppLayout.h"

#include <gtest/gtest.h>

namespace {

struct SLayoutCase
{
    const char* pName;
    EAppLayout layout;
    const wchar_t* pProgram;
    const wchar_t* pBundle;
    const wchar_t* pBundleFolder;
    const wchar_t* pResources;
};

class AppLayoutTest : public ::testing::TestWithParam<SLayoutCase>
{
};

TEST_P(AppLayoutTest, FindsTheApplicationsPlaces)
{
    const SLayoutCase& c = GetParam();
    const SAppLocations found = LocateApplication(c.layout, c.pProgram);
    EXPECT_EQ(found.strBundlePath, c.pBundle);
    EXPECT_EQ(found.strBundleFolder, c.pBundleFolder);
    EXPECT_EQ(found.strResources, c.pResources);
}

const SLayoutCase kCases[] = {
    {"MacBundle", EAppLayout::MacBundle, L"/Apps/Demo.app/Contents/MacOS/macrunner",
     L"/Apps/Demo.app", L"/Apps", L"/Apps/Demo.app/Contents/Resources"},
    {"MacOutsideABundle", EAppLayout::MacBundle, L"/usr/bin/macrunner", L"", L"", L""},
    {"MacFolderNotNamedLikeABundle", EAppLayout::MacBundle, L"/Apps/Demo/Contents/MacOS/run", L"",
     L"", L""},
    {"GnustepBundle", EAppLayout::GnustepBundle, L"/opt/Demo.app/macrunner", L"/opt/Demo.app",
     L"/opt", L"/opt/Demo.app/Resources"},
    {"GnustepOutsideABundle", EAppLayout::GnustepBundle, L"/opt/demo/macrunner", L"", L"", L""},
    {"FolderNeverLooksForABundle", EAppLayout::Folder, L"/opt/Demo.app/Contents/MacOS/run",
     L"/opt/Demo.app/Contents/MacOS", L"/opt/Demo.app/Contents",
     L"/opt/Demo.app/Contents/MacOS/Resources"},
    {"Folder", EAppLayout::Folder, L"/home/a/Demo/linuxrunner", L"/home/a/Demo", L"/home/a",
     L"/home/a/Demo/Resources"},
    {"FolderOfABareName", EAppLayout::Folder, L"linuxrunner", L"", L"", L""},
    {"ProgramFile", EAppLayout::ProgramFile, L"C:\\Apps\\demo.exe", L"", L"", L"C:\\Apps"},
};

INSTANTIATE_TEST_SUITE_P(Layouts, AppLayoutTest, ::testing::ValuesIn(kCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.pName); });

} // namespace
