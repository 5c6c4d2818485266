// Events waiting for the movie to collect them (Mac).
#pragma once

#include "projector/application/AppCommand.h"

// () the queued function-call strings joined, or empty
class CCommandApp_collectEvents : public CCommandApp
{
public:
    using CCommandApp::CCommandApp;
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return L"collectEvents"; }
};
