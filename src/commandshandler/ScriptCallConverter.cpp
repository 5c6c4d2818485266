#include "commandshandler/ScriptCallConverter.h"

#include "commandshandler/BridgeTokens.h"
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

// The parameter marker as the quoted form carries it.
const std::wstring& QuotedMarker()
{
    static const std::wstring quotedMarker = std::wstring(tokens::kParameterMarker) + L"\\\"";
    return quotedMarker;
}

// Movies that have not passed the probe yet still send "<{kest}>a<{kestp}>b"; rewrite it into
// the quoted form the later steps expect, keeping the script literal's backslash escapes. The
// caller has seen that the text is not in the quoted form already.
void QuoteSeparatorForm(std::wstring& parameterArgument)
{
    Strings().Replace(parameterArgument, tokens::kScriptArgumentSeparator, L"\\\",\\\"");
    Strings().Replace(parameterArgument, tokens::kParameterMarker, QuotedMarker());
    if (!parameterArgument.empty()) {
        parameterArgument.pop_back();
    }
    parameterArgument += L"\\\"\"";
}

// Every line-break escape starts so; a script without it needs no copy to replace them in.
constexpr std::wstring_view kLineBreakEscapeStart = L"@@<{";

// A token's length is known where it is written; appending it as a pointer would count it again.
template <std::size_t N> void AppendToken(std::wstring& text, const wchar_t (&token)[N])
{
    text.append(token, N - 1);
}

void AppendStringElement(std::wstring_view literal, std::wstring& request)
{
    if (!literal.empty() && literal.front() == L'"') {
        literal.remove_prefix(1);
    }
    if (!literal.empty() && literal.back() == L'"') {
        literal.remove_suffix(1);
    }
    if (!literal.empty()) {
        AppendToken(request, tokens::kStringStart);
        request += literal;
        AppendToken(request, tokens::kStringEnd);
    }
}

void AppendInvokeStart(std::wstring_view functionName, std::wstring& request)
{
    AppendToken(request, tokens::kInvokeStart);
    request += functionName;
    AppendToken(request, tokens::kInvokeReturnTypeXml);
}

} // namespace

std::wstring ConvertScriptCall(const std::wstring& script)
{
    std::wstring replaced;
    std::wstring_view text = script;
    if (text.find(kLineBreakEscapeStart) != std::wstring_view::npos) {
        replaced = script;
        ReplaceInOrder(replaced, LineBreakEscapes());
        text = replaced;
    }

    const std::size_t nameStart = text.find(tokens::kScriptFunctionStart);
    if (nameStart == std::wstring_view::npos) {
        return std::wstring();
    }
    const std::size_t nameEnd = text.find(tokens::kScriptArgumentsStart, nameStart);
    if (nameEnd == std::wstring_view::npos) {
        return std::wstring();
    }
    const std::wstring_view functionName = text.substr(nameStart, nameEnd - nameStart);

    const std::size_t argumentsStart = nameEnd + tokens::Length(tokens::kScriptArgumentsStart);
    const std::size_t argumentsEnd = text.find(tokens::kScriptArgumentsEnd, argumentsStart);
    if (argumentsEnd == std::wstring_view::npos) {
        return std::wstring();
    }
    const std::wstring_view argumentText =
        text.substr(argumentsStart, argumentsEnd - argumentsStart);

    std::wstring request;
    request.reserve(argumentText.size() + functionName.size() + 96);
    const std::size_t comma = argumentText.find(L',');
    if (comma == std::wstring_view::npos) {
        if (functionName == tokens::kProbeFunction) {
            AppendInvokeStart(functionName, request);
            AppendToken(request, tokens::kInvokeEnd);
        }
        return request;
    }

    AppendInvokeStart(functionName, request);
    AppendStringElement(argumentText.substr(0, comma), request);
    const std::wstring_view parameterArgument = argumentText.substr(comma + 1);
    // Only the separator form is rewritten; the quoted form is taken where it lies.
    if (parameterArgument.find(QuotedMarker()) == std::wstring_view::npos) {
        std::wstring rewritten(parameterArgument);
        QuoteSeparatorForm(rewritten);
        AppendStringElement(rewritten, request);
    } else {
        AppendStringElement(parameterArgument, request);
    }
    AppendToken(request, tokens::kInvokeEnd);
    return request;
}

std::wstring ConvertScriptCallUTF8(const std::string& scriptUTF8)
{
    return ConvertScriptCall(Strings().FromUTF8(scriptUTF8));
}

std::string ScriptCallAnswerUTF8(const std::wstring& resultText)
{
    // The element's tags are plain ASCII: converted once, they wrap the converted answer.
    static const std::string start = Strings().ToUTF8(tokens::kStringStart);
    static const std::string end = Strings().ToUTF8(tokens::kStringEnd);
    const std::string text = Strings().ToUTF8(resultText);
    std::string answer;
    answer.reserve(start.size() + text.size() + end.size());
    answer += start;
    answer += text;
    answer += end;
    return answer;
}

} // namespace kiv::bridge
