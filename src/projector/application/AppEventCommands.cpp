/*
 * Answers the calls the event queue source gives for the calling form, joined into one string by
 * the bridge helper.
 */
#include "projector/application/AppEventCommands.h"

#include "commandshandler/FunctionCallString.h"
#include "projector/application/CommandsPluginApplication.h"
#include "projector/application/EventQueueSource.h"

const wchar_t* CCommandApp_collectEvents::OnExecute(CCommandsHandlerForm* pForm,
                                                    const std::vector<std::wstring>&)
{
    // Needs a calling form, which is passed on by reference.
    return Answer(
        kiv::bridge::JoinQueuedCalls(m_module.GetEventQueueSource().TakeQueuedCalls(*pForm)));
}
