// The window state and order of the application.
#pragma once

#include "projector/application/AppCommand.h"

// ()
class CCommandApp_maximize : public CCommandApp
{
public:
    using CCommandApp::CCommandApp;
    // Windows maximises the calling form itself; on the Mac the call counts only from the form
    // with id 0.
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return L"maximize"; }
};

// ()
class CCommandApp_minimize : public CCommandApp
{
public:
    using CCommandApp::CCommandApp;
    // The calling form's id is read on both platforms: Windows sends it to the host, the Mac
    // checks it for 0.
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return L"minimize"; }
};

// ()
class CCommandApp_restore : public CCommandApp
{
public:
    using CCommandApp::CCommandApp;
    // Windows restores through one host call that names no form; the Mac acts only from form 0.
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return L"restore"; }
};

// (flag)
class CCommandApp_minimizeToTray : public CCommandApp
{
public:
    using CCommandApp::CCommandApp;
    // The first argument sets the host's minimise-to-tray switch; with no argument it stays as it
    // was.
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return L"minimizeToTray"; }
};

// ()
class CCommandApp_bringToFront : public CCommandApp
{
public:
    using CCommandApp::CCommandApp;
    // Takes no arguments and has no platform branch; the host does the work.
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return L"bringToFront"; }
};

// ()
class CCommandApp_sendToBack : public CCommandApp
{
public:
    using CCommandApp::CCommandApp;
    // The counterpart of bringToFront, also sent straight to the host with no arguments read.
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return L"sendToBack"; }
};

// () "true"/"false", empty without a main form
class CCommandApp_getisMinimized : public CCommandApp
{
public:
    using CCommandApp::CCommandApp;
    // The text comes from the host; an empty text is passed back untouched rather than turned into
    // false.
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return L"getisMinimized"; }
};
