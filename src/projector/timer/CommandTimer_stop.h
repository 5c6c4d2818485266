// "stop" (timer id): stops that timer and keeps its entry; without an argument nothing happens.
#pragma once

#include "commandsplugin/Command.h"

class CCommandsPluginApplicationTimer;

class CCommandTimer_stop : public CCommand
{
public:
    explicit CCommandTimer_stop(CCommandsPluginApplicationTimer& module) : m_module(module) {}

    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    std::wstring GetMethodName() const override { return L"stop"; }

private:
    CCommandsPluginApplicationTimer& m_module;
};
