// "kiv.Application.Library": lets the movie copy the package's library files to disk or read one
// as text. The work is the projector's; the commands only pick their arguments.
#pragma once

#include "commandsplugin/CommandsPlugin.h"

class CProjector;

class CCommandsPluginApplicationLibrary : public CCommandsPlugin
{
public:
    explicit CCommandsPluginApplicationLibrary(CProjector& projector);

    bool Initialise() override;

    CProjector& GetProjector() const { return m_projector; }

private:
    CProjector& m_projector;
};
