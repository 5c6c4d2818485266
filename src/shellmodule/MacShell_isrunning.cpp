#include "shellmodule/MacShell_isrunning.h"

#include "shellmodule/MacShellAPI.h"

const wchar_t* CMacShell_isrunning::OnExecute(CCommandsHandlerForm* /*pForm*/,
                                              const std::vector<std::wstring>& /*vParams*/)
{
    m_strReturn = kivBoolean(CMacShellAPI::GetSingleton().getIsRunning() ? L"true" : L"false");
    return m_strReturn.c_str();
}
