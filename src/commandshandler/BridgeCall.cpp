#include "commandshandler/BridgeCall.h"

#include "commandshandler/BridgeTokens.h"

namespace kiv::bridge {

BridgeCallView CutBridgeCallView(std::wstring_view request)
{
    BridgeCallView call;

    const std::size_t nameStart = request.find(L'"');
    if (nameStart != std::wstring_view::npos) {
        const std::size_t nameEnd = request.find(L'"', nameStart + 1);
        if (nameEnd != std::wstring_view::npos) {
            call.functionName = request.substr(nameStart + 1, nameEnd - nameStart - 1);
        }
    }

    constexpr std::wstring_view stringStart = tokens::kStringStart;
    constexpr std::wstring_view stringEnd = tokens::kStringEnd;

    const std::size_t idStart = request.find(stringStart);
    if (idStart == std::wstring_view::npos) {
        return call;
    }
    const std::size_t idEnd = request.find(stringEnd, idStart + stringStart.size());
    if (idEnd == std::wstring_view::npos) {
        return call;
    }
    call.formId =
        request.substr(idStart + stringStart.size(), idEnd - idStart - stringStart.size());

    const std::size_t parametersStart = request.find(stringStart, idEnd + stringEnd.size());
    if (parametersStart == std::wstring_view::npos) {
        return call;
    }
    const std::size_t parametersEnd = request.find(stringEnd, parametersStart + stringStart.size());
    if (parametersEnd != std::wstring_view::npos) {
        call.parameterText = request.substr(parametersStart + stringStart.size(),
                                            parametersEnd - parametersStart - stringStart.size());
    }
    return call;
}

BridgeCall CutBridgeCall(const std::wstring& request)
{
    const BridgeCallView cut = CutBridgeCallView(request);
    return {std::wstring(cut.functionName), std::wstring(cut.formId),
            std::wstring(cut.parameterText)};
}

} // namespace kiv::bridge
