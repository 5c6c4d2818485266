// "kiv.Application.Library": lets the movie copy the package's library files to disk or read one
// as text. The work is the projector's; the commands only pick their arguments.
#pragma once

#include "commandsplugin/CommandTable.h"
#include "commandsplugin/CommandsPlugin.h"

class CProjector;

class CCommandsPluginApplicationLibrary : public CCommandsPlugin
{
public:
    explicit CCommandsPluginApplicationLibrary(CProjector& projector);

    // The module's name and commands (LibraryCommands.def).
    static const kiv::commands::SModuleTable& CommandTable();

    bool Initialise() override;

    CProjector& GetProjector() const { return m_projector; }

private:
    CProjector& m_projector;
};
