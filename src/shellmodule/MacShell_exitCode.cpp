#include "shellmodule/MacShell_exitCode.h"

#include "shellmodule/MacShellAPI.h"
#include "system/SysStringHelper.h"

const wchar_t* CMacShell_exitCode::OnExecute(CCommandsHandlerForm* /*pForm*/,
                                             const std::vector<std::wstring>& /*vParams*/)
{
    m_strReturn =
        CSysStringHelper::GetSingleton().FromInt(CMacShellAPI::GetSingleton().getExitCode());
    return m_strReturn.c_str();
}
