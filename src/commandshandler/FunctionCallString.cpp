/*
 * Builds the function-call string that makes a movie run one of its own functions, and wraps it
 * for each carrier: an invoke request, a loader socket message in UTF-8, or a queued batch. The
 * argument text is cut at the caller's separator and rejoined with the bridge's field separator.
 */
#include "commandshandler/FunctionCallString.h"

#include "commandshandler/BridgeTokens.h"
#include "commandshandler/ResultEncoder.h"
#include "system/SysStringHelper.h"

namespace kiv::bridge {

std::wstring BuildFunctionCallString(const std::wstring& functionName,
                                     const std::wstring& argumentText,
                                     const std::wstring& separator)
{
    return functionName + tokens::kFieldSeparator + JoinCallArguments(argumentText, separator);
}

std::wstring JoinCallArguments(const std::wstring& argumentText, const std::wstring& separator)
{
    const CSysStringHelper& strings = CSysStringHelper::GetSingleton();
    std::vector<std::wstring> fields;
    // Empty fields are kept, so "a||b" cut at "|" gives a, empty, b.
    strings.SplitByDelimiter(argumentText, separator, fields, true);
    return strings.Join(fields, tokens::kFieldSeparator);
}

std::wstring BuildEventCallbackInvoke(const std::wstring& functionCallString)
{
    return tokens::kInvokeStart + std::wstring(tokens::kEventCallbackFunction) +
           tokens::kInvokeReturnTypeXml + WrapInStringElement(functionCallString) +
           tokens::kInvokeEnd;
}

std::string BuildSocketMessage(const std::wstring& functionCallString)
{
    // The parentheses make the right operand a std::wstring before the variable name is prefixed.
    const std::wstring message =
        tokens::kCallFunctionVariable + (tokens::kSocketNameValueSeparator + functionCallString);
    std::string bytes = CSysStringHelper::GetSingleton().ToUTF8(message);
    // A failed conversion stays empty, without the terminating zero.
    if (bytes.empty()) {
        return bytes;
    }
    bytes.push_back('\0');
    return bytes;
}

std::wstring JoinQueuedCalls(const std::vector<std::wstring>& functionCallStrings)
{
    return CSysStringHelper::GetSingleton().Join(functionCallStrings, tokens::kQueuedCallSeparator);
}

} // namespace kiv::bridge
