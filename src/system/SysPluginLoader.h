// One dynamic library loaded at run time. The Mac flavour takes a bundle folder and finds the
// bundle's executable inside it; Windows takes the library file itself.
#pragma once

#include "system/LibraryImageCheck.h"

#include <string>

class CSysPluginLoader
{
public:
    CSysPluginLoader() = default;
    virtual ~CSysPluginLoader();

    CSysPluginLoader(const CSysPluginLoader&) = delete;
    CSysPluginLoader& operator=(const CSysPluginLoader&) = delete;

    // The format the system loader takes here.
    static kiv::library::ELibraryFormat LibraryFormat();

    // Unloads whatever is held first; false when that fails or the new library does not load. A
    // file that is no whole library of LibraryFormat() is not handed to the system loader, and
    // why goes to stderr.
    bool Open(const std::wstring& strPath);
    // Unloads the library and forgets it; false only when the system refused to unload it.
    bool Close();
    // Null when nothing is loaded or the library has no such export.
    void* GetFunction(const std::string& strName) const;
    bool IsLoaded() const { return m_Handle != nullptr; }

private:
    void* m_Handle = nullptr;
};
