// The benchmarks' call: "kiv.Application.settitle" with three arguments, answered at once by a
// module that does nothing else, so that a benchmark measures the way to a command and back.
#pragma once

#include "commandsplugin/Command.h"
#include "commandsplugin/CommandsPlugin.h"

#include <string>
#include <vector>

namespace kiv::bench {

class CAnswerCommand : public CCommand
{
public:
    const wchar_t* OnExecute(CCommandsHandlerForm*, const std::vector<std::wstring>&) override
    {
        m_strReturn = L"\"ok\"";
        return m_strReturn.c_str();
    }
    std::wstring GetMethodName() const override { return L"settitle"; }
};

class CSettitleModule : public CCommandsPlugin
{
public:
    CSettitleModule() : CCommandsPlugin(L"bench", L"1.0.0", L"kiv.Application", true) {}
    bool Initialise() override { return AddCommand(new CAnswerCommand); }
};

// The call as the dispatcher receives it from a Flash 9 movie.
inline const std::wstring kThreeArgumentRequest =
    L"<invoke name=\"kiv.Application.settitle\" returntype=\"xml\"><arguments>"
    L"<string>000000</string><string>&lt;{kest}&gt;&quot;alpha&quot;,&quot;beta&quot;,"
    L"&quot;gamma&quot;</string></arguments></invoke>";

} // namespace kiv::bench
