#include "commandshandler/CommandsPluginLoaderFolder.h"

#include "commandshandler/CommandsHandler.h"
#include "commandshandler/CommandsPluginLoader.h"
#include "commandsplugin/CommandsPlugin.h"
#include "system/System.h"

#include <memory>
#include <vector>

bool CCommandsPluginLoaderFolder::Initialise(const std::wstring& strFolder)
{
    std::vector<std::wstring> vFiles;
    if (!CSystem::GetSingleton().GetFileList(SearchSpec(strFolder), vFiles)) {
        return false;
    }
    for (const std::wstring& strFile : vFiles) {
        if (!RegisterPlugin(LibraryPath(strFolder, strFile))) {
            return false;
        }
    }
    return FinishFolder();
}

bool CCommandsPluginLoaderFolder::RegisterPlugin(const std::wstring& strPath)
{
    auto pLoader = std::make_unique<CCommandsPluginLoader>();
    if (!pLoader->Open(strPath) || pLoader->ReadPlugins() < 0) {
        return false;
    }
    // Every module must accept before any is registered: the dispatcher keeps no way to take an
    // entry back, and a refusal must leave none of this library's modules behind.
    const int count = pLoader->GetNumPlugins();
    for (int index = 0; index < count; ++index) {
        CCommandsPlugin* pPlugin = pLoader->GetPlugin(index);
        if (pPlugin == nullptr || !pPlugin->Initialise()) {
            return false;
        }
    }
    for (int index = 0; index < count; ++index) {
        CCommandsPlugin* pPlugin = pLoader->GetPlugin(index);
        pPlugin->AssocCommandsHandler(&m_handler);
        m_handler.AddPluginLookup(pPlugin->GetModuleName(), pPlugin);
    }
    m_handler.AddPluginLibrary(std::move(pLoader));
    return true;
}
