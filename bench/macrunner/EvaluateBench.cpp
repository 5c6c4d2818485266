// A movie's call as the Mac host receives it, a script the player evaluates, through the host's
// conversion to the dispatcher and back to a script answer, against the dispatcher alone given
// the invoke XML. The host's added share is the difference of the two.
#include "commandshandler/CommandsHandler.h"
#include "commandshandler/RecordingForm.h"
#include "common/SettitleModule.h"
#include "wrappermac/PluginHost.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// kThreeArgumentRequest as the player hands it over: a script to evaluate.
const std::string kScript =
    "try { __flash__toXML(kiv.Application.settitle(\"000000\",\"<{kest}>\\\"alpha\\\","
    "\\\"beta\\\",\\\"gamma\\\"\")) ; } catch (e) { \"<undefined/>\"; }";

struct SSetup
{
    SSetup()
    {
        module.Initialise();
        CCommandsHandler::GetSingleton().AddPluginLookup(L"kiv.Application", &module);
        CCommandsHandler::GetSingleton().Add_Form(0, &form);
    }
    kiv::bench::CSettitleModule module;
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
        std::wstring answer =
            CCommandsHandler::GetSingleton().OnExecuteCommandEI(kiv::bench::kThreeArgumentRequest);
        benchmark::DoNotOptimize(answer);
    }
}

} // namespace

BENCHMARK(BM_EvaluateThroughTheHost);
BENCHMARK(BM_DispatcherAlone);

BENCHMARK_MAIN();
