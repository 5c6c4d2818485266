// The system's proxy settings and the proxy credentials of the HTTP streams (Mac).
#pragma once

#include "projector/application/AppCommand.h"

// () quoted host or quoted "NA"
class CCommandApp_getHttpProxyServer : public CCommandApp
{
public:
    using CCommandApp::CCommandApp;
    // Ignores its arguments and answers the HTTP proxy host in double quotes, converted from
    // UTF-8.
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return L"getHttpProxyServer"; }
};

// () quoted port or quoted "NA"
class CCommandApp_getHttpProxyPort : public CCommandApp
{
public:
    using CCommandApp::CCommandApp;
    // Answers the HTTP port as decimal text in quotes, or quoted NA when no HTTP host is set,
    // whatever the port.
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return L"getHttpProxyPort"; }
};

// ()
class CCommandApp_getHttpsProxyServer : public CCommandApp
{
public:
    using CCommandApp::CCommandApp;
    // Like getHttpProxyServer but reads the HTTPS setting; an empty host answers quoted NA.
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return L"getHttpsProxyServer"; }
};

// ()
class CCommandApp_getHttpsProxyPort : public CCommandApp
{
public:
    using CCommandApp::CCommandApp;
    // Like getHttpProxyPort but for HTTPS; the port is shown only when an HTTPS host is present.
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return L"getHttpsProxyPort"; }
};

// (user)
class CCommandApp_setProxyUsername : public CCommandApp
{
public:
    using CCommandApp::CCommandApp;
    // Takes the user name from the first argument and stores it as UTF-8; without one the stored
    // name stays.
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return L"setProxyUsername"; }
};

// (password)
class CCommandApp_setProxyPassword : public CCommandApp
{
public:
    using CCommandApp::CCommandApp;
    // Same as the user name: first argument, converted to UTF-8, ignored when missing; the answer
    // is always empty.
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return L"setProxyPassword"; }
};
