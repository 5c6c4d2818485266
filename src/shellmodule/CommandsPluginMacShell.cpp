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
    : CCommandsPlugin(L"kiv runtime", L"1.0.0", L"kiv.MacShell", true)
{}

bool CCommandsPluginMacShell::Initialise()
{
    // A library the system kept loaded comes back here after an earlier shutdown refused runs.
    CShellProcess::AllowRuns();
    AddCommand(new CMacShell_exec);
    AddCommand(new CMacShell_close);
    AddCommand(new CMacShell_exitCode);
    AddCommand(new CMacShell_isrunning);
    AddCommand(new CMacShell_output);
    return true;
}

void CCommandsPluginMacShell::Release()
{
    // What the movie started ends with the runtime, background processes included.
    CShellProcess::EndAll();
    CCommandsPlugin::Release();
}
