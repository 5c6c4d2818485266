// Ending the application, with or without the movie's own exit handling.
#pragma once

#include "projector/application/AppCommand.h"

// (optional: mode, message) Windows: "ask" with a message asks first
class CCommandApp_exit : public CCommandApp
{
public:
    using CCommandApp::CCommandApp;
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return L"exit"; }
};

// (code)
class CCommandApp_exitWithCode : public CCommandApp
{
public:
    using CCommandApp::CCommandApp;
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return L"exitWithCode"; }
};

// (text) ends a running showModal of the calling form
class CCommandApp_exitWithModalResult : public CCommandApp
{
public:
    using CCommandApp::CCommandApp;
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return L"exitWithModalResult"; }
};

// () the movie takes over application exit
class CCommandApp_enableExitHandler : public CCommandApp
{
public:
    using CCommandApp::CCommandApp;
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return L"enableExitHandler"; }
};
