// Speaking a text and waiting.
#pragma once

#include "projector/application/AppCommand.h"

// (text)
class CCommandApp_say : public CCommandApp
{
public:
    using CCommandApp::CCommandApp;
    // Speaks only the first argument; a call without one says nothing and still answers empty.
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return L"say"; }
};

// (milliseconds) blocks the calling thread
class CCommandApp_delay : public CCommandApp
{
public:
    using CCommandApp::CCommandApp;
    // The first argument goes through ToInt and then to the host's pause; a call without one does
    // not wait.
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return L"delay"; }
};
