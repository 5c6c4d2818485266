// One extension library at a time: CCommandsPluginLoader and RegisterPlugin.
#include "commandshandler/CommandsPluginLoader.h"
#include "commandshandler/CommandsPluginLoaderFolder.h"
#include "commandsplugin/CommandsPlugin.h"
#include "extensions/ExtensionFolder.h"
#include "extensions/ExtensionTestSupport.h"
#include "fixtures/FixtureModule.h"

#include <gtest/gtest.h>

namespace {

struct SRegisterCase
{
    const char* fixture;
    bool bRegistered;
    std::vector<std::wstring> vModules;
};

class RegisterPluginTest : public CExtensionTest,
                           public ::testing::WithParamInterface<SRegisterCase>
{
};

TEST_P(RegisterPluginTest, RegistersAllModulesOrNone)
{
    const SRegisterCase& c = GetParam();
    const std::wstring path = PlaceExtension(m_root.Path(), c.fixture, "lib");
    EXPECT_EQ(CCommandsPluginLoaderFolder(m_handler).RegisterPlugin(path), c.bRegistered);
    EXPECT_EQ(ModuleNames(), c.vModules);
    for (const auto& entry : m_handler.GetPlugins()) {
        EXPECT_EQ(entry.second->GetCommandsHandler(), &m_handler)
            << "extensions get the dispatcher";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, RegisterPluginTest,
    ::testing::Values(SRegisterCase{"ext_two", true, {L"kiv.Test.Alpha", L"kiv.Test.Beta"}},
                      SRegisterCase{"ext_none", true, {}}, SRegisterCase{"ext_refuse", false, {}},
                      SRegisterCase{"ext_application", true, {L"kiv.Application"}},
                      SRegisterCase{"ext_no_instance", false, {}},
                      SRegisterCase{"ext_no_count", false, {}}),
    [](const ::testing::TestParamInfo<SRegisterCase>& param) {
        return std::string(param.param.fixture);
    });

using RegisterPluginSequence = CExtensionTest;

TEST_F(RegisterPluginSequence, AFailingLibraryLeavesEarlierLibrariesRegistered)
{
    CCommandsPluginLoaderFolder loading(m_handler);
    ASSERT_TRUE(loading.RegisterPlugin(PlaceExtension(m_root.Path(), "ext_two", "a")));
    EXPECT_FALSE(loading.RegisterPlugin(PlaceExtension(m_root.Path(), "ext_refuse", "b")));
    EXPECT_EQ(ModuleNames(), (std::vector<std::wstring>{L"kiv.Test.Alpha", L"kiv.Test.Beta"}));
    EXPECT_EQ(WhoAnswers(L"kiv.Test.Beta"), L"two/beta");
}

TEST_F(RegisterPluginSequence, TheFirstLibraryOfANameAnswers)
{
    CCommandsPluginLoaderFolder loading(m_handler);
    ASSERT_TRUE(loading.RegisterPlugin(PlaceExtension(m_root.Path(), "ext_same_second", "b")));
    ASSERT_TRUE(loading.RegisterPlugin(PlaceExtension(m_root.Path(), "ext_same_first", "a")));
    EXPECT_EQ(WhoAnswers(L"kiv.Test.Same"), L"same/second");
    EXPECT_TRUE(m_messageBoxes.GetRecorded().empty());
}

TEST_F(RegisterPluginSequence, AnExtensionApplicationModuleAnswersInsteadOfTheBuiltIn)
{
    // Start-up order: extensions first, then the built-in modules.
    ASSERT_TRUE(CCommandsPluginLoaderFolder(m_handler).RegisterPlugin(
        PlaceExtension(m_root.Path(), "ext_application", "app")));
    CFixtureModule builtIn(L"kiv.Application", L"built-in", true);
    ASSERT_TRUE(builtIn.Initialise());
    m_handler.AddPluginLookup(builtIn.GetModuleName(), &builtIn);

    EXPECT_EQ(WhoAnswers(L"kiv.Application"), L"extension/application");
    m_handler.Release();
}

TEST_F(RegisterPluginSequence, AMissingOrForeignFileIsNotRegistered)
{
    CCommandsPluginLoaderFolder loading(m_handler);
    EXPECT_FALSE(loading.RegisterPlugin(m_root.Wide() + L"/absent"));
    WriteFile(m_root.Path() / "junk" / "junk", "not a library");
    WriteFile(m_root.Path() / "junk.kvx", "not a library");
    EXPECT_FALSE(loading.RegisterPlugin((m_root.Path() / "junk").wstring()));
    EXPECT_FALSE(loading.RegisterPlugin((m_root.Path() / "junk.kvx").wstring()));
    EXPECT_TRUE(ModuleNames().empty());
}

TEST_F(RegisterPluginSequence, ReleaseEmptiesTheModuleTable)
{
    ASSERT_TRUE(CCommandsPluginLoaderFolder(m_handler).RegisterPlugin(
        PlaceExtension(m_root.Path(), "ext_two", "two")));
    m_handler.Release();
    EXPECT_TRUE(m_handler.GetPlugins().empty());
    // Loading again after an unload gives working modules.
    m_handler.Add_Form(0, &m_form);
    ASSERT_TRUE(CCommandsPluginLoaderFolder(m_handler).RegisterPlugin(
        PlaceExtension(m_root.Path(), "ext_two", "again")));
    EXPECT_EQ(WhoAnswers(L"kiv.Test.Alpha"), L"two/alpha");
}

TEST(CommandsPluginLoader, ReadsTheModulesInIndexOrder)
{
    CScratchFolder folder;
    CCommandsPluginLoader loader;
    ASSERT_TRUE(loader.Open(PlaceExtension(folder.Path(), "ext_two", "two")));
    ASSERT_EQ(loader.ReadPlugins(), 2);
    ASSERT_EQ(loader.GetNumPlugins(), 2);
    EXPECT_EQ(loader.GetPlugin(0)->GetModuleName(), L"kiv.Test.Alpha");
    EXPECT_EQ(loader.GetPluginInstance(1)->GetModuleName(), L"kiv.Test.Beta");
    EXPECT_EQ(loader.GetPluginInstance(2), nullptr);
    EXPECT_EQ(loader.GetPluginInstance(-1), nullptr);
    loader.Close();
    EXPECT_EQ(loader.GetNumPlugins(), 0);
}

TEST(CommandsPluginLoader, CountsMissingExportsAsFailure)
{
    CScratchFolder folder;
    CCommandsPluginLoader noInstance;
    ASSERT_TRUE(noInstance.Open(PlaceExtension(folder.Path(), "ext_no_instance", "a")));
    EXPECT_EQ(noInstance.ReadPlugins(), -1);
    CCommandsPluginLoader noCount;
    ASSERT_TRUE(noCount.Open(PlaceExtension(folder.Path(), "ext_no_count", "b")));
    EXPECT_EQ(noCount.ReadPlugins(), -1);
    CCommandsPluginLoader none;
    ASSERT_TRUE(none.Open(PlaceExtension(folder.Path(), "ext_none", "c")));
    EXPECT_EQ(none.ReadPlugins(), 0);
    EXPECT_EQ(none.GetNumPlugins(), 0);
}

} // namespace
