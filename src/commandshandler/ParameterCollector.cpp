#include "commandshandler/ParameterCollector.h"

#include "commandshandler/BridgeTokens.h"
#include "commandshandler/TextReplacement.h"
#include "system/SysStringHelper.h"

#include <utility>
#include <vector>

namespace kiv::bridge {

namespace {

const CSysStringHelper& Strings()
{
    return CSysStringHelper::GetSingleton();
}

// Built once: the tokens are too long for the small-string buffer, and a call decodes each
// field with all of them.
const std::vector<TextReplacement>& FieldEscapes()
{
    // Composite escapes before "@c@" and "@q@", which would otherwise break them apart.
    static const std::vector<TextReplacement> replacements = {
        {tokens::kXmlApostrophe, L"'"},         {tokens::kCommaEscape, L","},
        {tokens::kQuoteEscape, L"\""},          {tokens::kQuotedCEscape, L"\"c\""},
        {tokens::kQuotedCommaEscape, L"\",\""}, {tokens::kCommaEscapeShort, L","},
        {tokens::kQuoteEscapeShort, L"\""}};
    return replacements;
}

const std::vector<TextReplacement>& ArgumentEscapes()
{
    static const std::vector<TextReplacement> replacements = {{tokens::kXmlLessThan, L"<"},
                                                              {tokens::kXmlGreaterThan, L">"},
                                                              {tokens::kAmpersandEscape, L"&"}};
    return replacements;
}

bool StartsWith(const std::wstring& text, const std::wstring& prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(const std::wstring& text, const std::wstring& suffix)
{
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

std::vector<std::wstring> CollectParameters(const std::wstring& parameterText)
{
    std::vector<std::wstring> fields;

    std::size_t argumentsStart = std::wstring::npos;
    const std::size_t xmlMarker = parameterText.find(tokens::kParameterMarkerXml);
    if (xmlMarker != std::wstring::npos) {
        argumentsStart = xmlMarker + tokens::Length(tokens::kParameterMarkerXml);
    } else {
        const std::size_t marker = parameterText.find(tokens::kParameterMarker);
        if (marker == std::wstring::npos) {
            return fields;
        }
        argumentsStart = marker + tokens::Length(tokens::kParameterMarker);
    }

    std::wstring arguments = parameterText.substr(argumentsStart);
    static const std::wstring xmlQuote = tokens::kXmlQuote;
    Strings().Replace(arguments, xmlQuote, std::wstring());
    Strings().SplitByDelimiter(arguments, tokens::kArgumentSeparator[0], fields, true);
    for (std::wstring& field : fields) {
        ReplaceInOrder(field, FieldEscapes());
    }
    return fields;
}

std::wstring DecodeArgument(std::wstring field, bool macArgumentStep)
{
    if (macArgumentStep) {
        const std::wstring backslashQuote = L"\\\"";
        if (StartsWith(field, backslashQuote)) {
            field.erase(0, backslashQuote.size());
        }
        if (EndsWith(field, backslashQuote)) {
            field.erase(field.size() - backslashQuote.size());
        }
    }
    ReplaceInOrder(field, ArgumentEscapes());
    return field;
}

std::vector<std::wstring> CollectDecodedParameters(const std::wstring& parameterText,
                                                   bool macArgumentStep)
{
    std::vector<std::wstring> arguments = CollectParameters(parameterText);
    for (std::wstring& argument : arguments) {
        argument = DecodeArgument(std::move(argument), macArgumentStep);
    }
    return arguments;
}

} // namespace kiv::bridge
