// Commands that exist under more than one name, or that only answer.
#pragma once

#include "projector/application/AppCommand.h"

// A command that answers to the name it is given.
class CCommandApp_Named : public CCommandApp
{
public:
    CCommandApp_Named(CCommandsPluginApplication& module, const wchar_t* strMethodName)
        : CCommandApp(module), m_strMethodName(strMethodName)
    {}
    std::wstring GetMethodName() const override { return m_strMethodName; }

private:
    std::wstring m_strMethodName;
};

// Names the movie may call that do nothing and answer empty.
class CCommandApp_Inert : public CCommandApp_Named
{
public:
    using CCommandApp_Named::CCommandApp_Named;
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
};

// () the document the application was opened with, quoted ("getopenedFilename",
// "getopenedFilenameUnix": the paths are the system's either way).
class CCommandApp_getopenedFilename : public CCommandApp_Named
{
public:
    using CCommandApp_Named::CCommandApp_Named;
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
};

// () the executable's file name after its last backslash, bare ("getfilename",
// "getfilenameUnicode").
class CCommandApp_getfilename : public CCommandApp_Named
{
public:
    using CCommandApp_Named::CCommandApp_Named;
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
};

// () the projector module's full path, bare ("getpath", "getpathUnicode").
class CCommandApp_getpath : public CCommandApp_Named
{
public:
    using CCommandApp_Named::CCommandApp_Named;
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
};
