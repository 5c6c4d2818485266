// Arbitrary XML requests as wide text: cutting, collecting and decoding the arguments in both
// flavours. Nothing may crash; every step only ever shrinks or keeps the text.
#include "commandshandler/BridgeCall.h"
#include "commandshandler/ParameterCollector.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Require(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// Two bytes per character, so the full UTF-16 range (lone surrogates included) turns up in both
// flavours.
std::wstring WideText(const std::uint8_t* data, std::size_t size)
{
    std::wstring text;
    text.reserve(size / 2);
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        text.push_back(static_cast<wchar_t>(data[i] | (data[i + 1] << 8)));
    }
    return text;
}

std::size_t TotalSize(const std::vector<std::wstring>& arguments)
{
    std::size_t total = 0;
    for (const std::wstring& argument : arguments) {
        total += argument.size();
    }
    return total;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::wstring request = WideText(data, size);
    const kiv::bridge::BridgeCall call = kiv::bridge::CutBridgeCall(request);
    // The name may overlap the other two pieces; form id and parameters never overlap.
    Require(call.functionName.size() <= request.size());
    Require(call.formId.size() + call.parameterText.size() <= request.size());

    for (const bool macArgumentStep : {false, true}) {
        const std::vector<std::wstring> arguments =
            kiv::bridge::CollectDecodedParameters(call.parameterText, macArgumentStep);
        // Every field is cut from the text and each escape is longer than what it stands for.
        Require(arguments.size() <= call.parameterText.size() + 1);
        Require(TotalSize(arguments) <= call.parameterText.size());
    }
    return 0;
}
