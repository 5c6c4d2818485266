#include "headlessrunner/ApplicationModule.h"

#include "headlessrunner/HeadlessForm.h"
#include "projector/application/CommandsPluginApplication.h"
#include "projector/application/EventQueueSource.h"

namespace {

class CHeadlessEventQueues : public CEventQueueSource
{
public:
    std::vector<std::wstring> TakeQueuedCalls(CCommandsHandlerForm& form) override
    {
        auto* pForm = dynamic_cast<CHeadlessForm*>(&form);
        return pForm != nullptr ? pForm->TakeQueuedCalls() : std::vector<std::wstring>();
    }
};

CHeadlessEventQueues g_eventQueues;

} // namespace

CCommandsPlugin* HeadlessApplicationModule()
{
    return &CCommandsPluginApplication::GetSingleton();
}

void ConnectHeadlessApplicationModule()
{
    CCommandsPluginApplication::GetSingleton().SetEventQueueSource(&g_eventQueues);
}

void DisconnectHeadlessApplicationModule()
{
    CCommandsPluginApplication::GetSingleton().SetEventQueueSource(nullptr);
}
