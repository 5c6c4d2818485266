// Cost of one call through the dispatcher, measured against copying the request text once.
#include "commandshandler/CommandsHandler.h"
#include "commandshandler/CommandsHandlerForm.h"
#include "commandshandler/ModuleDescriptionSource.h"
#include "commandshandler/RecordingForm.h"
#include "common/SettitleModule.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Holds a 2 KB-class module description built once in the constructor, so the initialise
// benchmarks answer with a large text without building it on each call.
class CLongDescription : public CModuleDescriptionSource
{
public:
    CLongDescription()
    {
        // Whole segments are appended until the text reaches 2048 characters, so its final length
        // is the first multiple of the segment's length that is at least 2048.
        while (m_strText.size() < 2048) {
            m_strText += L"System.Paths<{!!z!!}>fonts<{z}>string<{z}>ppsv<{z}>C:\\Windows\\Fonts\\"
                         L"<{!z!}><{!z!!}>";
        }
    }
    std::wstring InitialiseStr() override
    {
        // Changing, the description is encoded anew on every call, as on a thread's first.
        if (m_bChanging) {
            // The segment ends in '>', so the first changing call turns the last character into
            // '!', the next back into '>', and so on; no two consecutive calls return the same
            // text.
            m_strText.back() = m_strText.back() == L'>' ? L'!' : L'>';
        }
        // Returns a copy, so the caller's string is its own.
        return m_strText;
    }
    std::wstring InitForms(int) override { return {}; }

    // Public so that RunRequest can switch it on before the timed loop starts.
    bool m_bChanging = false;

private:
    std::wstring m_strText;
};

const std::wstring kInitialiseRequest =
    L"<invoke name=\"kiv.initialise\" returntype=\"xml\"><arguments><string>000000</string>"
    L"</arguments></invoke>";

struct SBenchSetup
{
    // The module is initialised before it is registered under "kiv.Application", so its command
    // exists when the first call reaches the handler; the form is added as form 0.
    SBenchSetup()
    {
        module.Initialise();
        handler.AddPluginLookup(L"kiv.Application", &module);
        handler.Add_Form(0, &form);
        handler.SetModuleDescriptionSource(&description);
    }
    CCommandsHandler handler;
    kiv::bench::CSettitleModule module;
    // The call path asks nothing of the form, so recording costs nothing here.
    CRecordingForm form{0, L"main"};
    CLongDescription description;
};

// The handler, module, form and description are built outside the timed loop, so each iteration
// times only one full call through OnExecuteCommandEI.
void RunRequest(benchmark::State& state, const std::wstring& request, bool changing = false)
{
    SBenchSetup setup;
    setup.description.m_bChanging = changing;
    for (auto _ : state) {
        std::wstring result = setup.handler.OnExecuteCommandEI(request);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
}

// The yardstick: one copy of the same request, against which RunRequest's time is read.
void CopyRequest(benchmark::State& state, const std::wstring& request)
{
    for (auto _ : state) {
        std::wstring copy = request;
        benchmark::DoNotOptimize(copy);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_CommandWithThreeArguments(benchmark::State& state)
{
    RunRequest(state, kiv::bench::kThreeArgumentRequest);
}
void BM_CopyCommandRequest(benchmark::State& state)
{
    CopyRequest(state, kiv::bench::kThreeArgumentRequest);
}
void BM_Initialise2KB(benchmark::State& state)
{
    RunRequest(state, kInitialiseRequest);
}
void BM_Initialise2KBChangingEachTime(benchmark::State& state)
{
    RunRequest(state, kInitialiseRequest, true);
}
void BM_CopyInitialiseRequest(benchmark::State& state)
{
    CopyRequest(state, kInitialiseRequest);
}
void BM_CopyDescription(benchmark::State& state)
{
    // m_bChanging stays false, so this copies the fixed description text; the returned temporary
    // lives until CopyRequest returns.
    CLongDescription description;
    CopyRequest(state, description.InitialiseStr());
}

// Each call path is registered next to its copy yardstick, so the two can be compared directly.
BENCHMARK(BM_CommandWithThreeArguments);
BENCHMARK(BM_CopyCommandRequest);
BENCHMARK(BM_Initialise2KB);
BENCHMARK(BM_Initialise2KBChangingEachTime);
BENCHMARK(BM_CopyInitialiseRequest);
BENCHMARK(BM_CopyDescription);

} // namespace

BENCHMARK_MAIN();
