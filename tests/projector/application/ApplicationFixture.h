// A "kiv.Application" module on a projector of either flavour, with recording forms and services
// that log what the commands ask of them, and calls that go through the dispatcher.
#pragma once

#include "commandshandler/RecordingForm.h"
#include "projector/ProjectorTestSupport.h"
#include "projector/application/ApplicationHostOperations.h"
#include "projector/application/CommandsPluginApplication.h"
#include "projector/application/EnvironmentVariables.h"
#include "projector/application/EventQueueSource.h"
#include "projector/application/FormCallQueue.h"
#include "projector/application/PrintService.h"
#include "projector/application/SpeechService.h"
#include "system/RecordingMessageBoxPresenter.h"

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kiv::application::test {

// The parameter text of a call with these arguments; no arguments gives no parameter text.
std::wstring Params(const std::vector<std::wstring>& vArgs);
const wchar_t* FlavourName(EFlavour flavour);

// Every operation appends "Name(arg,arg)" to the shared log and answers from the members.
class CRecordingHostOperations : public CApplicationHostOperations
{
public:
    CRecordingHostOperations(CProjector& projector, std::vector<std::wstring>& vLog)
        : CApplicationHostOperations(projector), m_vLog(vLog)
    {}

    void SetTitle(const std::wstring& strTitle) override;
    void End() override;
    void EndWithCode(int code) override;
    void BringToFront() override;
    void SendToBack() override;
    void Minimize(int formId) override;
    void SetMinimiseToTray(bool bToTray) override;
    void RestoreAll() override;
    void Shake(const std::wstring& strCount) override;
    bool EnterFullScreen() override;
    bool LeaveFullScreen() override;
    bool CreateForm(const std::wstring& strName, const std::wstring& strSwfPath,
                    const std::wstring& strStyle, int x, int y, int width, int height) override;
    std::wstring FormNames() override;
    std::wstring IsMinimized() override;
    void Pause(int milliseconds) override;
    std::wstring GetProcessFilePath() override;
    std::wstring GetModuleFilePath() override;

    bool m_bCreateAnswer = true;
    bool m_bFullScreenAnswer = true;
    std::wstring m_strFormNames = L"main|second";
    std::wstring m_strMinimized = L"true";
    std::wstring m_strProcessPath = L"C:\\apps\\demo.exe";
    std::wstring m_strModulePath = L"C:\\apps\\demo.exe";

private:
    void Log(const std::wstring& strEntry) { m_vLog.push_back(strEntry); }
    std::vector<std::wstring>& m_vLog;
};

class CRecordingSpeech : public CSpeechService
{
public:
    explicit CRecordingSpeech(std::vector<std::wstring>& vLog) : m_vLog(vLog) {}
    bool Speak(const std::wstring& strText) override;

private:
    std::vector<std::wstring>& m_vLog;
};

class CRecordingPrint : public CPrintService
{
public:
    bool Print(const SPrintJob& job) override;
    std::vector<SPrintJob> m_vJobs;
};

// An environment of its own, so tests neither see nor change the process's.
class CMapEnvironment : public CEnvironmentVariables
{
public:
    explicit CMapEnvironment(std::vector<std::wstring>& vLog) : m_vLog(vLog) {}
    bool Get(const std::wstring& strName, std::wstring& strValue) const override;
    bool Set(const std::wstring& strName, const std::wstring& strValue) override;
    std::map<std::wstring, std::wstring> m_mValues;

private:
    std::vector<std::wstring>& m_vLog;
};

class CQueueSource : public CEventQueueSource
{
public:
    std::vector<std::wstring> TakeQueuedCalls(CCommandsHandlerForm& form) override;
    CFormCallQueue& QueueOf(int formId);

private:
    std::map<int, std::unique_ptr<CFormCallQueue>> m_mQueues;
};

// Hands the projector the module under test as its Application module, the way a host does.
class CApplicationTestHost : public kiv::projector::test::CTestHost
{
public:
    using CTestHost::CTestHost;
    CCommandsPlugin* GetBuiltInModule(EBuiltInModule module) override;
    CCommandsPlugin* m_pApplication = nullptr;
};

class ApplicationTest : public kiv::projector::test::ProjectorTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A projector that was not started, holding a main form (id 0) and a second form (id 1), and
    // the module of that flavour on the recording services.
    void MakeModule(EFlavour flavour);
    // A projector started from the package, which starts and registers the module itself; the
    // module works on the default host operations.
    void StartModule(EFlavour flavour, const package::PackageSource& source);
    void CreateModule(EFlavour flavour);

    std::wstring Run(const std::wstring& strMethod, int formId,
                     const std::vector<std::wstring>& vArgs);
    CRecordingForm& FormWithId(int id);

    CApplicationTestHost* m_pHost = nullptr;
    CRecordingMessageBoxPresenter m_boxes;
    std::vector<std::wstring> m_vLog;
    std::unique_ptr<CProjector> m_projector;
    std::unique_ptr<CCommandsPluginApplication> m_module;
    std::unique_ptr<CRecordingHostOperations> m_operations;
    std::unique_ptr<CRecordingSpeech> m_speech;
    CRecordingPrint m_print;
    std::unique_ptr<CMapEnvironment> m_environment;
    CQueueSource m_queues;
};

} // namespace kiv::application::test
