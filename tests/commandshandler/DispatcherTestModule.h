// A small module for dispatcher tests: commands that answer a fixed text or run a function, and
// count their runs, updates and deletions.
#pragma once

#include "commandsplugin/Command.h"
#include "commandsplugin/CommandsPlugin.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

struct SCommandLog
{
    int runs = 0;
    int deletions = 0;
    CCommandsHandlerForm* pLastForm = nullptr;
    std::vector<std::wstring> vLastParams;
};

class CScriptedCommand : public CCommand
{
public:
    using Action =
        std::function<std::wstring(CCommandsHandlerForm*, const std::vector<std::wstring>&)>;

    CScriptedCommand(std::wstring strName, Action action, SCommandLog* pLog = nullptr);
    ~CScriptedCommand() override;

    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return m_strName; }

private:
    std::wstring m_strName;
    Action m_action;
    SCommandLog* m_pLog;
};

// A command answering the same text every time.
CScriptedCommand* MakeAnsweringCommand(const std::wstring& strName, const std::wstring& strAnswer,
                                       SCommandLog* pLog = nullptr);

class CTestModule : public CCommandsPlugin
{
public:
    explicit CTestModule(const std::wstring& strModuleName,
                         std::vector<std::wstring>* pUpdateLog = nullptr);

    bool Initialise() override { return true; }
    void OnUpdate() override;
    int GetUpdateCount() const { return m_updates; }

private:
    std::vector<std::wstring>* m_pUpdateLog;
    // The update thread counts while the test reads.
    std::atomic<int> m_updates{0};
};
