// The last command's exit status as a plain number.
#pragma once

#include "commandsplugin/Command.h"

class CMacShell_exitCode : public CCommand
{
public:
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return L"getexitCode"; }
};
