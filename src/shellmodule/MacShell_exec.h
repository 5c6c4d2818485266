// Runs the command line of the first argument; without one, leaves the last result alone.
#pragma once

#include "commandsplugin/Command.h"

class CMacShell_exec : public CCommand
{
public:
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return L"exec"; }
};
