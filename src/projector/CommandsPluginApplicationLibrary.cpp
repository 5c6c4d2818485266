/*
 * Registers the projector's library commands, one per row of LibraryCommands.def, each built on
 * the shared projector.
 */
#include "projector/CommandsPluginApplicationLibrary.h"

#include "projector/LibraryCommands.h"
#include "projector/Projector.h"

CCommandsPluginApplicationLibrary::CCommandsPluginApplicationLibrary(CProjector& projector)
    : CCommandsPlugin(L"kiv", L"1.0.0", CommandTable().name, true), m_projector(projector)
{}

bool CCommandsPluginApplicationLibrary::Initialise()
{
// A row is registered only when its flavours include kBuildFlavour, so the commands of other
// flavours are absent from this build.
#define KIV_COMMAND(flavours, name, cls, arguments, result, resultNote, summary)                   \
    if (kiv::commands::Includes(kiv::commands::EFlavours::flavours, kBuildFlavour)) {              \
        AddCommand(new cls(m_projector));                                                          \
    }
#include "projector/LibraryCommands.def"
    return true;
}
