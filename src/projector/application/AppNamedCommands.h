// Commands that exist under more than one name, or that only answer.
#pragma once

#include "projector/application/AppCommand.h"

// Names the movie may call that do nothing and answer empty.
class CCommandApp_Inert : public CCommandApp
{
public:
    CCommandApp_Inert(CCommandsPluginApplication& module, const wchar_t* strMethodName)
        : CCommandApp(module), m_strMethodName(strMethodName)
    {}
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return m_strMethodName; }

private:
    std::wstring m_strMethodName;
};

// () the document the application was opened with, quoted ("getopenedFilename",
// "getopenedFilenameUnix": the paths are the system's either way).
class CCommandApp_getopenedFilename : public CCommandApp
{
public:
    CCommandApp_getopenedFilename(CCommandsPluginApplication& module, const wchar_t* strMethodName)
        : CCommandApp(module), m_strMethodName(strMethodName)
    {}
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return m_strMethodName; }

private:
    std::wstring m_strMethodName;
};

// () the executable's file name after its last backslash, bare ("getfilename",
// "getfilenameUnicode").
class CCommandApp_getfilename : public CCommandApp
{
public:
    CCommandApp_getfilename(CCommandsPluginApplication& module, const wchar_t* strMethodName)
        : CCommandApp(module), m_strMethodName(strMethodName)
    {}
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return m_strMethodName; }

private:
    std::wstring m_strMethodName;
};

// () the projector module's full path, bare ("getpath", "getpathUnicode").
class CCommandApp_getpath : public CCommandApp
{
public:
    CCommandApp_getpath(CCommandsPluginApplication& module, const wchar_t* strMethodName)
        : CCommandApp(module), m_strMethodName(strMethodName)
    {}
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return m_strMethodName; }

private:
    std::wstring m_strMethodName;
};
