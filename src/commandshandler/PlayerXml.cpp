/*
 * Escapes the five XML special characters into the player's entities and undoes those five
 * entities in one left-to-right scan. It also builds an invoke request from a function name and
 * string arguments. The escaping loop is shared by the plain escape and the request builder, so
 * names and arguments get the same entities that PlayerXmlEscaped gives. Unescaping keeps any "&"
 * that starts no known entity as a plain character.
 */
#include "commandshandler/PlayerXml.h"

#include "commandshandler/BridgeTokens.h"

namespace kiv::bridge {

namespace {

// Appends rather than returns, so the request builder can write the name and every argument into
// one growing string; an empty text appends nothing.
void AppendEscaped(std::wstring& out, const std::wstring& text)
{
    for (const wchar_t c : text) {
        switch (c) {
        case L'&':
            out += tokens::kXmlAmpersand;
            break;
        case L'<':
            out += tokens::kXmlLessThan;
            break;
        case L'>':
            out += tokens::kXmlGreaterThan;
            break;
        case L'"':
            out += tokens::kXmlQuote;
            break;
        case L'\'':
            out += tokens::kXmlApostrophe;
            break;
        default:
            out += c;
        }
    }
}

} // namespace

std::wstring PlayerXmlEscaped(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size() + text.size() / 8);
    AppendEscaped(out, text);
    return out;
}

std::wstring UndoPlayerXmlEscapes(const std::wstring& text)
{
    static const struct
    {
        const wchar_t* entity;
        std::size_t length;
        wchar_t character;
    } kEntities[] = {{L"&lt;", 4, L'<'},
                     {L"&gt;", 4, L'>'},
                     {L"&quot;", 6, L'"'},
                     {L"&apos;", 6, L'\''},
                     {L"&amp;", 5, L'&'}};
    std::wstring out;
    out.reserve(text.size());
    // compare reads at most what is left of the text, so an "&" near the end cannot run past it; i
    // moves by the entity's length on a match and by one otherwise.
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == L'&') {
            for (const auto& e : kEntities) {
                if (text.compare(i, e.length, e.entity) == 0) {
                    out += e.character;
                    i += e.length;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) {
            out += text[i++];
        }
    }
    return out;
}

std::wstring BuildPlayerInvoke(const std::wstring& function,
                               const std::vector<std::wstring>& stringArguments)
{
    std::wstring out = tokens::kInvokeStart;
    AppendEscaped(out, function);
    out += tokens::kInvokeReturnTypeXml;
    for (const std::wstring& argument : stringArguments) {
        out += tokens::kStringStart;
        AppendEscaped(out, argument);
        out += tokens::kStringEnd;
    }
    out += tokens::kInvokeEnd;
    return out;
}

} // namespace kiv::bridge
