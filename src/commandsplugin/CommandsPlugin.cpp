/*
 * Keeps a module's commands in a map keyed by method name and forwards events to forms through the
 * associated dispatcher. Commands enter only through AddCommand, which takes ownership. Release
 * deletes them, and the destructor calls Release, so commands are freed even without an explicit
 * release. The dispatcher pointer is stored but not owned; until AssocCommandsHandler sets it,
 * RaiseEvent looks up the route with a null dispatcher.
 */
#include "commandsplugin/CommandsPlugin.h"

#include "commandshandler/CommandsHandlerForm.h"
#include "commandshandler/FormRoute.h"
#include "commandsplugin/Command.h"

CCommandsPlugin::CCommandsPlugin(const std::wstring& strAuthor, const std::wstring& strVersion,
                                 const std::wstring& strModuleName, bool /*bOfficial*/)
    : m_strAuthor(strAuthor), m_strVersion(strVersion), m_strModuleName(strModuleName)
{}

CCommandsPlugin::~CCommandsPlugin()
{
    // In a destructor the derived part is already gone, so only the base Release can run; the
    // qualification makes that explicit.
    CCommandsPlugin::Release();
}

void CCommandsPlugin::Release()
{
    for (auto& entry : m_mCommands) {
        delete entry.second;
    }
    // Clearing after the deletes means a later Release, such as the destructor's, deletes nothing
    // twice.
    m_mCommands.clear();
}

void CCommandsPlugin::OnUpdate() {}

CCommand* CCommandsPlugin::GetCommand(const std::wstring& strMethodName) const
{
    const auto found = m_mCommands.find(strMethodName);
    // Lookup is exact on the map key; a missing name gives null rather than inserting an entry.
    return found == m_mCommands.end() ? nullptr : found->second;
}

std::vector<std::wstring> CCommandsPlugin::GetMethodNames() const
{
    std::vector<std::wstring> names;
    names.reserve(m_mCommands.size());
    for (const auto& entry : m_mCommands) {
        names.push_back(entry.first);
    }
    return names;
}

bool CCommandsPlugin::AddCommand(CCommand* pCommand)
{
    if (pCommand == nullptr) {
        return false;
    }
    // emplace never replaces an existing entry; .second is false when the name is already present.
    if (!m_mCommands.emplace(pCommand->GetMethodName(), pCommand).second) {
        // Ownership came with the call; keeping the first means the second has no owner left.
        delete pCommand;
        return false;
    }
    return true;
}

bool CCommandsPlugin::RaiseEvent(int formId, const std::wstring& strFunction,
                                 const std::wstring& strArgumentText,
                                 const std::wstring& strSeparator)
{
    // Extensions compile this too: the route keeps the dispatcher's tables out of their reach.
    CCommandsHandlerForm* pForm = FindFormThroughRoute(m_pCommandsHandler, formId);
    // The short-circuit keeps a form that is not found from being dereferenced.
    return pForm != nullptr && pForm->RaiseEvent(strFunction, strArgumentText, strSeparator);
}

void CCommandsPlugin::AssocCommandsHandler(CCommandsHandler* pCommandsHandler)
{
    // Stored without ownership; passing null detaches the module from its dispatcher.
    m_pCommandsHandler = pCommandsHandler;
}
