// One extension library and the modules it gave. The library keeps ownership of its modules; they
// are gone once the library is closed. A library that starts processes may also export
// "EndChildProcesses" (void, no arguments, async-signal-safe): while the library is loaded, the
// runtime calls it when a terminating signal ends the run.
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
    using EndChildProcessesFunction = void (*)();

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
    void ForgetTerminationHook();

    CSysPluginLoader m_library;
    EndChildProcessesFunction m_fnEndChildProcesses = nullptr;
    GetPluginInstanceFunction m_fnGetPluginInstance = nullptr;
    GetNumPluginsFunction m_fnGetNumPlugins = nullptr;
    std::vector<CCommandsPlugin*> m_vPlugins;
};
