// Title, full screen and shaking.
#pragma once

#include "projector/application/AppCommand.h"

// (title)
class CCommandApp_settitle : public CCommandApp
{
public:
    using CCommandApp::CCommandApp;
    // Takes the new title from the first argument; further arguments are ignored and an empty call
    // changes nothing.
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return L"settitle"; }
};

// () the current application title, quoted
class CCommandApp_gettitle : public CCommandApp
{
public:
    using CCommandApp::CCommandApp;
    // Ignores every argument; the answer reads the projector's title on both platforms.
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return L"gettitle"; }
};

// (count)
class CCommandApp_shake : public CCommandApp
{
public:
    using CCommandApp::CCommandApp;
    // The count is handed on as the first argument's text, unparsed; reading it as a number is
    // left to the form or host.
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return L"shake"; }
};

// (flag)
class CCommandApp_switchFullScreen : public CCommandApp
{
public:
    using CCommandApp::CCommandApp;
    // Answers empty whether or not the switch succeeded, so the answer never tells the movie if
    // full screen was entered.
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return L"switchFullScreen"; }
};
