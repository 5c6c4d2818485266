#include "commandshandler/RecordingForm.h"
#include "commandsplugin/Command.h"
#include "projector/CommandsPluginApplicationKiosk.h"
#include "system/Flavour.h"

#include <cwchar>
#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// Records the calls as lines; the login screen's state follows install and uninstall.
class CRecordingKit : public CKioskKit
{
public:
    bool Bind() override
    {
        m_vCalls.push_back("bind");
        return m_bBinds;
    }
    void Unbind() override { m_vCalls.push_back("unbind"); }
    void DisableKey(void* hWindow, int key, int modifiers, int disable) override
    {
        m_vCalls.push_back("key " + std::string(hWindow != nullptr ? "window" : "0") + " " +
                           std::to_string(key) + " " + std::to_string(modifiers) + " " +
                           std::to_string(disable));
    }
    void DisableItem(int item, int disable) override
    {
        m_vCalls.push_back("item " + std::to_string(item) + " " + std::to_string(disable));
    }
    void InstallGina(int value) override
    {
        m_vCalls.push_back("install " + std::to_string(value));
        m_installFolder = fs::current_path();
        m_bGina = true;
    }
    void UninstallGina(int value) override
    {
        m_vCalls.push_back("uninstall " + std::to_string(value));
        m_bGina = false;
    }
    bool IsGinaInstalled() override
    {
        m_vCalls.push_back("installed?");
        return m_bGina;
    }
    std::wstring GetFolder() const override { return m_folder.wstring(); }

    bool m_bBinds = true;
    bool m_bGina = false;
    fs::path m_folder = fs::temp_directory_path();
    fs::path m_installFolder;
    std::vector<std::string> m_vCalls;
};

std::vector<std::string> RunCommand(CCommandsPluginApplicationKiosk& module, CRecordingKit& kit,
                                    const wchar_t* pszCommand, CCommandsHandlerForm* pForm)
{
    kit.m_vCalls.clear();
    CCommand* pCommand = module.GetCommand(pszCommand);
    EXPECT_NE(pCommand, nullptr) << pszCommand;
    if (pCommand != nullptr) {
        EXPECT_STREQ(pCommand->OnExecute(pForm, {L"ignored"}), L"");
    }
    return kit.m_vCalls;
}

using Calls = std::vector<std::string>;

TEST(KioskModuleTest, EachCommandMakesItsKitCall)
{
    CRecordingKit kit;
    CCommandsPluginApplicationKiosk module(kit);
    ASSERT_TRUE(module.Initialise());
    EXPECT_EQ(module.GetModuleName(), L"kiv.Application.Kiosk");
    EXPECT_EQ(module.GetVersion(), L"1.0.0");
    EXPECT_EQ(module.GetMethodNames().size(), 24U);
    CRecordingForm form;
    int window = 0;
    form.SetPointerAnswer(L"GetHWND", &window);
    const struct
    {
        const wchar_t* command;
        Calls calls;
    } cases[] = {
        // The Mac flavour's forms have no window handle to pass.
        {L"disableAltEsc", {kWindowsFlavour ? "key window 27 1 1" : "key 0 27 1 1"}},
        {L"disableAltF4", {"key 0 115 1 1"}},
        {L"disableAltTab", {"key 0 9 1 1"}},
        {L"disableAppKey", {"key 0 93 0 1"}},
        {L"disableCtrlEsc", {"key 0 27 2 1"}},
        {L"disableRMouseButton", {"key 0 2 0 1"}},
        {L"disableWinKey", {"key 0 0 8 1"}},
        {L"disableWindowsDesktop", {"item 2 1"}},
        {L"disableWindowsStartButton", {"item 3 1"}},
        {L"disableWindowsTaskbar", {"item 5 1"}},
        {L"enableAltEsc", {"key 0 27 1 0"}},
        {L"enableAltF4", {"key 0 115 1 0"}},
        {L"enableAltTab", {"key 0 9 1 0"}},
        {L"enableAppKey", {"key 0 93 0 0"}},
        {L"enableCtrlEsc", {"key 0 27 2 0"}},
        {L"enableRMouseButton", {"key 0 2 0 0"}},
        {L"enableWinKey", {"key 0 0 8 0"}},
        {L"enableWindowsDesktop", {"item 2 0"}},
        {L"enableWindowsStartButton", {"item 3 0"}},
        {L"enableWindowsTaskbar", {"item 5 0"}},
        // Without a login screen Ctrl+Alt+Del stays as it is.
        {L"disableCtrlAltDel", {"installed?"}},
        {L"enableCtrlAltDel", {"installed?"}},
        {L"uninstallLoginScreen", {"installed?"}},
        {L"installLoginScreen", {"installed?", "install 25"}},
        {L"disableCtrlAltDel", {"installed?", "key 0 46 3 1"}},
        {L"enableCtrlAltDel", {"installed?", "key 0 46 3 0"}},
        {L"installLoginScreen", {"installed?"}},
        {L"uninstallLoginScreen", {"installed?", "uninstall 26"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RunCommand(module, kit, c.command, &form), c.calls)
            << std::string(c.command, c.command + std::wcslen(c.command));
    }
    kit.m_vCalls.clear();
    module.Release();
    EXPECT_EQ(kit.m_vCalls, Calls{"unbind"});
    EXPECT_TRUE(module.GetMethodNames().empty());
}

TEST(KioskModuleTest, InstallingRunsInTheKitsFolderAndPutsTheFolderBack)
{
    CRecordingKit kit;
    const fs::path folder = fs::temp_directory_path() / "kiv_kiosk_folder_test";
    fs::create_directories(folder);
    kit.m_folder = folder;
    CCommandsPluginApplicationKiosk module(kit);
    ASSERT_TRUE(module.Initialise());
    const fs::path before = fs::current_path();
    RunCommand(module, kit, L"installLoginScreen", nullptr);
    EXPECT_EQ(fs::canonical(kit.m_installFolder), fs::canonical(folder));
    EXPECT_EQ(fs::current_path(), before);
    module.Release();
    fs::remove_all(folder);
}

TEST(KioskModuleTest, AKitThatCannotBeBoundRefusesTheModule)
{
    CRecordingKit kit;
    kit.m_bBinds = false;
    CCommandsPluginApplicationKiosk module(kit);
    EXPECT_FALSE(module.Initialise());
    EXPECT_TRUE(module.GetMethodNames().empty());
    module.Release();
    EXPECT_EQ(kit.m_vCalls, Calls{"bind"});
}

TEST(KioskModuleTest, TheBindingListsEveryEntryPointOnce)
{
    const std::vector<std::string> vNames(std::begin(kKioskEntryPoints),
                                          std::end(kKioskEntryPoints));
    EXPECT_EQ(vNames.size(), 26U);
    for (std::size_t i = 0; i < vNames.size(); ++i) {
        for (std::size_t j = i + 1; j < vNames.size(); ++j) {
            EXPECT_NE(vNames[i], vNames[j]);
        }
    }
    EXPECT_EQ(vNames.front(), "wlVersion");
    EXPECT_EQ(vNames.back(), "wlExit");
}

} // namespace
