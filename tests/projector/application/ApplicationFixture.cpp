/*
 * Builds the fixture for the Application command module: recording host operations, speech and
 * environment append "Name(arg,...)" entries to one log vector the fixture owns, so a test reads
 * every request in call order, while the print service keeps whole jobs. SetUp installs a test
 * host and the recording message-box presenter; CreateModule then builds the projector and module
 * and wires the services, and MakeModule or StartModule finish the setup. The host's
 * m_pApplication pointer is what lets the projector pick up this module as its built-in
 * Application module. Run turns a method, form id and arguments into the command, id and parameter
 * text that the dispatcher takes.
 */
#include "ApplicationFixture.h"

#include "system/System.h"

#include <cwchar>

namespace kiv::application::test {

namespace {

// Example: Entry(L"Minimize", {L"1"}) gives "Minimize(1)" and Entry(L"End") gives "End()".
// Arguments are joined without escaping, so an argument holding a comma or parenthesis reads the
// same as two arguments in the log.
std::wstring Entry(const std::wstring& strName, const std::vector<std::wstring>& vArgs = {})
{
    std::wstring strEntry = strName + L"(";
    for (std::size_t i = 0; i < vArgs.size(); ++i) {
        // The comma goes only before the second and later arguments, so there is never a trailing
        // one.
        strEntry += (i > 0 ? L"," : L"") + vArgs[i];
    }
    return strEntry + L")";
}

} // namespace

std::wstring Params(const std::vector<std::wstring>& vArgs)
{
    if (vArgs.empty()) {
        return std::wstring();
    }
    // The marker goes once, ahead of the first argument; {L"a", L"b"} gives the marker followed by
    // "a,b", with no escaping of commas inside an argument.
    std::wstring strText = L"<{kest}>";
    for (std::size_t i = 0; i < vArgs.size(); ++i) {
        strText += (i > 0 ? L"," : L"") + vArgs[i];
    }
    return strText;
}

const wchar_t* FlavourName(EFlavour flavour)
{
    // Any flavour other than Mac is named "Windows".
    return flavour == EFlavour::Mac ? L"Mac" : L"Windows";
}

void CRecordingHostOperations::SetTitle(const std::wstring& strTitle)
{
    Log(Entry(L"SetTitle", {strTitle}));
}

void CRecordingHostOperations::End()
{
    Log(Entry(L"End"));
}

void CRecordingHostOperations::EndWithCode(int code)
{
    Log(Entry(L"EndWithCode", {std::to_wstring(code)}));
}

void CRecordingHostOperations::BringToFront()
{
    Log(Entry(L"BringToFront"));
}

void CRecordingHostOperations::SendToBack()
{
    Log(Entry(L"SendToBack"));
}

void CRecordingHostOperations::Minimize(int formId)
{
    Log(Entry(L"Minimize", {std::to_wstring(formId)}));
}

void CRecordingHostOperations::SetMinimiseToTray(bool bToTray)
{
    Log(Entry(L"SetMinimiseToTray", {bToTray ? L"true" : L"false"}));
}

void CRecordingHostOperations::RestoreAll()
{
    Log(Entry(L"RestoreAll"));
}

void CRecordingHostOperations::Shake(const std::wstring& strCount)
{
    Log(Entry(L"Shake", {strCount}));
}

bool CRecordingHostOperations::EnterFullScreen()
{
    Log(Entry(L"EnterFullScreen"));
    // Enter and leave answer from the same flag, so a test cannot make one succeed while the other
    // fails.
    return m_bFullScreenAnswer;
}

bool CRecordingHostOperations::LeaveFullScreen()
{
    Log(Entry(L"LeaveFullScreen"));
    return m_bFullScreenAnswer;
}

bool CRecordingHostOperations::CreateForm(const std::wstring& strName,
                                          const std::wstring& strSwfPath,
                                          const std::wstring& strStyle, int x, int y, int width,
                                          int height)
{
    Log(Entry(L"CreateForm", {strName, strSwfPath, strStyle, std::to_wstring(x), std::to_wstring(y),
                              std::to_wstring(width), std::to_wstring(height)}));
    // Every argument is logged, the numbers in decimal, before the configured answer is returned.
    return m_bCreateAnswer;
}

std::wstring CRecordingHostOperations::FormNames()
{
    Log(Entry(L"FormNames"));
    return m_strFormNames;
}

std::wstring CRecordingHostOperations::IsMinimized()
{
    Log(Entry(L"IsMinimized"));
    return m_strMinimized;
}

void CRecordingHostOperations::Pause(int milliseconds)
{
    Log(Entry(L"Pause", {std::to_wstring(milliseconds)}));
}

std::wstring CRecordingHostOperations::GetProcessFilePath()
{
    Log(Entry(L"GetProcessFilePath"));
    return m_strProcessPath;
}

std::wstring CRecordingHostOperations::GetModuleFilePath()
{
    Log(Entry(L"GetModuleFilePath"));
    return m_strModulePath;
}

// Shares the fixture's log, so spoken text interleaves with host operations in call order; it
// always reports success.
bool CRecordingSpeech::Speak(const std::wstring& strText)
{
    m_vLog.push_back(Entry(L"Speak", {strText}));
    return true;
}

bool CRecordingPrint::Print(const SPrintJob& job)
{
    // The job is kept whole so tests can check its lines, dialog flag and owner form; printing
    // always succeeds.
    m_vJobs.push_back(job);
    return true;
}

bool CMapEnvironment::Get(const std::wstring& strName, std::wstring& strValue) const
{
    // Lookup is an exact, case-sensitive match on the map key; on a miss strValue is left
    // untouched and false is returned.
    const auto found = m_mValues.find(strName);
    if (found == m_mValues.end()) {
        return false;
    }
    strValue = found->second;
    return true;
}

bool CMapEnvironment::Set(const std::wstring& strName, const std::wstring& strValue)
{
    // Only Set is logged, as "SetEnv(name,value)"; an existing name is overwritten and the call
    // always succeeds.
    m_vLog.push_back(Entry(L"SetEnv", {strName, strValue}));
    m_mValues[strName] = strValue;
    return true;
}

std::vector<std::wstring> CQueueSource::TakeQueuedCalls(CCommandsHandlerForm& form)
{
    // Drains the queue for the form's id, creating an empty one first if that form never had a
    // queue.
    return QueueOf(form.GetId()).TakeAll();
}

CFormCallQueue& CQueueSource::QueueOf(int formId)
{
    // operator[] inserts an empty pointer on first use, which is then filled; the returned
    // reference stays valid while m_mQueues lives, because map nodes do not move.
    std::unique_ptr<CFormCallQueue>& pQueue = m_mQueues[formId];
    if (pQueue == nullptr) {
        pQueue = std::make_unique<CFormCallQueue>();
    }
    return *pQueue;
}

CCommandsPlugin* CApplicationTestHost::GetBuiltInModule(EBuiltInModule module)
{
    // m_pApplication is null until CreateModule sets it; every other module comes from the base
    // test host.
    return module == EBuiltInModule::Application ? m_pApplication
                                                 : CTestHost::GetBuiltInModule(module);
}

void ApplicationTest::SetUp()
{
    ProjectorTest::SetUp();
    // The raw pointer is taken before ownership moves into m_host, so CreateModule can still reach
    // the derived host to set m_pApplication.
    auto pHost = std::make_unique<CApplicationTestHost>(m_temp);
    m_pHost = pHost.get();
    m_host = std::move(pHost);
    CSystem::SetMessageBoxPresenter(&m_boxes);
    // Speech and environment write into the same m_vLog the host operations use.
    m_speech = std::make_unique<CRecordingSpeech>(m_vLog);
    m_environment = std::make_unique<CMapEnvironment>(m_vLog);
}

// The projector releases the modules it started, so it goes first.
void ApplicationTest::TearDown()
{
    m_projector.reset();
    // The module goes before the operations, because it holds a raw pointer to them.
    m_module.reset();
    m_operations.reset();
    // The presenter is unset before the base teardown, so no later message box reaches m_boxes.
    CSystem::SetMessageBoxPresenter(nullptr);
    ProjectorTest::TearDown();
}

void ApplicationTest::CreateModule(EFlavour flavour)
{
    // The projector must exist first because the module takes it by reference; the services are
    // handed over as raw pointers, so these fixture members must outlive the module.
    m_projector = MakeProjector(flavour);
    m_module = std::make_unique<CCommandsPluginApplication>(*m_projector, flavour);
    m_module->SetSpeechService(m_speech.get());
    m_module->SetPrintService(&m_print);
    m_module->SetEnvironment(m_environment.get());
    m_module->SetEventQueueSource(&m_queues);
    // Set last, so any later GetBuiltInModule(Application) on the host returns this module.
    m_pHost->m_pApplication = m_module.get();
}

void ApplicationTest::MakeModule(EFlavour flavour)
{
    CreateModule(flavour);
    // Ids 0 and 1 are what Run and FormWithId use to reach "main" and "second".
    m_projector->AddForm(new CRecordingForm(0, L"main"));
    m_projector->AddForm(new CRecordingForm(1, L"second"));
    // A fatal failure here returns only from MakeModule, not from the calling test.
    ASSERT_TRUE(m_projector->InitCommandModules());
    // Created after the command modules start and then handed to the module, so its calls come
    // through the recording operations.
    m_operations = std::make_unique<CRecordingHostOperations>(*m_projector, m_vLog);
    m_module->SetHostOperations(m_operations.get());
}

void ApplicationTest::StartModule(EFlavour flavour, const package::PackageSource& source)
{
    CreateModule(flavour);
    // Start obtains the module through the host's GetBuiltInModule, which is why CreateModule sets
    // m_pApplication first.
    ASSERT_TRUE(Start(*m_projector, source));
}

std::wstring ApplicationTest::Run(const std::wstring& strMethod, int formId,
                                  const std::vector<std::wstring>& vArgs)
{
    wchar_t id[16];
    // The form id goes as six zero-padded digits, so 1 becomes "000001"; the 16-character buffer
    // holds any int, sign included.
    swprintf(id, 16, L"%06d", formId);
    return m_handler->OnExecuteCommand(L"kiv.Application." + strMethod, id, Params(vArgs));
}

CRecordingForm& ApplicationTest::FormWithId(int id)
{
    // The form found by id is taken as a CRecordingForm and dereferenced, so the id must name an
    // existing form of that type.
    return *static_cast<CRecordingForm*>(m_handler->FindForm(id));
}

} // namespace kiv::application::test
