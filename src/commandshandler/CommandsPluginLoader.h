// One extension library and the modules it gave. The library keeps ownership of its modules; they
// are gone once the library is closed.
#pragma once

#include "commandshandler/CommandsPluginLibrary.h"
#include "system/SysPluginLoader.h"

#include <cstdint>
#include <string>
#include <vector>

class CCommandsPlugin;

class CCommandsPluginLoader final : public CCommandsPluginLibrary
{
public:
    // The two exports every extension library offers, called with the default convention.
    using GetNumPluginsFunction = std::int32_t (*)();
    using GetPluginInstanceFunction = CCommandsPlugin* (*)(std::int32_t);

    CCommandsPluginLoader() = default;
    ~CCommandsPluginLoader() override;

    bool Open(const std::wstring& strPath);
    // Asks the library for its modules; their count, or -1 when an export is missing.
    int ReadPlugins();
    bool ReadPlugin(int index);

    int GetNumPlugins() override;
    // The index must lie in 0 ... GetNumPlugins() - 1.
    CCommandsPlugin* GetPlugin(int index) const;
    // Null for an index outside the list.
    CCommandsPlugin* GetPluginInstance(int index) override;
    void Close() override;

private:
    CSysPluginLoader m_library;
    GetPluginInstanceFunction m_fnGetPluginInstance = nullptr;
    GetNumPluginsFunction m_fnGetNumPlugins = nullptr;
    std::vector<CCommandsPlugin*> m_vPlugins;
};
