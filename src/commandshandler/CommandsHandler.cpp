#include "commandshandler/CommandsHandler.h"

#include "commandshandler/BridgeCall.h"
#include "commandshandler/CommandTrace.h"
#include "commandshandler/CommandsHandlerForm.h"
#include "commandshandler/CommandsPluginLibrary.h"
#include "commandshandler/ModuleDescriptionSource.h"
#include "commandshandler/ParameterCollector.h"
#include "commandshandler/ProbeAnswer.h"
#include "commandshandler/ReservedCalls.h"
#include "commandshandler/ResultEncoder.h"
#include "commandshandler/TraceSink.h"
#include "commandsplugin/Command.h"
#include "commandsplugin/CommandsPlugin.h"
#include "system/MessageBox.h"
#include "system/SysStringHelper.h"
#include "system/System.h"

#include <cassert>
#include <cstddef>
#include <deque>
#include <type_traits>

namespace {

constexpr unsigned kRuntimeErrorFlags = KIV_MSGBOX_TYPE_OK | KIV_MSGBOX_ICON_WARNING;
constexpr wchar_t kRuntimeErrorCaption[] = L"RUNTIME ERROR";

void ShowRuntimeError(const std::wstring& strMessage)
{
    CSystem::GetSingleton().ShowMessageBox(strMessage, kRuntimeErrorCaption, kRuntimeErrorFlags);
}

// What extension modules call; no exception may unwind into their frames.
CCommandsHandlerForm* FindFormForRoute(const CCommandsHandler* pHandler, int id) noexcept
{
    try {
        return pHandler != nullptr ? pHandler->FindForm(id) : nullptr;
    } catch (...) {
        return nullptr;
    }
}

// The compile-time half of the route's fixed place: no virtual table pointer ahead of it, and the
// function pointer at its start. The constructor checks the base's offset.
static_assert(std::is_standard_layout_v<SFormRoute> && offsetof(SFormRoute, pfnFindForm) == 0);
static_assert(std::is_trivially_copyable_v<SFormRoute>);
static_assert(!std::is_polymorphic_v<CCommandsHandler>);

} // namespace

CCommandsHandler& CCommandsHandler::GetSingleton()
{
    static CCommandsHandler handler;
    return handler;
}

CCommandsHandler::CCommandsHandler() : SFormRoute{&FindFormForRoute}
{
    assert(static_cast<const void*>(static_cast<const SFormRoute*>(this)) ==
           static_cast<const void*>(this));
}

CCommandsHandler::~CCommandsHandler()
{
    Release();
}

void CCommandsHandler::Release()
{
    ReleaseThread();
    std::vector<std::unique_ptr<CCommandsPluginLibrary>> vLoaders;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        vLoaders.swap(m_vPluginLoaders);
        m_mCommandPlugins.clear();
        m_mForms.clear();
    }
    for (auto& pLoader : vLoaders) {
        const int count = pLoader->GetNumPlugins();
        for (int i = 0; i < count; ++i) {
            if (CCommandsPlugin* pPlugin = pLoader->GetPluginInstance(i)) {
                pPlugin->Release();
            }
        }
        pLoader->Close();
        pLoader.reset();
    }
}

void CCommandsHandler::Add_Form(int id, CCommandsHandlerForm* pForm)
{
    if (id < 0 || pForm == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mForms.emplace(id, pForm);
}

bool CCommandsHandler::Delete_Form(int id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mForms.erase(id) > 0;
}

CCommandsHandlerForm* CCommandsHandler::FindForm(int id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_mForms.find(id);
    return found == m_mForms.end() ? nullptr : found->second;
}

CCommandsHandlerForm* CCommandsHandler::FindForm(const std::wstring& strName) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& entry : m_mForms) {
        if (entry.second->GetName() == strName) {
            return entry.second;
        }
    }
    return nullptr;
}

std::vector<std::pair<int, CCommandsHandlerForm*>> CCommandsHandler::GetForms() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return {m_mForms.begin(), m_mForms.end()};
}

void CCommandsHandler::AddPluginLookup(const std::wstring& strModuleName, CCommandsPlugin* pPlugin)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mCommandPlugins.emplace(strModuleName, pPlugin);
}

std::vector<std::pair<std::wstring, CCommandsPlugin*>> CCommandsHandler::GetPlugins() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return {m_mCommandPlugins.begin(), m_mCommandPlugins.end()};
}

void CCommandsHandler::AddPluginLibrary(std::unique_ptr<CCommandsPluginLibrary> pLibrary)
{
    if (pLibrary == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vPluginLoaders.push_back(std::move(pLibrary));
}

void CCommandsHandler::SendModuleUpdate()
{
    for (const auto& entry : GetPlugins()) {
        if (entry.second != nullptr) {
            entry.second->OnUpdate();
        }
    }
}

std::wstring CCommandsHandler::InitialiseStr()
{
    CModuleDescriptionSource* pSource = m_pDescriptionSource;
    return (pSource ? *pSource : GetEmptyModuleDescriptionSource()).InitialiseStr();
}

std::wstring CCommandsHandler::InitForms(int formId)
{
    CModuleDescriptionSource* pSource = m_pDescriptionSource;
    return (pSource ? *pSource : GetEmptyModuleDescriptionSource()).InitForms(formId);
}

void CCommandsHandler::SetModuleDescriptionSource(CModuleDescriptionSource* pSource)
{
    m_pDescriptionSource = pSource;
}

void CCommandsHandler::SetTraceSink(CTraceSink* pSink)
{
    m_pTraceSink = pSink;
}

void CCommandsHandler::Trace(const std::wstring& strLine) const
{
    if (CTraceSink* pSink = m_pTraceSink) {
        pSink->Write(strLine);
    }
}

std::wstring CCommandsHandler::OnExecuteCommand(const std::wstring& strFunction,
                                                const std::wstring& strFormId,
                                                const std::wstring& strParams)
{
    return Execute(strFunction, strFormId, strParams);
}

std::wstring CCommandsHandler::Execute(std::wstring_view function, std::wstring_view formId,
                                       std::wstring_view params)
{
    // The trace lines cost more than some calls; they are made only for a sink.
    if (m_pTraceSink != nullptr) {
        Trace(kiv::dispatch::TraceCallLine(function, params));
    }
    CCommandsHandlerForm* pForm = FindForm(CSysStringHelper::GetSingleton().ToInt(formId));

    // Whether backslashes double is asked after the call: the Flash 9 notice changes it.
    std::wstring strResult;
    if (const kiv::bridge::SReservedCall* pReserved = kiv::bridge::FindReservedCall(function)) {
        std::wstring strAnswer = RunReservedCall(*pReserved, pForm, formId);
        const bool doubleBackslashes = pForm && !pForm->IsFlash9();
        // Every form asks for the same module description.
        strResult =
            pReserved->call == kiv::bridge::EReservedCall::Initialise
                ? kiv::bridge::EncodeRepeatingResult(std::move(strAnswer), doubleBackslashes)
                : kiv::bridge::EncodeResult(std::move(strAnswer), doubleBackslashes);
    } else {
        const std::wstring_view answer = RunModuleCommand(function, pForm, params);
        strResult = kiv::bridge::EncodeResultText(answer, pForm && !pForm->IsFlash9());
    }
    if (m_pTraceSink != nullptr) {
        Trace(kiv::dispatch::TraceResultLine(std::wstring(function), strResult));
    }
    return strResult;
}

std::wstring CCommandsHandler::RunReservedCall(const kiv::bridge::SReservedCall& reserved,
                                               CCommandsHandlerForm* pForm,
                                               std::wstring_view formId)
{
    using kiv::bridge::EReservedCall;
    switch (reserved.call) {
    case EReservedCall::Probe:
        return kiv::bridge::AnswerProbe();
    case EReservedCall::Initialise:
        return InitialiseStr();
    case EReservedCall::InitForms:
        return InitForms(CSysStringHelper::GetSingleton().ToInt(formId));
    case EReservedCall::Flash9Ready:
        if (pForm != nullptr) {
            pForm->SetFlash9(true);
        }
        break;
    case EReservedCall::InitPpsv:
        break;
    }
    return reserved.fixedAnswer != nullptr ? reserved.fixedAnswer : L"";
}

namespace {

constexpr std::size_t kKeptArgumentCapacity = std::size_t{16} * 1024;

// Counts a command's run as one level deeper, also when it ends by throwing.
struct SNestedCall
{
    explicit SNestedCall(std::size_t& depth) : m_depth(depth) { ++m_depth; }
    ~SNestedCall() { --m_depth; }
    SNestedCall(const SNestedCall&) = delete;
    SNestedCall& operator=(const SNestedCall&) = delete;

    std::size_t& m_depth;
};

} // namespace

std::wstring_view CCommandsHandler::RunModuleCommand(std::wstring_view function,
                                                     CCommandsHandlerForm* pForm,
                                                     std::wstring_view params)
{
    const std::size_t lastDot = function.rfind(L'.');
    if (lastDot == std::wstring_view::npos) {
        return {};
    }
    const std::wstring_view module = function.substr(0, lastDot);
    // Modules look commands up by string; one buffer per thread spares a call the allocation.
    thread_local std::wstring strMethod;
    strMethod.assign(function.substr(lastDot + 1));

    CCommandsPlugin* pPlugin = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_mCommandPlugins.find(module);
        if (found == m_mCommandPlugins.end()) {
            pPlugin = nullptr;
        } else if (found->second == nullptr) {
            return {};
        } else {
            pPlugin = found->second;
        }
    }
    if (pPlugin == nullptr) {
        ShowRuntimeError(L"Error: couldn't locate runtime module: " + std::wstring(module));
        return {};
    }
    CCommand* pCommand = pPlugin->GetCommand(strMethod);
    if (pCommand == nullptr) {
        ShowRuntimeError(L"Error: couldn't locate method '" + strMethod + L"' in runtime module: " +
                         std::wstring(module));
        return {};
    }
    if (pForm == nullptr) {
        return {};
    }
    // Each thread keeps its argument lists, so a call whose arguments fit the last one's
    // allocates none. A command may run another call on the same thread (a dialog's message
    // loop, say): each depth has a list of its own, and the deque leaves outer ones in place.
    thread_local std::deque<std::vector<std::wstring>> argumentLists;
    thread_local std::size_t depth = 0;
    if (argumentLists.size() == depth) {
        argumentLists.emplace_back();
    }
    std::vector<std::wstring>& vParams = argumentLists[depth];
    kiv::bridge::CollectDecodedParametersInto(params, vParams);
    // The command keeps its answer until it runs again, which is after it has been encoded.
    const wchar_t* pResult = nullptr;
    {
        SNestedCall nested(depth);
        pResult = pCommand->OnExecute(pForm, vParams);
    }
    // A large argument once should not stay with the thread for good.
    for (std::wstring& param : vParams) {
        if (param.capacity() > kKeptArgumentCapacity) {
            std::wstring().swap(param);
        }
    }
    return pResult != nullptr ? std::wstring_view(pResult) : std::wstring_view();
}

std::wstring CCommandsHandler::OnExecuteCommandEI(const std::wstring& strRequest)
{
    const kiv::bridge::BridgeCallView call = kiv::bridge::CutBridgeCallView(strRequest);
    return Execute(call.functionName, call.formId, call.parameterText);
}

void CCommandsHandler::CollectParams(const std::wstring& strParams,
                                     std::vector<std::wstring>& vParams) const
{
    std::vector<std::wstring> vDecoded = kiv::bridge::CollectDecodedParameters(strParams);
    vParams.insert(vParams.end(), std::make_move_iterator(vDecoded.begin()),
                   std::make_move_iterator(vDecoded.end()));
}
