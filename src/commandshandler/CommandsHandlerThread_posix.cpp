// The Mac flavour has no update thread: the host's run-loop timer calls SendModuleUpdate.
#include "commandshandler/CommandsHandler.h"

bool CCommandsHandler::InitialiseThread()
{
    return false;
}

void CCommandsHandler::ReleaseThread() {}
