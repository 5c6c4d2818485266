// Printing a text (Windows).
#pragma once

#include "projector/application/AppCommand.h"

// (text, dialog flag) lines split at carriage returns, one page
class CCommandApp_printVar : public CCommandApp
{
public:
    using CCommandApp::CCommandApp;
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return L"printVar"; }
};
