/*
 * Default queue source with no queues: every form gets an empty list.
 */
#include "projector/application/EventQueueSource.h"

std::vector<std::wstring> CEventQueueSource::TakeQueuedCalls(CCommandsHandlerForm&)
{
    return {};
}
