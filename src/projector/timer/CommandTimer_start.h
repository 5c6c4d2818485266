// "start" (timer id, interval in ms, repeat flag): with fewer than three arguments nothing starts;
// only the exact flag "false" makes a one-shot timer.
#pragma once

#include "commandsplugin/Command.h"

class CCommandsPluginApplicationTimer;

class CCommandTimer_start : public CCommand
{
public:
    explicit CCommandTimer_start(CCommandsPluginApplicationTimer& module) : m_module(module) {}

    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return L"start"; }

private:
    CCommandsPluginApplicationTimer& m_module;
};
