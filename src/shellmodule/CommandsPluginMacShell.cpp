#include "shellmodule/CommandsPluginMacShell.h"

#include "shellmodule/MacShell_close.h"
#include "shellmodule/MacShell_exec.h"
#include "shellmodule/MacShell_exitCode.h"
#include "shellmodule/MacShell_isrunning.h"
#include "shellmodule/MacShell_output.h"
#include "shellmodule/ShellProcess.h"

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
    // A library the system kept loaded comes back here after an earlier shutdown refused runs.
    CShellProcess::AllowRuns();
#define KIV_COMMAND(flavours, name, cls, arguments, result, resultNote, summary)                   \
    AddCommand(new cls());
#include "shellmodule/MacShellCommands.def"
    return true;
}

void CCommandsPluginMacShell::Release()
{
    // What the movie started ends with the runtime, background processes included.
    CShellProcess::EndAll();
    CCommandsPlugin::Release();
}
