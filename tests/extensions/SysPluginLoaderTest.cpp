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
