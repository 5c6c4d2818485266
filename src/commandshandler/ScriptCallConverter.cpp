#include "commandshandler/ScriptCallConverter.h"

#include "commandshandler/BridgeTokens.h"
#include "commandshandler/ResultEncoder.h"
#include "commandshandler/TextReplacement.h"
#include "system/SysStringHelper.h"

#include <vector>

namespace kiv::bridge {

namespace {

const CSysStringHelper& Strings()
{
    return CSysStringHelper::GetSingleton();
}

// Line breaks cannot stand inside a script literal, so the bridge movie sends these instead.
const std::vector<TextReplacement>& LineBreakEscapes()
{
    static const std::vector<TextReplacement> replacements = {
        {tokens::kEscapedBackslashN, L"\\n"},
        {tokens::kEscapedLineFeed, L"\n"},
        {tokens::kEscapedBackslashR, L"\\r"},
        {tokens::kEscapedCarriageReturn, L"\r"}};
    return replacements;
}

// Movies that have not passed the probe yet still send "<{kest}>a<{kestp}>b"; rewrite it into
// the quoted form the later steps expect, keeping the script literal's backslash escapes.
void QuoteSeparatorForm(std::wstring& parameterArgument)
{
    const std::wstring quotedMarker = std::wstring(tokens::kParameterMarker) + L"\\\"";
    if (parameterArgument.find(quotedMarker) != std::wstring::npos) {
        return;
    }
    Strings().Replace(parameterArgument, tokens::kScriptArgumentSeparator, L"\\\",\\\"");
    Strings().Replace(parameterArgument, tokens::kParameterMarker, quotedMarker);
    if (!parameterArgument.empty()) {
        parameterArgument.pop_back();
    }
    parameterArgument += L"\\\"\"";
}

void AppendStringElement(std::wstring literal, std::wstring& request)
{
    if (!literal.empty() && literal.front() == L'"') {
        literal.erase(0, 1);
    }
    if (!literal.empty() && literal.back() == L'"') {
        literal.pop_back();
    }
    if (!literal.empty()) {
        request += WrapInStringElement(literal);
    }
}

std::wstring InvokeStart(const std::wstring& functionName)
{
    return tokens::kInvokeStart + functionName + tokens::kInvokeReturnTypeXml;
}

} // namespace

std::wstring ConvertScriptCall(const std::wstring& script)
{
    std::wstring text = script;
    ReplaceInOrder(text, LineBreakEscapes());

    const std::size_t nameStart = text.find(tokens::kScriptFunctionStart);
    if (nameStart == std::wstring::npos) {
        return std::wstring();
    }
    const std::size_t nameEnd = text.find(tokens::kScriptArgumentsStart, nameStart);
    if (nameEnd == std::wstring::npos) {
        return std::wstring();
    }
    const std::wstring functionName = text.substr(nameStart, nameEnd - nameStart);

    const std::size_t argumentsStart = nameEnd + tokens::Length(tokens::kScriptArgumentsStart);
    const std::size_t argumentsEnd = text.find(tokens::kScriptArgumentsEnd, argumentsStart);
    if (argumentsEnd == std::wstring::npos) {
        return std::wstring();
    }
    const std::wstring argumentText = text.substr(argumentsStart, argumentsEnd - argumentsStart);

    const std::size_t comma = argumentText.find(L',');
    if (comma == std::wstring::npos) {
        if (functionName == tokens::kProbeFunction) {
            return InvokeStart(functionName) + tokens::kInvokeEnd;
        }
        return std::wstring();
    }

    const std::wstring formIdArgument = argumentText.substr(0, comma);
    std::wstring parameterArgument = argumentText.substr(comma + 1);
    QuoteSeparatorForm(parameterArgument);

    std::wstring request = InvokeStart(functionName);
    AppendStringElement(formIdArgument, request);
    AppendStringElement(parameterArgument, request);
    request += tokens::kInvokeEnd;
    return request;
}

std::wstring ConvertScriptCallUTF8(const std::string& scriptUTF8)
{
    return ConvertScriptCall(Strings().FromUTF8(scriptUTF8));
}

std::string ScriptCallAnswerUTF8(const std::wstring& resultText)
{
    return Strings().ToUTF8(WrapInStringElement(resultText));
}

} // namespace kiv::bridge
