#include "projector/application/AppSpeechCommands.h"

#include "projector/application/ApplicationHostOperations.h"
#include "projector/application/CommandsPluginApplication.h"
#include "projector/application/SpeechService.h"

// Whether the call waits for the speech is the service's business: Windows waits, the Mac not.
const wchar_t* CCommandApp_say::OnExecute(CCommandsHandlerForm*,
                                          const std::vector<std::wstring>& vParams)
{
    if (!vParams.empty()) {
        m_module.GetSpeechService().Speak(vParams[0]);
    }
    return AnswerEmpty();
}

const wchar_t* CCommandApp_delay::OnExecute(CCommandsHandlerForm*,
                                            const std::vector<std::wstring>& vParams)
{
    if (!vParams.empty()) {
        Host().Pause(ToInt(vParams[0]));
    }
    return AnswerEmpty();
}
