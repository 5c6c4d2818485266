// "kiv.Application.Screensaver": the movie of a screensaver package chooses whether moving the
// mouse and pressing a key end the screensaver. The form keeps the two switches.
#pragma once

#include "commandsplugin/CommandTable.h"
#include "commandsplugin/CommandsPlugin.h"

class CCommandsPluginApplicationScreensaver : public CCommandsPlugin
{
public:
    CCommandsPluginApplicationScreensaver();
    static CCommandsPluginApplicationScreensaver& GetSingleton();
    // The commands as the reference for authors lists them.
    static const kiv::commands::SModuleTable& CommandTable();

    // "mouseMoveExits", then "keyPressExits"; each sets its switch of the calling form to whether
    // its first argument is exactly "true", and does nothing without an argument.
    bool Initialise() override;
};
