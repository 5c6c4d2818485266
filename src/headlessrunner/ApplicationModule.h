// The "kiv.Application" module the runner hands to the projector; null while the build has none.
#pragma once

class CCommandsPlugin;

CCommandsPlugin* HeadlessApplicationModule();
// Points the module's "collectEvents" at the headless forms' queues.
void ConnectHeadlessApplicationModule();
// Puts the module's defaults back before the runner's objects go.
void DisconnectHeadlessApplicationModule();
