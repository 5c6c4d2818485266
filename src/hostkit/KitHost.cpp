/*
 * Default CKitHost behaviour: waking does nothing, there are no platform modules, and built-in
 * module requests are answered with the application and timer singletons.
 */
#include "hostkit/KitHost.h"

#include "projector/application/CommandsPluginApplication.h"
#include "projector/timer/CommandsPluginApplicationTimer.h"

void CKitHost::WakeLoop() {}

CCommandsPlugin* CKitHost::GetPlatformModule(EBuiltInModule)
{
    return nullptr;
}

CCommandsPlugin* CKitHost::GetBuiltInModule(EBuiltInModule module)
{
    switch (module) {
    case EBuiltInModule::Application:
        return &CCommandsPluginApplication::GetSingleton();
    case EBuiltInModule::Timer:
        return &CCommandsPluginApplicationTimer::GetSingleton();
    case EBuiltInModule::Library:
        // The projector brings its own.
        return nullptr;
    default:
        // Any other module goes to the host's override, which returns null unless the host
        // replaces it.
        return GetPlatformModule(module);
    }
}
