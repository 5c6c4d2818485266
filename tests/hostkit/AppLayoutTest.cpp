// Where each way of shipping puts the application's files, and that a program outside the
// expected place finds nothing rather than a wrong folder.
#include "hostkit/AppLayout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// One row of the table: the layout and program path given to LocateApplication, and the three
// paths it should return. An empty expected path means nothing was found.
struct SLayoutCase
{
    // Used as the test name, so it keeps to letters and digits, as gtest requires.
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

// All three paths are compared in every case, so a partial match fails.
TEST_P(AppLayoutTest, FindsTheApplicationsPlaces)
{
    const SLayoutCase& c = GetParam();
    const SAppLocations found = LocateApplication(c.layout, c.pProgram);
    EXPECT_EQ(found.strBundlePath, c.pBundle);
    EXPECT_EQ(found.strBundleFolder, c.pBundleFolder);
    EXPECT_EQ(found.strResources, c.pResources);
}

// The Folder layout takes the program's folder as the bundle even inside a .app. A bare file name
// finds nothing. ProgramFile fills only the resources, with the program's folder.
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

// Each instance is named after its row's pName.
INSTANTIATE_TEST_SUITE_P(Layouts, AppLayoutTest, ::testing::ValuesIn(kCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.pName); });

// A bundle given by its path: the folder that holds the package, a macOS bundle's or an
// application folder's, and a folder worth naming in the failure when none does.
TEST(BundleResourceFolderTest, FindsThePackageInEitherLayout)
{
    namespace fs = std::filesystem;
    // The folder name carries gtest's random seed, so runs with different seeds use different
    // folders.
    const fs::path root =
        fs::temp_directory_path() /
        ("kiv_bundle_layout_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    struct SCase
    {
        const char* pName;
        std::vector<const char*> vFolders;  // made under the bundle
        // Each listed folder gets a kiv.dat file written into it.
        std::vector<const char*> vPackages; // folders holding kiv.dat
        // The path, relative to the bundle, that BundleResourceFolder should return.
        const char* pExpected;
    };
    // Order of preference shown by the rows: Contents/Resources holding kiv.dat, then Resources
    // holding it, then an existing Resources, and otherwise Contents/Resources.
    const SCase kCases[] = {
        {"macOS bundle", {"Contents/Resources"}, {"Contents/Resources"}, "Contents/Resources"},
        {"application folder", {"Resources"}, {"Resources"}, "Resources"},
        {"both: the macOS one",
         {"Resources", "Contents/Resources"},
         {"Resources", "Contents/Resources"},
         "Contents/Resources"},
        {"an empty macOS folder beside a package",
         {"Contents/Resources", "Resources"},
         {"Resources"},
         "Resources"},
        {"no package, only Resources", {"Resources"}, {}, "Resources"},
        {"no package, no folder", {}, {}, "Contents/Resources"},
    };
    for (const SCase& c : kCases) {
        std::error_code error;
        // Every case starts from an empty tree; the error_code overload keeps a folder that
        // doesn't exist yet from throwing.
        fs::remove_all(root, error);
        const fs::path bundle = root / "Demo.app";
        fs::create_directories(bundle);
        for (const char* pFolder : c.vFolders) {
            fs::create_directories(bundle / pFolder);
        }
        for (const char* pFolder : c.vPackages) {
            // The temporary stream writes and closes at the end of the statement, before the
            // lookup below reads the tree.
            std::ofstream(bundle / pFolder / "kiv.dat") << "package";
        }
        // Paths are compared as fs::path, so separators are normalised; the case name is printed
        // on failure.
        EXPECT_EQ(fs::path(BundleResourceFolder(bundle.wstring())), bundle / c.pExpected)
            << c.pName;
    }
    // The tree is removed after the last case, without throwing if that fails.
    std::error_code error;
    fs::remove_all(root, error);
}

} // namespace
