#include "projector/CommandsPluginApplicationKiosk.h"

#include "commandshandler/CommandsHandlerForm.h"
#include "commandsplugin/Command.h"
#include "system/Flavour.h"

#include <filesystem>
#include <system_error>

namespace {

enum class EKitCall {
    Key,          // DisableKey with the values of the entry
    KeyWithGina,  // the same, only while the login screen is installed
    Item,         // DisableItem
    InstallGina,  // the login screen, from the kit's own folder
    UninstallGina // the login screen removed again
};

struct SKioskCommand
{
    const wchar_t* name;
    EKitCall call;
    bool bCallerWindow; // the calling form's window goes with the key
    int key;            // or the item
    int modifiers;
    int disable;
};

constexpr int kAlt = 1;
constexpr int kControl = 2;
constexpr int kWin = 8;
constexpr int kInstallValue = 25;
constexpr int kUninstallValue = 26;

// In the order the module registers them.
constexpr SKioskCommand kCommands[] = {
    {L"disableAltEsc", EKitCall::Key, true, 27, kAlt, 1},
    {L"disableAltF4", EKitCall::Key, false, 115, kAlt, 1},
    {L"disableAltTab", EKitCall::Key, false, 9, kAlt, 1},
    {L"disableAppKey", EKitCall::Key, false, 93, 0, 1},
    {L"disableCtrlAltDel", EKitCall::KeyWithGina, false, 46, kControl | kAlt, 1},
    {L"disableCtrlEsc", EKitCall::Key, false, 27, kControl, 1},
    {L"disableRMouseButton", EKitCall::Key, false, 2, 0, 1},
    {L"disableWinKey", EKitCall::Key, false, 0, kWin, 1},
    {L"disableWindowsDesktop", EKitCall::Item, false, 2, 0, 1},
    {L"disableWindowsStartButton", EKitCall::Item, false, 3, 0, 1},
    {L"disableWindowsTaskbar", EKitCall::Item, false, 5, 0, 1},
    {L"enableAltEsc", EKitCall::Key, false, 27, kAlt, 0},
    {L"enableAltF4", EKitCall::Key, false, 115, kAlt, 0},
    {L"enableAltTab", EKitCall::Key, false, 9, kAlt, 0},
    {L"enableAppKey", EKitCall::Key, false, 93, 0, 0},
    {L"enableCtrlAltDel", EKitCall::KeyWithGina, false, 46, kControl | kAlt, 0},
    {L"enableCtrlEsc", EKitCall::Key, false, 27, kControl, 0},
    {L"enableRMouseButton", EKitCall::Key, false, 2, 0, 0},
    {L"enableWinKey", EKitCall::Key, false, 0, kWin, 0},
    {L"enableWindowsDesktop", EKitCall::Item, false, 2, 0, 0},
    {L"enableWindowsStartButton", EKitCall::Item, false, 3, 0, 0},
    {L"enableWindowsTaskbar", EKitCall::Item, false, 5, 0, 0},
    {L"installLoginScreen", EKitCall::InstallGina, false, 0, 0, 0},
    {L"uninstallLoginScreen", EKitCall::UninstallGina, false, 0, 0, 0},
};

void* WindowOf(CCommandsHandlerForm* pForm)
{
#if KIV_FLAVOUR_WINDOWS
    return pForm != nullptr ? pForm->GetHWND() : nullptr;
#else
    // Only the Windows flavour's forms have a window handle to give.
    static_cast<void>(pForm);
    return nullptr;
#endif
}

void InstallFromKitFolder(CKioskKit& kit)
{
    // The kit finds its login screen beside itself; the process's folder is put back after.
    std::error_code error;
    const std::filesystem::path before = std::filesystem::current_path(error);
    const bool bMoved = !error && [&] {
        std::error_code moveError;
        std::filesystem::current_path(kit.GetFolder(), moveError);
        return !moveError;
    }();
    if (!kit.IsGinaInstalled()) {
        kit.InstallGina(kInstallValue);
    }
    if (bMoved) {
        std::error_code ignored;
        std::filesystem::current_path(before, ignored);
    }
}

class CCommandKiosk : public CCommand
{
public:
    CCommandKiosk(CKioskKit& kit, const SKioskCommand& entry) : m_kit(kit), m_entry(entry) {}

    const wchar_t* OnExecute(CCommandsHandlerForm* pForm, const std::vector<std::wstring>&) override
    {
        m_strReturn.clear();
        switch (m_entry.call) {
        case EKitCall::KeyWithGina:
            if (!m_kit.IsGinaInstalled()) {
                break;
            }
            [[fallthrough]];
        case EKitCall::Key:
            m_kit.DisableKey(m_entry.bCallerWindow ? WindowOf(pForm) : nullptr, m_entry.key,
                             m_entry.modifiers, m_entry.disable);
            break;
        case EKitCall::Item:
            m_kit.DisableItem(m_entry.key, m_entry.disable);
            break;
        case EKitCall::InstallGina:
            InstallFromKitFolder(m_kit);
            break;
        case EKitCall::UninstallGina:
            if (m_kit.IsGinaInstalled()) {
                m_kit.UninstallGina(kUninstallValue);
            }
            break;
        }
        return m_strReturn.c_str();
    }
    std::wstring GetMethodName() const override { return m_entry.name; }

private:
    CKioskKit& m_kit;
    const SKioskCommand& m_entry;
};

} // namespace

CCommandsPluginApplicationKiosk::CCommandsPluginApplicationKiosk(CKioskKit& kit)
    : CCommandsPlugin(L"kiv", L"1.0.0", L"kiv.Application.Kiosk", true), m_kit(kit)
{}

bool CCommandsPluginApplicationKiosk::Initialise()
{
    Release();
    if (!m_kit.Bind()) {
        return false;
    }
    m_bBound = true;
    for (const SKioskCommand& entry : kCommands) {
        AddCommand(new CCommandKiosk(m_kit, entry));
    }
    return true;
}

void CCommandsPluginApplicationKiosk::Release()
{
    CCommandsPlugin::Release();
    if (m_bBound) {
        m_bBound = false;
        m_kit.Unbind();
    }
}
