// What one call costs the dispatcher in text handling: cutting the request, collecting and
// decoding three short arguments, and encoding a result. Copying the request once is the
// yardstick: the bridge work should stay a small multiple of it.
#include "commandshandler/BridgeCall.h"
#include "commandshandler/ParameterCollector.h"
#include "commandshandler/ResultEncoder.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const std::wstring kRequest =
    L"<invoke name=\"kiv.Application.Library.extractToFile\" returntype=\"xml\"><arguments>"
    L"<string>000001</string><string>&lt;{kest}&gt;&quot;logo.png&quot;,&quot;C:\\out@co@"
    L"1&quot;,&quot;a@amp@b&quot;</string></arguments></invoke>";

const std::wstring kResult = L"\"C:\\Users\\me\\said \"hi\" <there>\"";

void CopyRequest(benchmark::State& state)
{
    for (auto _ : state) {
        std::wstring copy = kRequest;
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CopyRequest);

void CutCollectDecode(benchmark::State& state)
{
    for (auto _ : state) {
        const kiv::bridge::BridgeCall call = kiv::bridge::CutBridgeCall(kRequest);
        std::vector<std::wstring> arguments =
            kiv::bridge::CollectDecodedParameters(call.parameterText, false);
        benchmark::DoNotOptimize(arguments.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CutCollectDecode);

void EncodeResult(benchmark::State& state)
{
    for (auto _ : state) {
        std::wstring encoded =
            kiv::bridge::WrapInStringElement(kiv::bridge::EncodeResult(kResult, true));
        benchmark::DoNotOptimize(encoded.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(EncodeResult);

} // namespace

BENCHMARK_MAIN();
