#include "shellmodule/MacShell_exec.h"

#include "shellmodule/MacShellAPI.h"

const wchar_t* CMacShell_exec::OnExecute(CCommandsHandlerForm* /*pForm*/,
                                         const std::vector<std::wstring>& vParams)
{
    if (!vParams.empty()) {
        CMacShellAPI::GetSingleton().exec(vParams[0]);
    }
    m_strReturn.clear();
    return m_strReturn.c_str();
}
