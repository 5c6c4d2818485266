#include "commandshandler/CommandsPluginLoaderFolder.h"

#include "commandshandler/CommandsHandler.h"
#include "system/System.h"

namespace {

std::wstring WithSeparator(const std::wstring& strFolder)
{
    if (!strFolder.empty() && (strFolder.back() == L'\\' || strFolder.back() == L'/')) {
        return strFolder;
    }
    return strFolder + L"\\";
}

} // namespace

std::wstring CCommandsPluginLoaderFolder::SearchSpec(const std::wstring& strFolder)
{
    return WithSeparator(strFolder) + L"*.kvx";
}

std::wstring CCommandsPluginLoaderFolder::LibraryPath(const std::wstring& strFolder,
                                                      const std::wstring& strFile)
{
    return WithSeparator(strFolder) + strFile;
}

bool CCommandsPluginLoaderFolder::FinishFolder()
{
    return m_handler.InitialiseThread();
}

void CCommandsPluginLoaderFolder::LoadStartupExtensions(const std::wstring& strFolder)
{
    if (!Initialise(strFolder)) {
        Initialise(CSystem::GetSingleton().GetCWD());
    }
}
