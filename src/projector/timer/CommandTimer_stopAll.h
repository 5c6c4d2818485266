// "stopAll": stops every timer of every form.
#pragma once

#include "commandsplugin/Command.h"

class CCommandsPluginApplicationTimer;

class CCommandTimer_stopAll : public CCommand
{
public:
    // The module is held by reference and must outlive the command; the module's Initialise
    // constructs it with itself.
    explicit CCommandTimer_stopAll(CCommandsPluginApplicationTimer& module) : m_module(module) {}

    const wchar_t* OnExecute(CCommandsHandlerForm* pForm,
                             const std::vector<std::wstring>& vParams) override;
    // The name this command answers to within kiv.Application.Timer.
    std::wstring GetMethodName() const override { return L"stopAll"; }

private:
    CCommandsPluginApplicationTimer& m_module;
};
