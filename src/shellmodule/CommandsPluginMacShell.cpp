#include "shellmodule/CommandsPluginMacShell.h"

#include "shellmodule/MacShell_close.h"
#include "shellmodule/MacShell_exec.h"
#include "shellmodule/MacShell_exitCode.h"
#include "shellmodule/MacShell_isrunning.h"
#include "shellmodule/MacShell_output.h"

CCommandsPluginMacShell& CCommandsPluginMacShell::GetSingleton()
{
    static CCommandsPluginMacShell module;
    return module;
}

CCommandsPluginMacShell::CCommandsPluginMacShell()
    : CCommandsPlugin(L"kiv runtime", L"1.0.0", CommandTable().name, true)
{}

bool CCommandsPluginMacShell::Initialise()
{
#define KIV_COMMAND(flavours, name, cls, arguments, result, resultNote, summary)                   \
    AddCommand(new cls());
#include "shellmodule/MacShellCommands.def"
    return true;
}

void CCommandsPluginMacShell::Release()
{
    CCommandsPlugin::Release();
}
