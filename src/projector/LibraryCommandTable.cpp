#include "projector/CommandsPluginApplicationLibrary.h"

#include <iterator>

namespace {

using kiv::commands::EFlavours;
using kiv::commands::SCommandEntry;
using kiv::commands::SModuleTable;

constexpr SCommandEntry kCommands[] = {
#define KIV_COMMAND KIV_COMMAND_ENTRY
#include "projector/LibraryCommands.def"
};

constexpr SModuleTable kModule{
    L"kiv.Application.Library",
    EFlavours::Both,
    false,
    "The package's library files: copied to disk or read as text. Missing arguments make a "
    "command do nothing; extra ones are ignored.",
    kCommands,
    std::size(kCommands)};

} // namespace

const SModuleTable& CCommandsPluginApplicationLibrary::CommandTable()
{
    return kModule;
}
