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

std::wstring ReferenceEncodeResult(std::wstring r, bool doubleBackslashes)
{
    if (!r.empty() && r.front() == L'"') {
        r.replace(0, 1, tokens::kXmlQuote);
    }
    if (!r.empty() && r.back() == L'"') {
        r.replace(r.size() - 1, 1, tokens::kXmlQuote);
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

// No step's output holds a character a later step replaces, so the steps amount to one
// replacement per character of the answer: the output's length is counted first, then it is
// written in place.
std::wstring EncodeResult(std::wstring r, bool doubleBackslashes)
{
    const std::size_t size = r.size();
    if (size == 0) {
        return r;
    }
    const bool scalar = r.front() != L'[' && r.back() != L']';
    const std::size_t last = size - 1;
    // What replaces the character at i, or null when it stays.
    const auto replacement = [&](std::size_t i) -> const wchar_t* {
        switch (r[i]) {
        case L'"':
            // The quotes that open and close a string, and every quote of an array, stay quotes
            // for the movie; a scalar's inner ones become "@q@".
            return i == 0 || i == last || !scalar ? tokens::kXmlQuote : tokens::kQuoteEscapeShort;
        case L'<':
            return tokens::kXmlLessThan;
        case L'>':
            return tokens::kXmlGreaterThan;
        case L'\\':
            return doubleBackslashes ? L"\\\\" : nullptr;
        default:
            return nullptr;
        }
    };
    std::size_t grown = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (const wchar_t* token = replacement(i)) {
            grown += std::char_traits<wchar_t>::length(token) - 1;
        }
    }
    if (grown == 0) {
        return r;
    }
    std::wstring out(size + grown, L'\0');
    wchar_t* to = &out[0];
    for (std::size_t i = 0; i < size; ++i) {
        if (const wchar_t* token = replacement(i)) {
            while (*token != L'\0') {
                *to++ = *token++;
            }
        } else {
            *to++ = r[i];
        }
    }
    return out;
}

std::wstring WrapInStringElement(const std::wstring& text)
{
    return tokens::kStringStart + text + tokens::kStringEnd;
}

} // namespace kiv::bridge
