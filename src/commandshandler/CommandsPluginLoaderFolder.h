// Loads extension libraries into a dispatcher at start-up, before the built-in modules are
// registered, so an extension module answers for a name it shares with a built-in one.
#pragma once

#include <string>

class CCommandsHandler;

class CCommandsPluginLoaderFolder
{
public:
    explicit CCommandsPluginLoaderFolder(CCommandsHandler& handler) : m_handler(handler) {}

    // Loads every library of the folder (Windows: folder\*.kvx; Mac: folder/extensions/*.bundle).
    // False when the folder holds none or one fails: those before it stay registered, later ones
    // are not tried. Windows starts the module update thread once all have loaded.
    bool Initialise(const std::wstring& strFolder);
    // Loads one library and registers its modules; false registers none of them.
    bool RegisterPlugin(const std::wstring& strPath);
    // Start-up's use of Initialise. Windows: the run's temporary folder, and when that fails the
    // current working folder. Mac: the Resources folder.
    void LoadStartupExtensions(const std::wstring& strFolder);

private:
    static std::wstring SearchSpec(const std::wstring& strFolder);
    static std::wstring LibraryPath(const std::wstring& strFolder, const std::wstring& strFile);
    bool FinishFolder();

    CCommandsHandler& m_handler;
};
