// Base of every command module, built in or loaded from an extension. Extensions call the
// virtual operations by position, so their order is fixed.
#pragma once

#include <map>
#include <string>
#include <vector>

class CCommand;
class CCommandsHandler;

class CCommandsPlugin
{
public:
    // bOfficial is accepted for the constructor's shape only: every module counts as official.
    CCommandsPlugin(const std::wstring& strAuthor, const std::wstring& strVersion,
                    const std::wstring& strModuleName, bool bOfficial);
    virtual ~CCommandsPlugin();

    CCommandsPlugin(const CCommandsPlugin&) = delete;
    CCommandsPlugin& operator=(const CCommandsPlugin&) = delete;

    // Creates the commands and adds them; false refuses the module.
    virtual bool Initialise() = 0;
    // Deletes every command. Overrides call the base.
    virtual void Release();
    // Periodic work; runs on the update thread on Windows.
    virtual void OnUpdate();

    // Exact, case-sensitive; null when absent.
    CCommand* GetCommand(const std::wstring& strMethodName) const;
    // The registered method names in name order.
    std::vector<std::wstring> GetMethodNames() const;
    // Takes ownership. A command whose name is already taken is deleted at once and false returned,
    // so the first of a name stays; null is refused.
    bool AddCommand(CCommand* pCommand);

    const std::wstring& GetAuthor() const { return m_strAuthor; }
    const std::wstring& GetVersion() const { return m_strVersion; }
    const std::wstring& GetModuleName() const { return m_strModuleName; }
    void SetAuthor(const std::wstring& strAuthor) { m_strAuthor = strAuthor; }
    void SetVersion(const std::wstring& strVersion) { m_strVersion = strVersion; }
    void SetModuleName(const std::wstring& strModuleName) { m_strModuleName = strModuleName; }

    // Raises an event on the form with that id through the associated dispatcher; false without
    // a dispatcher or without such a form.
    bool RaiseEvent(int formId, const std::wstring& strFunction,
                    const std::wstring& strArgumentText, const std::wstring& strSeparator);
    void AssocCommandsHandler(CCommandsHandler* pCommandsHandler);
    CCommandsHandler* GetCommandsHandler() const { return m_pCommandsHandler; }

protected:
    std::wstring m_strAuthor;
    std::wstring m_strVersion;
    std::wstring m_strModuleName;
    std::map<std::wstring, CCommand*> m_mCommands;
    CCommandsHandler* m_pCommandsHandler = nullptr;
    bool m_bOfficial = true;
};
