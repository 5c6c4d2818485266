// The one interface a host implements. It extends the projector's start-up needs (player,
// windows, dialogs; see projector/ProjectorHost.h) with what a running host does for the kit.
// Every method has a default except the two a host cannot leave out: making a form's window and
// handing over the Flash 8 loader movie.
#pragma once

#include "projector/ProjectorHost.h"

#include <string>

class CApplicationHostOperations;
class CEnvironmentVariables;
class CEventQueueSource;
class CHostConstants;
class CMessageBoxPresenter;
class CPrintService;
class CProxySettings;
class CSpeechService;

// Services a host may replace; null keeps the kit's default. None is owned by the kit, and each
// must outlive it.
struct SHostServices
{
    // Folders, screen and system version as the module description reports them. Default: the
    // platform layer's answers, with the resource folder and screen size of the kit's settings.
    CHostConstants* pConstants = nullptr;
    // How message boxes reach the user. Default: the platform's own box (or the terminal).
    CMessageBoxPresenter* pMessageBoxes = nullptr;
    // Application-level operations of "kiv.Application" (window order, full screen, tray).
    // Default: operations on the form interface alone.
    CApplicationHostOperations* pOperations = nullptr;
    CSpeechService* pSpeech = nullptr;
    CPrintService* pPrint = nullptr;
    CEnvironmentVariables* pEnvironment = nullptr;
    CProxySettings* pProxy = nullptr;
    // Where "collectEvents" finds a form's queue. Default: the queue of each CKitForm.
    CEventQueueSource* pEventQueues = nullptr;
};

class CKitHost : public CProjectorHost
{
public:
    // Called on any thread when work waits for the kit (a timer expired): the host wakes its loop,
    // which then calls CHostKit::RunDue on its own thread. Must not block.
    virtual void WakeLoop();

    // The host's own modules for the modules the kit has no portable version of (Windows kiosk and
    // screensaver). Null leaves the module out.
    virtual CCommandsPlugin* GetPlatformModule(EBuiltInModule module);

    // The kit answers Application and Timer itself and asks GetPlatformModule for the rest.
    CCommandsPlugin* GetBuiltInModule(EBuiltInModule module) final;
};
