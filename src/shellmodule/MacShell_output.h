// The last command's output as a quoted text; the dispatcher protects quotes inside it.
#pragma once

#include "commandsplugin/Command.h"

class CMacShell_output : public CCommand
{
public:
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return L"getoutput"; }
};
