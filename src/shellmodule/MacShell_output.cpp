#include "shellmodule/MacShell_output.h"

#include "commandshandler/CommandsHandlerForm.h"
#include "shellmodule/MacShellAPI.h"

const wchar_t* CMacShell_output::OnExecute(CCommandsHandlerForm* pForm,
                                           const std::vector<std::wstring>& /*vParams*/)
{
    CMacShellAPI::GetSingleton().AnswerOutput(pForm != nullptr && pForm->IsFlash9(), m_strReturn);
    return m_strReturn.c_str();
}
