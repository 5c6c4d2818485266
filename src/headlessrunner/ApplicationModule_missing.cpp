#include "headlessrunner/ApplicationModule.h"

// Built without the kiv_application target: "kiv.Application" calls get the unknown-module box.
CCommandsPlugin* HeadlessApplicationModule()
{
    return nullptr;
}

void ConnectHeadlessApplicationModule() {}

void DisconnectHeadlessApplicationModule() {}
