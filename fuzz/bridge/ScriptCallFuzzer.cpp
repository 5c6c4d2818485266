// Arbitrary plug-in scripts through the Mac path: conversion to the XML request, then what the
// dispatcher does with it. Nothing may crash, and no step may blow a text up.
#include "commandshandler/BridgeCall.h"
#include "commandshandler/ParameterCollector.h"
#include "commandshandler/ScriptCallConverter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Require(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string script(reinterpret_cast<const char*>(data), size);
    const std::wstring request = kiv::bridge::ConvertScriptCallUTF8(script);
    // Quoting the separator form grows a text by at most a quarter, plus the invoke element.
    Require(request.size() <= 2 * size + 128);

    const kiv::bridge::BridgeCall call = kiv::bridge::CutBridgeCall(request);
    // The name may overlap the other two pieces; form id and parameters never overlap.
    Require(call.functionName.size() <= request.size());
    Require(call.formId.size() + call.parameterText.size() <= request.size());

    std::size_t total = 0;
    for (const std::wstring& argument :
         kiv::bridge::CollectDecodedParameters(call.parameterText, true)) {
        total += argument.size();
    }
    Require(total <= call.parameterText.size());
    return 0;
}
