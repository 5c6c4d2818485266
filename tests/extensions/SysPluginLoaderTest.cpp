// The platform's library handle: loading, looking up exports and unloading.
#include "system/SysPluginLoader.h"
#include "extensions/ExtensionFolder.h"
#include "system/Platform.h"

#include <gtest/gtest.h>

namespace {

TEST(SysPluginLoader, FindsExportsOnlyWhileLoaded)
{
    CScratchFolder folder;
    CSysPluginLoader loader;
    EXPECT_FALSE(loader.IsLoaded());
    EXPECT_TRUE(loader.Close()) << "nothing held";
    EXPECT_EQ(loader.GetFunction("GetNumPlugins"), nullptr);

    ASSERT_TRUE(loader.Open(PlaceExtension(folder.Path(), "ext_two", "two")));
    EXPECT_TRUE(loader.IsLoaded());
    EXPECT_NE(loader.GetFunction("GetNumPlugins"), nullptr);
    EXPECT_NE(loader.GetFunction("GetPluginInstance"), nullptr);
    EXPECT_EQ(loader.GetFunction("NoSuchExport"), nullptr);
    EXPECT_EQ(loader.GetFunction(""), nullptr);

    EXPECT_TRUE(loader.Close());
    EXPECT_FALSE(loader.IsLoaded());
    EXPECT_EQ(loader.GetFunction("GetNumPlugins"), nullptr);
}

TEST(SysPluginLoader, OpeningAnotherLibraryLetsGoOfTheFirst)
{
    CScratchFolder folder;
    CSysPluginLoader loader;
    ASSERT_TRUE(loader.Open(PlaceExtension(folder.Path(), "ext_two", "two")));
    ASSERT_TRUE(loader.Open(PlaceExtension(folder.Path(), "ext_no_count", "other")));
    EXPECT_EQ(loader.GetFunction("GetNumPlugins"), nullptr);
    EXPECT_NE(loader.GetFunction("Unrelated"), nullptr);
}

TEST(SysPluginLoader, RefusesWhatIsNoLibrary)
{
    CScratchFolder folder;
    WriteFile(folder.Path() / "junk.bundle" / "junk", "not a library");
    WriteFile(folder.Path() / "junk.kvx", "not a library");
    std::filesystem::create_directories(folder.Path() / "empty.bundle");
    for (const char* name :
         {"absent.kvx", "absent.bundle", "junk.bundle", "junk.kvx", "empty.bundle", ""}) {
        CSysPluginLoader loader;
        EXPECT_FALSE(loader.Open(name[0] ? (folder.Path() / name).wstring() : std::wstring()))
            << name;
        EXPECT_FALSE(loader.IsLoaded()) << name;
    }
}

// Cut at 700 bytes the system loader itself died of a bus error mapping the missing segments.
TEST(SysPluginLoader, RefusesACutOffLibraryAndSaysWhy)
{
    const auto whole = std::filesystem::file_size(FixtureLibrary("ext_two"));
    for (const std::uintmax_t length :
         {std::uintmax_t{64}, std::uintmax_t{700}, whole / 2, whole - 1}) {
        CScratchFolder folder;
        const std::wstring path = PlaceCutExtension(folder.Path(), "ext_two", "cut", length);
        CSysPluginLoader loader;
        ::testing::internal::CaptureStderr();
        const bool bOpened = loader.Open(path);
        const std::string diagnostics = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(bOpened) << length;
        EXPECT_FALSE(loader.IsLoaded()) << length;
        // One line: program, the library file, the reason.
        EXPECT_EQ(diagnostics.find("kiv_extensions_tests: "), 0u) << diagnostics;
        EXPECT_NE(diagnostics.find(kWindowsFlavour ? "cut.kvx: truncated: " : "cut: truncated: "),
                  std::string::npos)
            << diagnostics;
        EXPECT_EQ(diagnostics.find('\n'), diagnostics.size() - 1) << diagnostics;
    }
}

TEST(SysPluginLoader, MacBundlesMayUseTheContentsLayout)
{
    if (kWindowsFlavour) {
        GTEST_SKIP() << "Windows loads library files, not bundles";
    }
    CScratchFolder folder;
    CSysPluginLoader loader;
    EXPECT_TRUE(loader.Open(PlaceMacLayoutBundle(folder.Path(), "ext_two", "two")));
    EXPECT_NE(loader.GetFunction("GetNumPlugins"), nullptr);
    // The library file itself is no bundle.
    CSysPluginLoader plain;
    EXPECT_FALSE(plain.Open(FixtureLibrary("ext_two").wstring()));
}

} // namespace
