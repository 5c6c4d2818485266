// The entry points the runtime looks up by name; nothing else leaves the library.
#include "shellmodule/CommandsPluginMacShell.h"
#include "shellmodule/ShellProcess.h"

#include <cstdint>
#include <vector>

namespace {

std::vector<CCommandsPlugin*>& ModuleList()
{
    static std::vector<CCommandsPlugin*> vModules;
    return vModules;
}

} // namespace

extern "C" __attribute__((visibility("default"))) std::int32_t GetNumPlugins()
{
    std::vector<CCommandsPlugin*>& vModules = ModuleList();
    if (vModules.empty()) {
        vModules.push_back(&CCommandsPluginMacShell::GetSingleton());
    }
    return static_cast<std::int32_t>(vModules.size());
}

extern "C" __attribute__((visibility("default"))) CCommandsPlugin*
GetPluginInstance(std::int32_t index)
{
    const std::vector<CCommandsPlugin*>& vModules = ModuleList();
    if (index < 0 || static_cast<std::size_t>(index) >= vModules.size()) {
        return nullptr;
    }
    return vModules[static_cast<std::size_t>(index)];
}

// The runtime calls it from its handler for terminating signals, before the signal ends the run.
extern "C" __attribute__((visibility("default"))) void EndChildProcesses()
{
    CShellProcess::EndAll();
}
