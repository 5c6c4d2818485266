#include "commandshandler/DispatcherTestModule.h"

#include <utility>

CScriptedCommand::CScriptedCommand(std::wstring strName, Action action, SCommandLog* pLog)
    : m_strName(std::move(strName)), m_action(std::move(action)), m_pLog(pLog)
{}

CScriptedCommand::~CScriptedCommand()
{
    if (m_pLog != nullptr) {
        ++m_pLog->deletions;
    }
}

const wchar_t* CScriptedCommand::OnExecute(CCommandsHandlerForm* pForm,
                                           const std::vector<std::wstring>& vParams)
{
    if (m_pLog != nullptr) {
        ++m_pLog->runs;
        m_pLog->pLastForm = pForm;
        m_pLog->vLastParams = vParams;
    }
    m_strReturn = m_action(pForm, vParams);
    return m_strReturn.c_str();
}

CScriptedCommand* MakeAnsweringCommand(const std::wstring& strName, const std::wstring& strAnswer,
                                       SCommandLog* pLog)
{
    return new CScriptedCommand(
        strName,
        [strAnswer](CCommandsHandlerForm*, const std::vector<std::wstring>&) { return strAnswer; },
        pLog);
}

CTestModule::CTestModule(const std::wstring& strModuleName, std::vector<std::wstring>* pUpdateLog)
    : CCommandsPlugin(L"tests", L"1.0.0", strModuleName, true), m_pUpdateLog(pUpdateLog)
{}

void CTestModule::OnUpdate()
{
    ++m_updates;
    if (m_pUpdateLog != nullptr) {
        m_pUpdateLog->push_back(GetModuleName());
    }
}
