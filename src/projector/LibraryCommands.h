// The five commands of "kiv.Application.Library". Missing arguments make a command do nothing;
// extra ones are ignored.
#pragma once

#include "commandsplugin/Command.h"

class CProjector;

class CCommandLib : public CCommand
{
public:
    explicit CCommandLib(CProjector& projector) : m_projector(projector) {}

protected:
    CProjector& m_projector;
};

// (folder)
class CCommandLib_extractAllToDir : public CCommandLib
{
public:
    using CCommandLib::CCommandLib;
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return L"extractAllToDir"; }
};

// ()
class CCommandLib_extractAllToExecPath : public CCommandLib
{
public:
    using CCommandLib::CCommandLib;
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return L"extractAllToExecPath"; }
};

// (file name, path relative to the execution folder)
class CCommandLib_extractToExecPath : public CCommandLib
{
public:
    using CCommandLib::CCommandLib;
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return L"extractToExecPath"; }
};

// (file name, destination path)
class CCommandLib_extractToFile : public CCommandLib
{
public:
    using CCommandLib::CCommandLib;
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return L"extractToFile"; }
};

// (file name) → the file's text in double quotes
class CCommandLib_extractToVar : public CCommandLib
{
public:
    using CCommandLib::CCommandLib;
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return L"extractToVar"; }
};
