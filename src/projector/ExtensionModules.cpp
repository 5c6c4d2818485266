/*
 * Hands the folder to a folder loader built on the handler and returns its result.
 */
#include "projector/ExtensionModules.h"

#include "commandshandler/CommandsPluginLoaderFolder.h"

namespace kiv::projector {

bool LoadExtensionModules(const std::wstring& strFolder, CCommandsHandler& handler)
{
    return CCommandsPluginLoaderFolder(handler).Initialise(strFolder);
}

} // namespace kiv::projector
