// The module "kiv.MacShell": shell command lines run for the movie.
#pragma once

#include "commandsplugin/CommandTable.h"
#include "commandsplugin/CommandsPlugin.h"

class CCommandsPluginMacShell : public CCommandsPlugin
{
public:
    static CCommandsPluginMacShell& GetSingleton();
    // The module's name and commands (MacShellCommands.def).
    static const kiv::commands::SModuleTable& CommandTable();

    bool Initialise() override;
    void Release() override;
    void OnUpdate() override {}

private:
    CCommandsPluginMacShell();
};
