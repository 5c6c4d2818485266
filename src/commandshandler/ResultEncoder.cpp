#include "commandshandler/ResultEncoder.h"

#include "commandshandler/BridgeTokens.h"
#include "commandshandler/TextReplacement.h"
#include "system/SysStringHelper.h"

#include <vector>

namespace kiv::bridge {

namespace {

// Built once: the entities are too long for the small-string buffer.
const std::vector<TextReplacement>& InnerQuoteEscapes()
{
    static const std::vector<TextReplacement> replacements = {{L"\"", tokens::kQuoteEscapeShort}};
    return replacements;
}

const std::vector<TextReplacement>& XmlEscapes()
{
    static const std::vector<TextReplacement> replacements = {
        {L"<", tokens::kXmlLessThan}, {L">", tokens::kXmlGreaterThan}, {L"\"", tokens::kXmlQuote}};
    return replacements;
}

} // namespace

std::wstring EncodeResult(std::wstring r, bool doubleBackslashes)
{
    if (!r.empty() && r.front() == L'"') {
        r.replace(0, 1, tokens::kXmlQuote);
    }
    if (!r.empty() && r.back() == L'"') {
        r.replace(r.size() - 1, 1, tokens::kXmlQuote);
    }
    // Most answers hold nothing the steps below would change; they go out as they are.
    if (r.find_first_of(doubleBackslashes ? L"\"<>\\" : L"\"<>") == std::wstring::npos) {
        return r;
    }
    // Arrays carry their quoted elements as they are; only scalar results hide inner quotes.
    if (!r.empty() && r.front() != L'[' && r.back() != L']') {
        ReplaceInOrder(r, InnerQuoteEscapes());
    }
    ReplaceInOrder(r, XmlEscapes());
    if (doubleBackslashes) {
        CSysStringHelper::GetSingleton().Replace(r, L"\\", L"\\\\");
    }
    return r;
}

std::wstring WrapInStringElement(const std::wstring& text)
{
    return tokens::kStringStart + text + tokens::kStringEnd;
}

} // namespace kiv::bridge
