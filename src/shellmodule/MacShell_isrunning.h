// Always false: exec returns only after its command has ended.
#pragma once

#include "commandsplugin/Command.h"

class CMacShell_isrunning : public CCommand
{
public:
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return L"getisRunning"; }
};
