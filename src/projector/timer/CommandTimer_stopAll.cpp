#include "projector/timer/CommandTimer_stopAll.h"

#include "projector/timer/CommandsPluginApplicationTimer.h"

// Forwards to StopAllTimers, ignoring form and arguments. Entries stay, so FindTimer still finds
// them.
const wchar_t* CCommandTimer_stopAll::OnExecute(CCommandsHandlerForm* /*pForm*/,
                                                const std::vector<std::wstring>& /*vParams*/)
{
    m_strReturn.clear();
    m_module.StopAllTimers();
    return m_strReturn.c_str();
}
