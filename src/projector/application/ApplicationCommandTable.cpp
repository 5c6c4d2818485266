/*
 * Builds the module's constant command table by expanding each entry of ApplicationCommands.def
 * into an array. A module descriptor names and sizes that array, and CommandTable hands out the
 * descriptor by reference.
 */
#include "projector/application/CommandsPluginApplication.h"

#include <iterator>

namespace {

using kiv::commands::EFlavours;
using kiv::commands::SCommandEntry;
using kiv::commands::SModuleTable;

constexpr SCommandEntry kCommands[] = {
#define KIV_COMMAND KIV_COMMAND_ENTRY
#include "projector/application/ApplicationCommands.def"
};

// The entry count comes from std::size, so adding a line to the .def file needs no change here.
constexpr SModuleTable kModule{
    L"kiv.Application",
    EFlavours::Both,
    false,
    "The application as a whole: ending it, its windows' state and order, forms made at run "
    "time, the package's variables and the command line. Each flavour has its own table of "
    "commands; a command of the other flavour is a missing method.",
    kCommands,
    std::size(kCommands)};

} // namespace

const SModuleTable& CCommandsPluginApplication::CommandTable()
{
    return kModule;
}
