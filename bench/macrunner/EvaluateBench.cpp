// A movie's call as the Mac host receives it, a script the player evaluates, through the host's
// conversion to the dispatcher and back to a script answer, against the dispatcher alone given
// the invoke XML. The host's added share is the difference of the two.
#include "commandshandler/CommandsHandler.h"
#include "commandshandler/RecordingForm.h"
#include "commandsplugin/Command.h"
#include "commandsplugin/CommandsPlugin.h"
#include "wrappermac/PluginHost.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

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

class CBenchModule : public CCommandsPlugin
{
public:
    CBenchModule() : CCommandsPlugin(L"bench", L"1.0.0", L"kiv.Application", true) {}
    bool Initialise() override { return AddCommand(new CAnswerCommand); }
};

// The same three-argument call in both forms.
const std::string kScript =
    "try { __flash__toXML(kiv.Application.settitle(\"000000\",\"<{kest}>\\\"alpha\\\","
    "\\\"beta\\\",\\\"gamma\\\"\")) ; } catch (e) { \"<undefined/>\"; }";
const std::wstring kRequest =
    L"<invoke name=\"kiv.Application.settitle\" returntype=\"xml\"><arguments>"
    L"<string>000000</string><string>&lt;{kest}&gt;&quot;alpha&quot;,&quot;beta&quot;,"
    L"&quot;gamma&quot;</string></arguments></invoke>";

struct SSetup
{
    SSetup()
    {
        module.Initialise();
        CCommandsHandler::GetSingleton().AddPluginLookup(L"kiv.Application", &module);
        CCommandsHandler::GetSingleton().Add_Form(0, &form);
    }
    CBenchModule module;
    CRecordingForm form{0, L"main"};
};

SSetup& Setup()
{
    static SSetup setup;
    return setup;
}

void BM_EvaluateThroughTheHost(benchmark::State& state)
{
    Setup();
    if (OnEI(kScript).find("ok") == std::string::npos) {
        state.SkipWithError("the script did not reach the command");
        return;
    }
    for (auto _ : state) {
        std::string answer = OnEI(kScript);
        benchmark::DoNotOptimize(answer);
    }
}

void BM_DispatcherAlone(benchmark::State& state)
{
    Setup();
    for (auto _ : state) {
        std::wstring answer = CCommandsHandler::GetSingleton().OnExecuteCommandEI(kRequest);
        benchmark::DoNotOptimize(answer);
    }
}

} // namespace

BENCHMARK(BM_EvaluateThroughTheHost);
BENCHMARK(BM_DispatcherAlone);

BENCHMARK_MAIN();
