#include "commandshandler/ParameterCollector.h"

#include "commandshandler/BridgeTokens.h"
#include "commandshandler/TextReplacement.h"
#include "system/SysStringHelper.h"

#include <algorithm>
#include <cwchar>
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

// The backslash-quote pair a script literal leaves at either end of an argument on the Mac.
void StripScriptQuotes(std::wstring& field)
{
    if (field.size() >= 2 && field[0] == L'\\' && field[1] == L'"') {
        field.erase(0, 2);
    }
    const std::size_t size = field.size();
    if (size >= 2 && field[size - 2] == L'\\' && field[size - 1] == L'"') {
        field.erase(size - 2);
    }
}

// Where the arguments start, after the parameter marker; npos without one.
std::size_t ArgumentsStart(std::wstring_view parameterText)
{
    const std::size_t xmlMarker = parameterText.find(tokens::kParameterMarkerXml);
    if (xmlMarker != std::wstring_view::npos) {
        return xmlMarker + tokens::Length(tokens::kParameterMarkerXml);
    }
    const std::size_t marker = parameterText.find(tokens::kParameterMarker);
    if (marker == std::wstring_view::npos) {
        return std::wstring_view::npos;
    }
    return marker + tokens::Length(tokens::kParameterMarker);
}

} // namespace

std::vector<std::wstring> CollectParameters(const std::wstring& parameterText)
{
    std::vector<std::wstring> fields;
    const std::size_t argumentsStart = ArgumentsStart(parameterText);
    if (argumentsStart == std::wstring::npos) {
        return fields;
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
    DecodeArgumentInPlace(field, macArgumentStep);
    return field;
}

void DecodeArgumentInPlace(std::wstring& field, bool macArgumentStep)
{
    if (macArgumentStep) {
        StripScriptQuotes(field);
    }
    ReplaceInOrder(field, ArgumentEscapes());
}

std::vector<std::wstring> ReferenceCollectDecodedParameters(const std::wstring& parameterText,
                                                            bool macArgumentStep)
{
    std::vector<std::wstring> arguments = CollectParameters(parameterText);
    for (std::wstring& argument : arguments) {
        argument = DecodeArgument(std::move(argument), macArgumentStep);
    }
    return arguments;
}

std::vector<std::wstring> CollectDecodedParameters(std::wstring_view parameterText,
                                                   bool macArgumentStep)
{
    std::vector<std::wstring> arguments;
    CollectDecodedParametersInto(parameterText, arguments, macArgumentStep);
    return arguments;
}

void CollectDecodedParametersInto(std::wstring_view parameterText,
                                  std::vector<std::wstring>& arguments, bool macArgumentStep)
{
    const std::size_t argumentsStart = ArgumentsStart(parameterText);
    if (argumentsStart == std::wstring_view::npos) {
        arguments.clear();
        return;
    }
    const wchar_t separator = tokens::kArgumentSeparator[0];
    // Every escape holds an "@" or an "&". A field that has neither once the XML quotes are gone
    // can match none of them, so the ordered replacements would leave it as it is; the others
    // take the replacements. The quotes go, and the fields are cut, in the same pass, each into
    // a string the list already holds where it can, so a caller that keeps its list allocates
    // nothing for arguments no longer than the last call's.
    const wchar_t* const quote = tokens::kXmlQuote;
    const std::size_t quoteLength = tokens::Length(tokens::kXmlQuote);
    const wchar_t* p = parameterText.data() + argumentsStart;
    const wchar_t* const end = parameterText.data() + parameterText.size();
    std::size_t count = 0;
    const auto nextField = [&]() -> std::wstring& {
        if (count == arguments.size()) {
            arguments.emplace_back();
        }
        std::wstring& next = arguments[count++];
        next.clear();
        return next;
    };
    std::wstring* field = &nextField();
    bool plain = true;
    const auto finishField = [&] {
        if (plain) {
            if (macArgumentStep) {
                StripScriptQuotes(*field);
            }
        } else {
            ReplaceInOrder(*field, FieldEscapes());
            DecodeArgumentInPlace(*field, macArgumentStep);
        }
        plain = true;
    };
    while (true) {
        const wchar_t* run = p;
        while (p != end && *p != separator && *p != L'&' && *p != L'@') {
            ++p;
        }
        if (p != run) {
            field->append(run, static_cast<std::size_t>(p - run));
        }
        if (p == end) {
            break;
        }
        if (*p == separator) {
            finishField();
            field = &nextField();
            ++p;
        } else if (*p == L'&' && static_cast<std::size_t>(end - p) >= quoteLength &&
                   std::wmemcmp(p, quote, quoteLength) == 0) {
            p += quoteLength;
        } else {
            plain = false;
            field->push_back(*p);
            ++p;
        }
    }
    finishField();
    arguments.resize(count);
}

std::wstring EncodeMovieArguments(const std::vector<std::wstring>& arguments)
{
    if (arguments.empty()) {
        return std::wstring();
    }
    std::wstring text = std::wstring(tokens::kParameterMarker) + L"\"";
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) {
            text += L"\",\"";
        }
        for (const wchar_t c : arguments[i]) {
            switch (c) {
            case L',':
                text += tokens::kCommaEscape;
                break;
            case L'"':
                text += tokens::kQuoteEscape;
                break;
            case L'&':
                text += tokens::kAmpersandEscape;
                break;
            default:
                text += c;
            }
        }
    }
    return text + L"\"";
}

} // namespace kiv::bridge
