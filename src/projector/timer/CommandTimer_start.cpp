/*
 * Reads the start command's three arguments and hands them to the timer module under the calling
 * form's id. It always answers an empty string.
 */
#include "projector/timer/CommandTimer_start.h"

#include "commandshandler/CommandsHandlerForm.h"
#include "projector/timer/CommandsPluginApplicationTimer.h"
#include "system/SysStringHelper.h"

const wchar_t* CCommandTimer_start::OnExecute(CCommandsHandlerForm* pForm,
                                              const std::vector<std::wstring>& vParams)
{
    m_strReturn.clear();
    if (pForm == nullptr || vParams.size() < 3) {
        return m_strReturn.c_str();
    }
    const CSysStringHelper& helper = CSysStringHelper::GetSingleton();
    // Any flag other than exactly "false", such as "0" or "False", gives a repeating timer.
    m_module.StartTimer(pForm->GetId(), helper.ToInt(vParams[0]), helper.ToInt(vParams[1]),
                        vParams[2] != L"false");
    return m_strReturn.c_str();
}
