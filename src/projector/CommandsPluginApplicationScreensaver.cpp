/*
 * Offers the two screensaver switches as commands. Both share one class and differ only by their
 * name and by a pointer to the form's setter. Initialise releases, then registers one command per
 * row of ScreensaverCommands.def; the same file also fills the reference table kCommands.
 * GetSingleton keeps one module for the whole process.
 */
#include "projector/CommandsPluginApplicationScreensaver.h"

#include "commandshandler/CommandsHandlerForm.h"
#include "commandsplugin/Command.h"

#include <iterator>

namespace {

using Setter = void (CCommandsHandlerForm::*)(bool);

// The pointer to member lets one class drive either switch of whichever form calls it.
class CCommandScreensaver_exits : public CCommand
{
public:
    CCommandScreensaver_exits(const wchar_t* pszName, Setter setter)
        : m_strName(pszName), m_setter(setter)
    {}
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override
    {
        m_strReturn.clear();
        // Only exactly "true" sets the switch, so "True" or "1" clear it. A null form or a missing
        // argument changes nothing.
        if (pForm != nullptr && !vParams.empty()) {
            (pForm->*m_setter)(vParams[0] == L"true");
        }
        return m_strReturn.c_str();
    }
    std::wstring GetMethodName() const override { return m_strName; }

private:
    std::wstring m_strName;
    Setter m_setter;
};

class CCommandScreensaver_mouseMoveExits : public CCommandScreensaver_exits
{
public:
    CCommandScreensaver_mouseMoveExits()
        : CCommandScreensaver_exits(L"mouseMoveExits", &CCommandsHandlerForm::setScrMouseMoveExists)
    {}
};

class CCommandScreensaver_keyPressExits : public CCommandScreensaver_exits
{
public:
    CCommandScreensaver_keyPressExits()
        : CCommandScreensaver_exits(L"keyPressExits", &CCommandsHandlerForm::setScrKeyPressExists)
    {}
};

using kiv::commands::EFlavours;
using kiv::commands::SCommandEntry;
using kiv::commands::SModuleTable;

constexpr SCommandEntry kCommands[] = {
#define KIV_COMMAND KIV_COMMAND_ENTRY
#include "projector/ScreensaverCommands.def"
};

constexpr SModuleTable kModule{
    L"kiv.Application.Screensaver",
    EFlavours::WindowsOnly,
    false,
    "The movie of a screensaver package (`\"projectType\": \"screensaver\"`) chooses what ends the "
    "screensaver. "
    "Each form keeps its own switches. Only screensaver packages have this module.",
    kCommands,
    std::size(kCommands)};

} // namespace

CCommandsPluginApplicationScreensaver::CCommandsPluginApplicationScreensaver()
    : CCommandsPlugin(L"kiv", L"1.0.0", CommandTable().name, true)
{}

const kiv::commands::SModuleTable& CCommandsPluginApplicationScreensaver::CommandTable()
{
    return kModule;
}

CCommandsPluginApplicationScreensaver& CCommandsPluginApplicationScreensaver::GetSingleton()
{
    // Built on the first call and kept until the process ends.
    static CCommandsPluginApplicationScreensaver module;
    return module;
}

bool CCommandsPluginApplicationScreensaver::Initialise()
{
    // Release runs first so that a repeated Initialise does not register the commands twice.
    Release();
// Only the class name is used here, and each row becomes one new command.
#define KIV_COMMAND(flavours, name, cls, arguments, result, resultNote, summary)                   \
    AddCommand(new cls());
#include "projector/ScreensaverCommands.def"
    return true;
}
