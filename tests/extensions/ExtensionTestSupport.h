// Shared pieces of the extension tests: a dispatcher with one registered form, and what its
// module table holds.
#pragma once

#include "commandshandler/CommandsHandler.h"
#include "commandshandler/RecordingForm.h"
#include "extensions/ExtensionFolder.h"
#include "system/RecordingMessageBoxPresenter.h"
#include "system/System.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class CExtensionTest : public ::testing::Test
{
protected:
    CExtensionTest()
    {
        CSystem::SetMessageBoxPresenter(&m_messageBoxes);
        m_handler.Add_Form(0, &m_form);
    }
    ~CExtensionTest() override
    {
        m_handler.Release();
        CSystem::SetMessageBoxPresenter(nullptr);
    }

    std::vector<std::wstring> ModuleNames() const
    {
        std::vector<std::wstring> vNames;
        for (const auto& entry : m_handler.GetPlugins()) {
            vNames.push_back(entry.first);
        }
        return vNames;
    }

    // Which library's module answers calls to that module name.
    std::wstring WhoAnswers(const std::wstring& strModule)
    {
        return m_handler.OnExecuteCommand(strModule + L".whoami", L"0", L"");
    }

    // Declared first so they go last: a library must be unloaded before its file can be deleted.
    CScratchFolder m_root;
    CScratchFolder m_working;
    CCommandsHandler m_handler;
    CRecordingForm m_form{0};
    CRecordingMessageBoxPresenter m_messageBoxes;
};
