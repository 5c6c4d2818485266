#include "commandshandler/BridgeCall.h"

#include "commandshandler/BridgeTokens.h"

namespace kiv::bridge {

BridgeCall CutBridgeCall(const std::wstring& request)
{
    BridgeCall call;

    const std::size_t nameStart = request.find(L'"');
    if (nameStart != std::wstring::npos) {
        const std::size_t nameEnd = request.find(L'"', nameStart + 1);
        if (nameEnd != std::wstring::npos) {
            call.functionName = request.substr(nameStart + 1, nameEnd - nameStart - 1);
        }
    }

    const std::size_t startLength = tokens::Length(tokens::kStringStart);
    const std::size_t endLength = tokens::Length(tokens::kStringEnd);

    const std::size_t idStart = request.find(tokens::kStringStart);
    if (idStart == std::wstring::npos) {
        return call;
    }
    const std::size_t idEnd = request.find(tokens::kStringEnd, idStart + startLength);
    if (idEnd == std::wstring::npos) {
        return call;
    }
    call.formId = request.substr(idStart + startLength, idEnd - idStart - startLength);

    const std::size_t parametersStart = request.find(tokens::kStringStart, idEnd + endLength);
    if (parametersStart == std::wstring::npos) {
        return call;
    }
    const std::size_t parametersEnd =
        request.find(tokens::kStringEnd, parametersStart + startLength);
    if (parametersEnd != std::wstring::npos) {
        call.parameterText = request.substr(parametersStart + startLength,
                                            parametersEnd - parametersStart - startLength);
    }
    return call;
}

} // namespace kiv::bridge
