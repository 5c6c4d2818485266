/*
 * Converts the first argument to an integer and passes it to the module's StopTimer. Extra
 * arguments are ignored, and the answer is always empty.
 */
#include "projector/timer/CommandTimer_stop.h"

#include "projector/timer/CommandsPluginApplicationTimer.h"
#include "system/SysStringHelper.h"

// The form is not needed because ids belong to the whole application.
const wchar_t* CCommandTimer_stop::OnExecute(CCommandsHandlerForm* /*pForm*/,
                                             const std::vector<std::wstring>& vParams)
{
    m_strReturn.clear();
    if (!vParams.empty()) {
        m_module.StopTimer(CSysStringHelper::GetSingleton().ToInt(vParams[0]));
    }
    return m_strReturn.c_str();
}
