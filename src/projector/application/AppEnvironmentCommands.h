// The process environment (Windows).
#pragma once

#include "projector/application/AppCommand.h"

// (name) quoted value with backslashes doubled, or empty
class CCommandApp_getEnvVar : public CCommandApp
{
public:
    using CCommandApp::CCommandApp;
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return L"getEnvVar"; }
};

// (name, value)
class CCommandApp_setEnvVar : public CCommandApp
{
public:
    using CCommandApp::CCommandApp;
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return L"setEnvVar"; }
};
