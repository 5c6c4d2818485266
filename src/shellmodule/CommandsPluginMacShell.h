// The module "kiv.MacShell": shell command lines run for the movie.
#pragma once

#include "commandsplugin/CommandsPlugin.h"

class CCommandsPluginMacShell : public CCommandsPlugin
{
public:
    static CCommandsPluginMacShell& GetSingleton();

    bool Initialise() override;
    void Release() override;
    void OnUpdate() override {}

private:
    CCommandsPluginMacShell();
};
