#include "shellmodule/MacShell_close.h"

#include "shellmodule/MacShellAPI.h"

const wchar_t* CMacShell_close::OnExecute(CCommandsHandlerForm* /*pForm*/,
                                          const std::vector<std::wstring>& /*vParams*/)
{
    CMacShellAPI::GetSingleton().Close();
    m_strReturn.clear();
    return m_strReturn.c_str();
}
