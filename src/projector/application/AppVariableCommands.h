// The package's global and secure variables and the command line. Variable values are
// secrets: they go to the movie and nowhere else.
#pragma once

#include "projector/application/AppCommand.h"

// (name)
class CCommandApp_getGlobalVar : public CCommandApp
{
public:
    using CCommandApp::CCommandApp;
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return L"getGlobalVar"; }
};

// (name)
class CCommandApp_getSecureVar : public CCommandApp
{
public:
    using CCommandApp::CCommandApp;
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return L"getSecureVar"; }
};

// (index)
class CCommandApp_GetCMDParams : public CCommandApp
{
public:
    using CCommandApp::CCommandApp;
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return L"getCMDParams"; }
};
