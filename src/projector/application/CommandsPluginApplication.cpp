/*
 * Builds the "kiv.Application" command module. The constructor creates a default instance of each
 * host service and points the matching active pointer at it. Initialise registers each command
 * from ApplicationCommands.def whose flavours include the module's flavour. Each setter installs a
 * host's replacement, or the default again when given null, so the getters can dereference the
 * active pointers without checks.
 */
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

#include <type_traits>

namespace {

// A command that answers under several names takes the one it is registered under.
template <typename TCommand>
CCommand* MakeCommand(CCommandsPluginApplication& module, [[maybe_unused]] const wchar_t* name)
{
    // Decided at compile time per command type, so a class without a name constructor still
    // compiles; the new object goes straight to AddCommand.
    if constexpr (std::is_constructible_v<TCommand, CCommandsPluginApplication&, const wchar_t*>) {
        return new TCommand(module, name);
    } else {
        return new TCommand(module);
    }
}

} // namespace

CCommandsPluginApplication& CCommandsPluginApplication::GetSingleton()
{
    // The projector is built first so that it is destroyed after the module it refers to.
    static CCommandsPluginApplication module(CProjector::GetSingleton());
    return module;
}

// Member order matters: m_pDefaultEnvironment is declared before m_pDefaultProxy, so it exists
// when the proxy settings take a reference to it. The default proxy settings keep reading that
// default environment even after SetEnvironment installs another.
CCommandsPluginApplication::CCommandsPluginApplication(CProjector& projector, EFlavour flavour)
    : CCommandsPlugin(L"kiv", L"1.0.0", CommandTable().name, true), m_projector(projector),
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
    // Release runs in the destructor body, before any member, including the default services, is
    // destroyed.
    Release();
}

bool CCommandsPluginApplication::Initialise()
{
// Each .def line expands to a flavour check and one AddCommand, so a command listed only for the
// other flavour is never added.
#define KIV_COMMAND(flavours, name, cls, arguments, result, resultNote, summary)                   \
    if (kiv::commands::Includes(kiv::commands::EFlavours::flavours, m_flavour)) {                  \
        AddCommand(MakeCommand<cls>(*this, name));                                                 \
    }
#include "projector/application/ApplicationCommands.def"
    return true;
}

void CCommandsPluginApplication::SetHostOperations(CApplicationHostOperations* pOperations)
{
    // Null puts the default back, which keeps m_pOperations non-null for GetHostOperations; the
    // caller must keep a replacement alive while it is installed.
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
