#include "commandshandler/CommandsPluginLoaderFolder.h"

namespace {

std::wstring ExtensionsFolder(const std::wstring& strFolder)
{
    return strFolder + L"/extensions/";
}

} // namespace

std::wstring CCommandsPluginLoaderFolder::SearchSpec(const std::wstring& strFolder)
{
    return ExtensionsFolder(strFolder) + L"*.bundle";
}

std::wstring CCommandsPluginLoaderFolder::LibraryPath(const std::wstring& strFolder,
                                                      const std::wstring& strFile)
{
    return ExtensionsFolder(strFolder) + strFile;
}

// Modules are updated by the host's own timer here, not by a thread.
bool CCommandsPluginLoaderFolder::FinishFolder()
{
    return true;
}

void CCommandsPluginLoaderFolder::LoadStartupExtensions(const std::wstring& strFolder)
{
    Initialise(strFolder);
}
