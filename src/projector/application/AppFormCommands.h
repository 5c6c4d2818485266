// Forms made at run time and the names of the live ones.
#pragma once

#include "projector/application/AppCommand.h"

// (name, style, movie file, x, y, width, height)
class CCommandApp_createForm : public CCommandApp
{
public:
    using CCommandApp::CCommandApp;
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return L"createForm"; }
};

// () array of strings
class CCommandApp_getFormNames : public CCommandApp
{
public:
    using CCommandApp::CCommandApp;
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return L"getFormNames"; }
};
