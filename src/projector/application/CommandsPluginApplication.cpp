#include "projector/application/CommandsPluginApplication.h"

#include "projector/Projector.h"
#include "projector/application/AppDisplayCommands.h"
#include "projector/application/AppEnvironmentCommands.h"
#include "projector/application/AppEventCommands.h"
#include "projector/application/AppExitCommands.h"
#include "projector/application/AppFormCommands.h"
#include "projector/application/AppNamedCommands.h"
#include "projector/application/AppPrintCommands.h"
#include "projector/application/AppProxyCommands.h"
#include "projector/application/AppSpeechCommands.h"
#include "projector/application/AppVariableCommands.h"
#include "projector/application/AppWindowCommands.h"
#include "projector/application/ApplicationHostOperations.h"
#include "projector/application/EnvironmentVariables.h"
#include "projector/application/EventQueueSource.h"
#include "projector/application/PrintService.h"
#include "projector/application/ProxySettings.h"
#include "projector/application/SpeechService.h"

CCommandsPluginApplication& CCommandsPluginApplication::GetSingleton()
{
    // The projector is built first so that it is destroyed after the module it refers to.
    static CCommandsPluginApplication module(CProjector::GetSingleton());
    return module;
}

CCommandsPluginApplication::CCommandsPluginApplication(CProjector& projector, EFlavour flavour)
    : CCommandsPlugin(L"kiv", L"1.0.0", L"kiv.Application", true), m_projector(projector),
      m_flavour(flavour),
      m_pDefaultOperations(std::make_unique<CApplicationHostOperations>(projector)),
      m_pDefaultSpeech(std::make_unique<CSpeechService>()),
      m_pDefaultPrint(std::make_unique<CPrintService>()),
      m_pDefaultEnvironment(std::make_unique<CEnvironmentVariables>()),
      m_pDefaultProxy(std::make_unique<CProxySettings>(*m_pDefaultEnvironment)),
      m_pDefaultQueues(std::make_unique<CEventQueueSource>()),
      m_pOperations(m_pDefaultOperations.get()), m_pSpeech(m_pDefaultSpeech.get()),
      m_pPrint(m_pDefaultPrint.get()), m_pEnvironment(m_pDefaultEnvironment.get()),
      m_pProxy(m_pDefaultProxy.get()), m_pQueues(m_pDefaultQueues.get())
{}

CCommandsPluginApplication::~CCommandsPluginApplication()
{
    Release();
}

bool CCommandsPluginApplication::Initialise()
{
    if (m_flavour == EFlavour::Mac) {
        AddMacCommands();
    } else {
        AddWindowsCommands();
    }
    return true;
}

void CCommandsPluginApplication::AddMacCommands()
{
    CCommandsPluginApplication& module = *this;
    AddCommand(new CCommandApp_collectEvents(module));
    AddCommand(new CCommandApp_exit(module));
    AddCommand(new CCommandApp_enableExitHandler(module));
    AddCommand(new CCommandApp_maximize(module));
    AddCommand(new CCommandApp_minimize(module));
    AddCommand(new CCommandApp_restore(module));
    AddCommand(new CCommandApp_say(module));
    AddCommand(new CCommandApp_shake(module));
    AddCommand(new CCommandApp_switchFullScreen(module));
    AddCommand(new CCommandApp_getSecureVar(module));
    AddCommand(new CCommandApp_getGlobalVar(module));
    AddCommand(new CCommandApp_GetCMDParams(module));
    AddCommand(new CCommandApp_createForm(module));
    AddCommand(new CCommandApp_getFormNames(module));
    AddCommand(new CCommandApp_getHttpProxyServer(module));
    AddCommand(new CCommandApp_getHttpProxyPort(module));
    AddCommand(new CCommandApp_getHttpsProxyServer(module));
    AddCommand(new CCommandApp_getHttpsProxyPort(module));
    AddCommand(new CCommandApp_setProxyUsername(module));
    AddCommand(new CCommandApp_setProxyPassword(module));
    AddCommand(new CCommandApp_settitle(module));
}

void CCommandsPluginApplication::AddWindowsCommands()
{
    CCommandsPluginApplication& module = *this;
    AddCommand(new CCommandApp_Inert(module, L"bArray"));
    AddCommand(new CCommandApp_createForm(module));
    AddCommand(new CCommandApp_Inert(module, L"deleteForm"));
    AddCommand(new CCommandApp_bringToFront(module));
    AddCommand(new CCommandApp_delay(module));
    AddCommand(new CCommandApp_Inert(module, L"doEvents"));
    AddCommand(new CCommandApp_enableExitHandler(module));
    AddCommand(new CCommandApp_exit(module));
    AddCommand(new CCommandApp_exitWithCode(module));
    AddCommand(new CCommandApp_exitWithModalResult(module));
    AddCommand(new CCommandApp_GetCMDParams(module));
    AddCommand(new CCommandApp_getEnvVar(module));
    AddCommand(new CCommandApp_getSecureVar(module));
    AddCommand(new CCommandApp_maximize(module));
    AddCommand(new CCommandApp_minimize(module));
    AddCommand(new CCommandApp_minimizeToTray(module));
    AddCommand(new CCommandApp_printVar(module));
    AddCommand(new CCommandApp_restore(module));
    AddCommand(new CCommandApp_say(module));
    AddCommand(new CCommandApp_sendToBack(module));
    AddCommand(new CCommandApp_setEnvVar(module));
    AddCommand(new CCommandApp_shake(module));
    AddCommand(new CCommandApp_Inert(module, L"showTips"));
    AddCommand(new CCommandApp_Inert(module, L"textAreaEnhance"));
    AddCommand(new CCommandApp_getGlobalVar(module));
    AddCommand(new CCommandApp_getfilename(module, L"getfilename"));
    AddCommand(new CCommandApp_getfilename(module, L"getfilenameUnicode"));
    AddCommand(new CCommandApp_Inert(module, L"getfilenameUnix"));
    AddCommand(new CCommandApp_getisMinimized(module));
    AddCommand(new CCommandApp_getpath(module, L"getpath"));
    AddCommand(new CCommandApp_getpath(module, L"getpathUnicode"));
    AddCommand(new CCommandApp_Inert(module, L"getpathUnix"));
    AddCommand(new CCommandApp_settitle(module));
    AddCommand(new CCommandApp_getFormNames(module));
    AddCommand(new CCommandApp_switchFullScreen(module));
}

void CCommandsPluginApplication::SetHostOperations(CApplicationHostOperations* pOperations)
{
    m_pOperations = pOperations != nullptr ? pOperations : m_pDefaultOperations.get();
}

void CCommandsPluginApplication::SetSpeechService(CSpeechService* pSpeech)
{
    m_pSpeech = pSpeech != nullptr ? pSpeech : m_pDefaultSpeech.get();
}

void CCommandsPluginApplication::SetPrintService(CPrintService* pPrint)
{
    m_pPrint = pPrint != nullptr ? pPrint : m_pDefaultPrint.get();
}

void CCommandsPluginApplication::SetEnvironment(CEnvironmentVariables* pEnvironment)
{
    m_pEnvironment = pEnvironment != nullptr ? pEnvironment : m_pDefaultEnvironment.get();
}

void CCommandsPluginApplication::SetProxySettings(CProxySettings* pProxy)
{
    m_pProxy = pProxy != nullptr ? pProxy : m_pDefaultProxy.get();
}

void CCommandsPluginApplication::SetEventQueueSource(CEventQueueSource* pQueues)
{
    m_pQueues = pQueues != nullptr ? pQueues : m_pDefaultQueues.get();
}

CApplicationHostOperations& CCommandsPluginApplication::GetHostOperations() const
{
    return *m_pOperations;
}

CSpeechService& CCommandsPluginApplication::GetSpeechService() const
{
    return *m_pSpeech;
}

CPrintService& CCommandsPluginApplication::GetPrintService() const
{
    return *m_pPrint;
}

CEnvironmentVariables& CCommandsPluginApplication::GetEnvironment() const
{
    return *m_pEnvironment;
}

CProxySettings& CCommandsPluginApplication::GetProxySettings() const
{
    return *m_pProxy;
}

CEventQueueSource& CCommandsPluginApplication::GetEventQueueSource() const
{
    return *m_pQueues;
}
