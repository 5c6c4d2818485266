// Whole folders of extension libraries, as start-up loads them.
#include "extensions/ExtensionFolder.h"
#include "commandshandler/CommandsPluginLoaderFolder.h"
#include "extensions/ExtensionTestSupport.h"
#include "system/Platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using Names = std::vector<std::wstring>;

class ExtensionFolderTest : public CExtensionTest
{
protected:
    bool Initialise(const CScratchFolder& folder)
    {
        return CCommandsPluginLoaderFolder(m_handler).Initialise(folder.Wide());
    }

    int UpdatesOf(const std::wstring& strModule)
    {
        return std::stoi(m_handler.OnExecuteCommand(strModule + L".updates", L"0", L""));
    }

    // Whether the module sees periodic updates within a second of the dispatcher going live.
    bool SeesUpdates(const std::wstring& strModule)
    {
        m_handler.Initialised();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (std::chrono::steady_clock::now() < deadline) {
            if (UpdatesOf(strModule) > 0) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

TEST_F(ExtensionFolderTest, LoadsEveryLibraryOfTheFolder)
{
    PlaceExtension(m_root.Path(), "ext_two", "0");
    PlaceExtension(m_root.Path(), "ext_none", "1");
    PlaceExtension(m_root.Path(), "ext_application", "2");
    EXPECT_TRUE(Initialise(m_root));
    EXPECT_EQ(ModuleNames(), (Names{L"kiv.Application", L"kiv.Test.Alpha", L"kiv.Test.Beta"}));
    EXPECT_EQ(WhoAnswers(L"kiv.Test.Alpha"), L"two/alpha");
}

TEST_F(ExtensionFolderTest, AFolderWithoutLibrariesFails)
{
    EXPECT_FALSE(Initialise(m_root));
    // Entries that do not match the search are not libraries of the folder.
    WriteFile(m_root.Path() / "extensions" / "notes.txt", "x");
    WriteFile(m_root.Path() / "notes.txt", "x");
    WriteFile(m_root.Path() / "extensions" / "two" / "two", "x");
    std::filesystem::copy_file(FixtureLibrary("ext_two"), m_root.Path() / "two.dll");
    EXPECT_FALSE(Initialise(m_root));
    EXPECT_TRUE(ModuleNames().empty());
}

TEST_F(ExtensionFolderTest, ALibraryWithoutModulesStillCountsAsLoaded)
{
    PlaceExtension(m_root.Path(), "ext_none", "none");
    EXPECT_TRUE(Initialise(m_root));
    EXPECT_TRUE(ModuleNames().empty());
}

TEST_F(ExtensionFolderTest, AFailingLibraryFailsTheFolderButKeepsWhatLoaded)
{
    PlaceExtension(m_root.Path(), "ext_two", "a");
    PlaceExtension(m_root.Path(), "ext_refuse", "b");
    EXPECT_FALSE(Initialise(m_root));
    const Names names = ModuleNames();
    for (const wchar_t* refused : {L"kiv.Test.Gamma", L"kiv.Test.Delta"}) {
        EXPECT_EQ(std::count(names.begin(), names.end(), refused), 0) << refused;
    }
}

TEST_F(ExtensionFolderTest, LoadingStopsAtTheFirstFailureInDirectoryOrder)
{
    if (kWindowsFlavour) {
        GTEST_SKIP() << "the order of a Windows directory search is the file system's";
    }
    PlaceExtension(m_root.Path(), "ext_two", "a");
    PlaceExtension(m_root.Path(), "ext_no_instance", "b");
    PlaceExtension(m_root.Path(), "ext_application", "c");
    EXPECT_FALSE(Initialise(m_root));
    EXPECT_EQ(ModuleNames(), (Names{L"kiv.Test.Alpha", L"kiv.Test.Beta"}));
}

TEST_F(ExtensionFolderTest, OfTwoModulesWithOneNameTheFirstLoadedAnswers)
{
    if (kWindowsFlavour) {
        GTEST_SKIP() << "the order of a Windows directory search is the file system's";
    }
    PlaceExtension(m_root.Path(), "ext_same_second", "a");
    PlaceExtension(m_root.Path(), "ext_same_first", "b");
    EXPECT_TRUE(Initialise(m_root));
    EXPECT_EQ(WhoAnswers(L"kiv.Test.Same"), L"same/second");
}

TEST_F(ExtensionFolderTest, MacBundlesInTheContentsLayoutLoadToo)
{
    if (kWindowsFlavour) {
        GTEST_SKIP() << "Mac bundles";
    }
    PlaceMacLayoutBundle(m_root.Path(), "ext_two", "two");
    // An entry with the bundle extension that is no bundle fails the folder.
    EXPECT_TRUE(Initialise(m_root));
    WriteFile(m_root.Path() / "extensions" / "z.bundle", "plain file");
    EXPECT_FALSE(Initialise(m_root));
}

TEST_F(ExtensionFolderTest, ModulesAreUpdatedByThreadOnlyOnWindows)
{
    PlaceExtension(m_root.Path(), "ext_two", "two");
    ASSERT_TRUE(Initialise(m_root));
    EXPECT_EQ(SeesUpdates(L"kiv.Test.Alpha"), kWindowsFlavour);
}

TEST_F(ExtensionFolderTest, StartUpLoadsTheGivenFolder)
{
    PlaceExtension(m_root.Path(), "ext_two", "two");
    PlaceExtension(m_working.Path(), "ext_application", "app");
    CWorkingFolderGuard guard(m_working.Path());
    CCommandsPluginLoaderFolder(m_handler).LoadStartupExtensions(m_root.Wide());
    EXPECT_EQ(ModuleNames(), (Names{L"kiv.Test.Alpha", L"kiv.Test.Beta"}));
}

TEST_F(ExtensionFolderTest, ACutOffLibraryIsSkippedAndStartUpGoesOn)
{
    PlaceCutExtension(m_root.Path(), "ext_two", "cut", 700);
    PlaceExtension(m_working.Path(), "ext_application", "app");
    CWorkingFolderGuard guard(m_working.Path());
    ::testing::internal::CaptureStderr();
    CCommandsPluginLoaderFolder(m_handler).LoadStartupExtensions(m_root.Wide());
    const std::string diagnostics = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(diagnostics.find("truncated: "), std::string::npos) << diagnostics;
    // Windows goes on to the working folder as after any library that does not load.
    EXPECT_EQ(ModuleNames(), kWindowsFlavour ? Names{L"kiv.Application"} : Names{});
}

struct SFallbackCase
{
    const char* name;
    // Fixture placed in the run's folder, or none.
    const char* runFixture;
};

class WindowsFallbackTest : public ExtensionFolderTest,
                            public ::testing::WithParamInterface<SFallbackCase>
{
};

TEST_P(WindowsFallbackTest, AFailedRunFolderFallsBackToTheWorkingFolder)
{
    if (!kWindowsFlavour) {
        GTEST_SKIP() << "the Mac flavour has no second folder";
    }
    if (GetParam().runFixture != nullptr) {
        PlaceExtension(m_root.Path(), GetParam().runFixture, "0");
    }
    PlaceExtension(m_working.Path(), "ext_two", "7");
    CWorkingFolderGuard guard(m_working.Path());
    CCommandsPluginLoaderFolder(m_handler).LoadStartupExtensions(m_root.Wide());
    EXPECT_EQ(ModuleNames(), (Names{L"kiv.Test.Alpha", L"kiv.Test.Beta"}));
    EXPECT_TRUE(SeesUpdates(L"kiv.Test.Beta"));
}

INSTANTIATE_TEST_SUITE_P(RunFolders, WindowsFallbackTest,
                         ::testing::Values(SFallbackCase{"Empty", nullptr},
                                           SFallbackCase{"Failing", "ext_no_instance"},
                                           SFallbackCase{"Refusing", "ext_refuse"}),
                         [](const ::testing::TestParamInfo<SFallbackCase>& param) {
                             return std::string(param.param.name);
                         });

} // namespace
