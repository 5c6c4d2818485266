// Kept for movies that call it; exec leaves nothing running to close.
#pragma once

#include "commandsplugin/Command.h"

class CMacShell_close : public CCommand
{
public:
    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return L"close"; }
};
