/*
 * Implements CHostKit by taking the process-wide singletons, building the window rules and
 * creating a CWiring that connects the singletons to the host and its services; the wiring is
 * undone in reverse when the kit is destroyed. Start-up is StartUp then Launch, with steps chosen
 * by flavour. The host's loop then calls RunDue or WaitAndRunDue, which deliver timer expiries
 * and, for the Mac flavour only, the module update tick whose due time m_nextTick holds. Shutdown
 * releases the projector once, and the destructor calls it before unwiring.
 */
#include "hostkit/HostKit.h"

#include "commandshandler/CommandsHandler.h"
#include "commandshandler/ModuleDescriptionBuilder.h"
#include "commandshandler/SystemHostConstants.h"
#include "hostkit/KitForm.h"
#include "projector/Projector.h"
#include "projector/application/CommandsPluginApplication.h"
#include "projector/application/EventQueueSource.h"
#include "projector/timer/CommandsPluginApplicationTimer.h"
#include "projector/timer/ExpiryQueue.h"
#include "system/SysStringHelper.h"
#include "system/System.h"

#include <algorithm>
#include <string>
#include <utility>

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

// The platform layer's constants, with the application's places taken from its layout (or the
// resource folder the host was started with) and the screen the host reports.
class CKitConstants : public CSystemHostConstants
{
public:
    // The layout decides all three locations from the running program's path; a non-empty resource
    // folder from the settings replaces only the resource folder.
    CKitConstants(EAppLayout layout, const std::wstring& strResources)
        : m_locations(LocateApplication(layout, CSystem::GetSingleton().GetProgramPath()))
    {
        if (!strResources.empty()) {
            m_locations.strResources = strResources;
        }
    }
    std::wstring GetBundlePath() const override
    {
        // Each getter falls back to the base class's answer when the layout found nothing, for
        // example for a program outside any bundle.
        return m_locations.strBundlePath.empty() ? CSystemHostConstants::GetBundlePath()
                                                 : m_locations.strBundlePath;
    }
    std::wstring GetBundleFolder() const override
    {
        return m_locations.strBundleFolder.empty() ? CSystemHostConstants::GetBundleFolder()
                                                   : m_locations.strBundleFolder;
    }
    std::wstring GetResourceFolder() const override
    {
        return m_locations.strResources.empty() ? CSystemHostConstants::GetResourceFolder()
                                                : m_locations.strResources;
    }

private:
    SAppLocations m_locations;
};

class CKitEventQueues : public CEventQueueSource
{
public:
    std::vector<std::wstring> TakeQueuedCalls(CCommandsHandlerForm& form) override
    {
        auto* pForm = dynamic_cast<CKitForm*>(&form);
        return pForm != nullptr ? pForm->TakeQueuedCalls() : std::vector<std::wstring>();
    }
};

bool KitFormExitSwitch(CCommandsHandlerForm& form)
{
    // This serves as the window rules' exit-handler switch; a form that is not a CKitForm counts
    // as having it off.
    const auto* pForm = dynamic_cast<const CKitForm*>(&form);
    return pForm != nullptr && pForm->IsExitHandlerOn();
}

} // namespace

// Everything the kit connects to a singleton, connected in the constructor and disconnected in
// the destructor, in reverse.
class CHostKit::CWiring
{
public:
    // Member order matters: m_defaultConstants is declared before m_pConstants and m_description,
    // so it exists when m_pConstants may point at it and when m_description is built from
    // *m_pConstants.
    CWiring(CKitHost& host, const SHostKitSettings& settings, const SHostServices& services,
            CProjector& projector, CCommandsHandler& handler, CExpiryQueue& expiries)
        : m_projector(projector), m_handler(handler), m_expiries(expiries),
          m_application(CCommandsPluginApplication::GetSingleton()),
          m_defaultConstants(settings.layout, settings.strResources),
          m_pConstants(services.pConstants != nullptr ? services.pConstants : &m_defaultConstants),
          m_description(handler, *m_pConstants)
    {
        int width = 0;
        int height = 0;
        host.GetScreenSize(width, height);
        m_defaultConstants.SetScreenSize(width, height);

        CSystem::SetMessageBoxPresenter(services.pMessageBoxes);
        m_handler.SetModuleDescriptionSource(&m_description);
        m_projector.SetHost(&host);
        // The wake handler holds a reference to the host; the destructor clears it so that no
        // expiry wakes a host that is gone.
        m_expiries.SetWakeHandler([&host] { host.WakeLoop(); });
        m_application.SetHostOperations(services.pOperations);
        m_application.SetSpeechService(services.pSpeech);
        m_application.SetPrintService(services.pPrint);
        m_application.SetEnvironment(services.pEnvironment);
        m_application.SetProxySettings(services.pProxy);
        m_application.SetEventQueueSource(services.pEventQueues != nullptr ? services.pEventQueues
                                                                           : &m_eventQueues);
    }

    // Undoes the constructor's connections in reverse order, so that no singleton keeps a pointer
    // into this kit or its host.
    ~CWiring()
    {
        m_application.SetEventQueueSource(nullptr);
        m_application.SetProxySettings(nullptr);
        m_application.SetEnvironment(nullptr);
        m_application.SetPrintService(nullptr);
        m_application.SetSpeechService(nullptr);
        m_application.SetHostOperations(nullptr);
        m_expiries.SetWakeHandler({});
        m_projector.SetHost(nullptr);
        m_handler.SetModuleDescriptionSource(nullptr);
        CSystem::SetMessageBoxPresenter(nullptr);
    }

    CWiring(const CWiring&) = delete;
    CWiring& operator=(const CWiring&) = delete;

    const CHostConstants& GetConstants() const { return *m_pConstants; }

private:
    CProjector& m_projector;
    CCommandsHandler& m_handler;
    CExpiryQueue& m_expiries;
    CCommandsPluginApplication& m_application;
    CKitConstants m_defaultConstants;
    CHostConstants* m_pConstants;
    CModuleDescriptionBuilder m_description;
    CKitEventQueues m_eventQueues;
};

// m_pWiring is made after m_settings has been moved in, so it reads the kit's copy. m_rules and
// the wiring both rely on m_projector being initialised earlier in member order.
CHostKit::CHostKit(CKitHost& host, SHostKitSettings settings, SHostServices services)
    : m_host(host), m_settings(std::move(settings)), m_projector(CProjector::GetSingleton()),
      m_handler(CCommandsHandler::GetSingleton()),
      m_expiries(CCommandsPluginApplicationTimer::GetSingletonExpiryQueue()),
      m_rules(m_projector, m_projector.GetFlavour(), KitFormExitSwitch),
      m_pWiring(std::make_unique<CWiring>(host, m_settings, services, m_projector, m_handler,
                                          m_expiries)),
      m_nextTick(Clock::now() + kUpdateTick)
{}

CHostKit::~CHostKit()
{
    // Shutdown runs while the projector still has its host; only then are the singletons unwired.
    Shutdown();
    m_pWiring.reset();
}

EFlavour CHostKit::GetFlavour() const
{
    return m_projector.GetFlavour();
}

const CHostConstants& CHostKit::GetConstants() const
{
    return m_pWiring->GetConstants();
}

bool CHostKit::Start()
{
    return StartUp() && Launch();
}

bool CHostKit::StartUp()
{
    // Mac: initialise from the settings' resource folder, else the constants' one, and store the
    // command line only after that succeeds. Other flavours store it first, since
    // InitialiseWindows runs the whole sequence, forms included.
    if (GetFlavour() == EFlavour::Mac) {
        const std::wstring strResources = m_settings.strResources.empty()
                                              ? GetConstants().GetResourceFolder()
                                              : m_settings.strResources;
        if (!m_projector.Initialise(strResources)) {
            return false;
        }
        StoreCommandLine();
        return true;
    }
    StoreCommandLine();
    return m_projector.InitialiseWindows();
}

bool CHostKit::Launch()
{
    if (GetFlavour() != EFlavour::Mac) {
        return true;
    }
    // Restarting the clock here makes the first update come one tick after the forms open.
    m_nextTick = Clock::now() + kUpdateTick;
    return m_projector.OpenLaunchForms();
}

void CHostKit::StoreCommandLine()
{
    // vNarrow must outlive the call, because vPointers holds pointers into its strings.
    std::vector<std::string> vNarrow;
    vNarrow.reserve(m_settings.vArguments.size());
    for (const std::wstring& strArgument : m_settings.vArguments) {
        vNarrow.push_back(CSysStringHelper::GetSingleton().PathToNative(strArgument));
    }
    std::vector<const char*> vPointers;
    vPointers.reserve(vNarrow.size());
    for (const std::string& strArgument : vNarrow) {
        vPointers.push_back(strArgument.c_str());
    }
    m_projector.StoreCmdLineParams(static_cast<int>(vPointers.size()), vPointers.data());
}

void CHostKit::TickIfDue()
{
    if (GetFlavour() != EFlavour::Mac || Clock::now() < m_nextTick) {
        return;
    }
    // The next tick is timed from now rather than from the missed due time, so a late loop never
    // causes a burst of catch-up ticks.
    m_nextTick = Clock::now() + kUpdateTick;
    m_handler.SendModuleUpdate();
    m_projector.ProcessNotifications();
}

void CHostKit::RunDue()
{
    if (m_bShutDown) {
        return;
    }
    m_expiries.ProcessExpiries();
    TickIfDue();
}

milliseconds CHostKit::TimeUntilDue() const
{
    if (GetFlavour() != EFlavour::Mac) {
        // Windows module updates run on the dispatcher's own thread; only timers wake the loop.
        return milliseconds(60 * 60 * 1000);
    }
    const auto left = std::chrono::duration_cast<milliseconds>(m_nextTick - Clock::now());
    // Never below 1 ms, so an overdue tick never yields a zero wait.
    return std::max(milliseconds(1), left);
}

void CHostKit::WaitAndRunDue(milliseconds timeout)
{
    // For example, a 500 ms timeout with a tick due in 30 ms waits 30 ms, and a zero timeout still
    // waits 1 ms.
    const milliseconds wait = std::max(milliseconds(1), std::min(timeout, TimeUntilDue()));
    m_expiries.WaitAndProcess(wait);
    TickIfDue();
}

void CHostKit::Shutdown()
{
    if (m_bShutDown) {
        return;
    }
    m_bShutDown = true;
    m_projector.Release();
}

int CHostKit::GetExitCode() const
{
    return m_projector.GetExitCode();
}
