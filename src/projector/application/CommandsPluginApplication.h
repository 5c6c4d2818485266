// "kiv.Application": the movie's commands on the application as a whole. Each command is a thin
// layer over the projector, the host's application-level operations and a few platform services,
// all of which a host may replace.
#pragma once

#include "commandsplugin/CommandTable.h"
#include "commandsplugin/CommandsPlugin.h"
#include "system/Flavour.h"

#include <memory>
#include <string>

class CApplicationHostOperations;
class CEnvironmentVariables;
class CEventQueueSource;
class CPrintService;
class CProjector;
class CProxySettings;
class CSpeechService;

class CCommandsPluginApplication : public CCommandsPlugin
{
public:
    // The module of the projector singleton, with the build's command table.
    static CCommandsPluginApplication& GetSingleton();

    // Tests pick either command table; the projector is not owned and must outlive the module.
    explicit CCommandsPluginApplication(CProjector& projector, EFlavour flavour = kBuildFlavour);
    ~CCommandsPluginApplication() override;

    // The module's name and the commands of both flavours (ApplicationCommands.def).
    static const kiv::commands::SModuleTable& CommandTable();

    // Adds the commands of the module's flavour.
    bool Initialise() override;

    EFlavour GetFlavour() const { return m_flavour; }
    CProjector& GetProjector() const { return m_projector; }

    // Hosts replace the headless defaults; not owned, null puts the default back.
    void SetHostOperations(CApplicationHostOperations* pOperations);
    void SetSpeechService(CSpeechService* pSpeech);
    void SetPrintService(CPrintService* pPrint);
    void SetEnvironment(CEnvironmentVariables* pEnvironment);
    void SetProxySettings(CProxySettings* pProxy);
    void SetEventQueueSource(CEventQueueSource* pQueues);

    CApplicationHostOperations& GetHostOperations() const;
    CSpeechService& GetSpeechService() const;
    CPrintService& GetPrintService() const;
    CEnvironmentVariables& GetEnvironment() const;
    CProxySettings& GetProxySettings() const;
    CEventQueueSource& GetEventQueueSource() const;

    // Windows: the text of "exitWithModalResult", which a form's showModal hands back.
    const std::wstring& GetModalResult() const { return m_strModalResult; }
    void SetModalResult(const std::wstring& strResult) { m_strModalResult = strResult; }
    void ClearModalResult() { m_strModalResult.clear(); }
    // Windows: the application is in full-screen mode.
    bool IsFullScreen() const { return m_bFullScreen; }
    void SetFullScreen(bool bFullScreen) { m_bFullScreen = bFullScreen; }

private:
    CProjector& m_projector;
    EFlavour m_flavour;

    std::unique_ptr<CApplicationHostOperations> m_pDefaultOperations;
    std::unique_ptr<CSpeechService> m_pDefaultSpeech;
    std::unique_ptr<CPrintService> m_pDefaultPrint;
    std::unique_ptr<CEnvironmentVariables> m_pDefaultEnvironment;
    std::unique_ptr<CProxySettings> m_pDefaultProxy;
    std::unique_ptr<CEventQueueSource> m_pDefaultQueues;

    CApplicationHostOperations* m_pOperations = nullptr;
    CSpeechService* m_pSpeech = nullptr;
    CPrintService* m_pPrint = nullptr;
    CEnvironmentVariables* m_pEnvironment = nullptr;
    CProxySettings* m_pProxy = nullptr;
    CEventQueueSource* m_pQueues = nullptr;

    std::wstring m_strModalResult;
    bool m_bFullScreen = false;
};
