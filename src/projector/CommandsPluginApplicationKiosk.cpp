/*
 * Turns each row of KioskCommands.def into a command that calls the kiosk kit through CKioskKit.
 * The def file is expanded twice, into kCommands for the calls and into kEntries for the authors'
 * reference, so both hold the same rows in the same order. Initialise releases, then binds the
 * kit, and only then registers one CCommandKiosk per row. Release deletes the commands before it
 * unbinds, and it only unbinds a kit it bound. Every command answers with an empty string.
 */
#include "projector/CommandsPluginApplicationKiosk.h"

#include "commandshandler/CommandsHandlerForm.h"
#include "commandsplugin/Command.h"
#include "system/Flavour.h"

#include <filesystem>
#include <iterator>
#include <system_error>

namespace {

// Which kit entry point a row leads to; OnExecute switches on it.
enum class EKitCall {
    Key,          // DisableKey with the values of the entry
    KeyWithGina,  // the same, only while the login screen is installed
    Item,         // DisableItem
    InstallGina,  // the login screen, from the kit's own folder
    UninstallGina // the login screen removed again
};

// One row of KioskCommands.def; key, modifiers and disable go to the kit unchanged.
struct SKioskCommand
{
    const wchar_t* name;
    EKitCall call;
    bool bCallerWindow; // the calling form's window goes with the key
    int key;            // or the item
    int modifiers;
    int disable;
};

// Modifier bits with the values that DisableKey's mask uses.
constexpr int kAlt = 1;
constexpr int kControl = 2;
constexpr int kWin = 8;
// Fixed arguments handed to the kit's InstallGina and UninstallGina.
constexpr int kInstallValue = 25;
constexpr int kUninstallValue = 26;

constexpr SKioskCommand kCommands[] = {
#define KIV_KIOSK_COMMAND(name, call, callerWindow, key, modifiers, disable, summary)              \
    {name, EKitCall::call, callerWindow, key, modifiers, disable},
#include "projector/KioskCommands.def"
};

using kiv::commands::EFlavours;
using kiv::commands::SCommandEntry;
using kiv::commands::SModuleTable;

// The movie gives no arguments and gets the empty answer.
constexpr SCommandEntry kEntries[] = {
#define KIV_KIOSK_COMMAND(name, call, callerWindow, key, modifiers, disable, summary)              \
    SCommandEntry{name,   EFlavours::WindowsOnly, {}, kiv::commands::EResultKind::Nothing, "",     \
                  summary},
#include "projector/KioskCommands.def"
};

constexpr SModuleTable kModule{
    L"kiv.Application.Kiosk",
    EFlavours::WindowsOnly,
    false,
    "The movie of a kiosk package (`\"projectType\": \"kiosk\"`) locks and unlocks system keys and "
    "parts of the "
    "Windows shell. The module does none of it itself: it calls the kiosk kit the runtime carries "
    "and writes beside itself at start-up as \"dwlGina2.dll\"; a kit that does not load, or lacks "
    "one of its entry points, stops the start-up. Only kiosk packages have this module. Every "
    "command takes no arguments and answers nothing.",
    kEntries,
    std::size(kEntries)};

// A null form gives a null window, which DisableKey accepts.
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
    // If the current folder cannot be read, no move is tried and nothing is restored afterwards;
    // the install still runs from the current folder.
    const std::filesystem::path before = std::filesystem::current_path(error);
    const bool bMoved = !error && [&] {
        std::error_code moveError;
        std::filesystem::current_path(kit.GetFolder(), moveError);
        return !moveError;
    }();
    // A login screen that is already installed is left as it is, so repeating the command never
    // installs it twice.
    if (!kit.IsGinaInstalled()) {
        kit.InstallGina(kInstallValue);
    }
    if (bMoved) {
        std::error_code ignored;
        std::filesystem::current_path(before, ignored);
    }
}

// Holds references to the kit and to its row of the static kCommands, which outlives every
// command.
class CCommandKiosk : public CCommand
{
public:
    CCommandKiosk(CKioskKit& kit, const SKioskCommand& entry) : m_kit(kit), m_entry(entry) {}

    const wchar_t* OnExecute(CCommandsHandlerForm* pForm, const std::vector<std::wstring>&) override
    {
        m_strReturn.clear();
        switch (m_entry.call) {
        // KeyWithGina does nothing without an installed login screen; with one it falls through to
        // Key.
        case EKitCall::KeyWithGina:
            if (!m_kit.IsGinaInstalled()) {
                break;
            }
            [[fallthrough]];
        case EKitCall::Key:
            // Only rows marked bCallerWindow pass the form's window; the others pass null.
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
            // Without an installed login screen the uninstall is skipped.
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
    : CCommandsPlugin(L"kiv", L"1.0.0", CommandTable().name, true), m_kit(kit)
{}

const kiv::commands::SModuleTable& CCommandsPluginApplicationKiosk::CommandTable()
{
    return kModule;
}

bool CCommandsPluginApplicationKiosk::Initialise()
{
    // Release runs first so that a second Initialise neither registers duplicate commands nor
    // binds the kit twice. If Bind fails, no command is registered and m_bBound stays false.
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
    // The commands go before the kit. m_bBound makes a repeated Release, or one after a failed
    // Bind, skip Unbind.
    CCommandsPlugin::Release();
    if (m_bBound) {
        m_bBound = false;
        m_kit.Unbind();
    }
}
