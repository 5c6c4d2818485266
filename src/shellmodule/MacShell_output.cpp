#include "shellmodule/MacShell_output.h"

#include "shellmodule/MacShellAPI.h"

const wchar_t* CMacShell_output::OnExecute(CCommandsHandlerForm* /*pForm*/,
                                           const std::vector<std::wstring>& /*vParams*/)
{
    m_strReturn = L"\"" + CMacShellAPI::GetSingleton().getOutput() + L"\"";
    return m_strReturn.c_str();
}
