#include "shellmodule/CommandsPluginMacShell.h"

#include <iterator>

namespace {

using kiv::commands::EFlavours;
using kiv::commands::SCommandEntry;
using kiv::commands::SModuleTable;

constexpr SCommandEntry kCommands[] = {
#define KIV_COMMAND KIV_COMMAND_ENTRY
#include "shellmodule/MacShellCommands.def"
};

constexpr SModuleTable kModule{
    L"kiv.MacShell",
    EFlavours::MacOnly,
    true,
    "Shell command lines run for the movie. An extension library (`shellmodule.bundle` in the "
    "application's `extensions` folder); the module description lists its three properties under "
    "`MacShell`.",
    kCommands,
    std::size(kCommands)};

} // namespace

const SModuleTable& CCommandsPluginMacShell::CommandTable()
{
    return kModule;
}
