// The core object every host runs on. It wires the process-wide services to the host (projector,
// dispatcher, module description, message boxes, "kiv.Application" services, timer delivery),
// runs the start-up sequence of the build's flavour, drives the Mac flavour's update tick and the
// timer expiries, owns the window rules and shuts everything down again. A host translates its
// platform's happenings into calls on this object and on Rules(); see docs/hosts.md.
#pragma once

#include "hostkit/AppLayout.h"
#include "hostkit/KitHost.h"
#include "hostkit/WindowRules.h"
#include "system/Flavour.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

class CCommandsHandler;
class CExpiryQueue;
class CProjector;

struct SHostKitSettings
{
    // Mac flavour: the folder that holds "kiv.dat" and "extensions/". Empty: the host constants'
    // resource folder.
    std::wstring strResources;
    // The command line as the platform gave it: the program path, then the application's words.
    // The Windows flavour asks the system first and uses this only where the system has none.
    std::vector<std::wstring> vArguments;
    // How the application is shipped, which says where its bundle and resources are.
    EAppLayout layout = EAppLayout::Folder;
};

class CHostKit
{
public:
    // The Mac flavour's periodic module update and URL delivery.
    static constexpr std::chrono::milliseconds kUpdateTick{100};

    // Wires the singletons to this host; the host and the services must outlive the kit. One kit
    // per process at a time.
    CHostKit(CKitHost& host, SHostKitSettings settings, SHostServices services = {});
    // Shuts down (if not done yet) and puts every singleton's defaults back.
    ~CHostKit();
    CHostKit(const CHostKit&) = delete;
    CHostKit& operator=(const CHostKit&) = delete;

    // ---- Start-up. False means the run failed: the host ends with -1 (and, by the conventions,
    // says nothing to the user).
    // Both steps in one; for hosts without a separate launch moment.
    bool Start();
    // Mac: player, extensions, modules, package and movies. Windows: the whole sequence, forms
    // included.
    bool StartUp();
    // Mac: splash, one window per package form, dispatcher ready (the shell's did-finish-launching
    // moment). Windows: nothing more.
    bool Launch();

    // ---- Running, on the loop's thread.
    // Delivers the expired timers and, when due, the Mac update tick.
    void RunDue();
    // How long the loop may sleep before RunDue has work for certain (timers wake the loop
    // through CKitHost::WakeLoop).
    std::chrono::milliseconds TimeUntilDue() const;
    // For hosts whose loop is the kit's: waits for timer work up to the timeout, running whatever
    // falls due meanwhile.
    void WaitAndRunDue(std::chrono::milliseconds timeout);

    // ---- Window happenings: see WindowRules.h.
    CWindowRules& Rules() { return m_rules; }

    // ---- Shutdown: modules, forms, temporary files. A second call does nothing.
    void Shutdown();
    // What the run ends with: the exit code the movie set (0 unless it set one).
    int GetExitCode() const;

    EFlavour GetFlavour() const;
    CProjector& GetProjector() { return m_projector; }
    CCommandsHandler& GetDispatcher() { return m_handler; }
    const CHostConstants& GetConstants() const;

private:
    class CWiring;

    void StoreCommandLine();
    void TickIfDue();

    CKitHost& m_host;
    SHostKitSettings m_settings;
    CProjector& m_projector;
    CCommandsHandler& m_handler;
    CExpiryQueue& m_expiries;
    CWindowRules m_rules;
    std::unique_ptr<CWiring> m_pWiring;
    std::chrono::steady_clock::time_point m_nextTick;
    bool m_bShutDown = false;
};
