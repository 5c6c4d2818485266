#include "commandshandler/ResultEncoder.h"

#include "commandshandler/BridgeTokens.h"
#include "commandshandler/TextReplacement.h"
#include "system/SysStringHelper.h"

#include <cstdint>
#include <type_traits>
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
    // First, so the entities of the later steps stay entities. The player reads every entity
    // back, so an answer that holds one ("&lt;" as text) must reach it as "&amp;lt;".
    CSysStringHelper::GetSingleton().Replace(r, L"&", tokens::kXmlAmpersand);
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

namespace {

static_assert(tokens::Length(tokens::kXmlLessThan) == tokens::Length(tokens::kXmlGreaterThan),
              "both angle brackets grow alike");

enum EChange : unsigned char { kKeep, kLessThan, kGreaterThan, kQuote, kBackslash, kAmpersand };

struct SChangeTable
{
    EChange of[128] = {};
    explicit constexpr SChangeTable(bool backslashes)
    {
        of[static_cast<unsigned>('<')] = kLessThan;
        of[static_cast<unsigned>('>')] = kGreaterThan;
        of[static_cast<unsigned>('"')] = kQuote;
        of[static_cast<unsigned>('\\')] = backslashes ? kBackslash : kKeep;
        of[static_cast<unsigned>('&')] = kAmpersand;
    }
};

constexpr SChangeTable kWithBackslashes(true);
constexpr SChangeTable kWithoutBackslashes(false);

template <std::size_t N> void Put(wchar_t*& to, const wchar_t (&token)[N])
{
    for (std::size_t i = 0; i + 1 < N; ++i) {
        *to++ = token[i];
    }
}

} // namespace

// No step's output holds a character a later step replaces, so the steps amount to one
// replacement per character of the answer. A first pass counts the characters that change, in a
// loop without branches the compiler can vectorise; the second writes each character once,
// picking its change from a table.
namespace {

// How many characters the encoding adds; 0 when it changes nothing.
std::size_t EncodingGrowth(std::wstring_view text, bool doubleBackslashes)
{
    const std::size_t size = text.size();
    if (size == 0) {
        return 0;
    }
    const wchar_t* const in = text.data();
    std::size_t angles = 0;
    std::size_t quotes = 0;
    std::size_t backslashes = 0;
    std::size_t ampersands = 0;
    // 32-bit counters keep the vector lanes as wide as the characters; blocks keep them small.
    constexpr std::size_t kBlock = std::size_t{1} << 24;
    for (std::size_t from = 0; from < size; from += kBlock) {
        const std::size_t blockEnd = size - from < kBlock ? size : from + kBlock;
        std::uint32_t blockAngles = 0;
        std::uint32_t blockQuotes = 0;
        std::uint32_t blockBackslashes = 0;
        std::uint32_t blockAmpersands = 0;
        for (std::size_t i = from; i < blockEnd; ++i) {
            const wchar_t c = in[i];
            blockAngles +=
                static_cast<std::uint32_t>(c == L'<') + static_cast<std::uint32_t>(c == L'>');
            blockQuotes += static_cast<std::uint32_t>(c == L'"');
            blockBackslashes += static_cast<std::uint32_t>(c == L'\\');
            blockAmpersands += static_cast<std::uint32_t>(c == L'&');
        }
        angles += blockAngles;
        quotes += blockQuotes;
        backslashes += blockBackslashes;
        ampersands += blockAmpersands;
    }
    if (!doubleBackslashes) {
        backslashes = 0;
    }
    const std::size_t last = size - 1;
    const bool scalar = in[0] != L'[' && in[last] != L']';
    std::size_t outerQuotes = quotes;
    if (scalar) {
        outerQuotes = static_cast<std::size_t>(in[0] == L'"') +
                      static_cast<std::size_t>(last != 0 && in[last] == L'"');
    }
    return angles * (tokens::Length(tokens::kXmlLessThan) - 1) +
           outerQuotes * (tokens::Length(tokens::kXmlQuote) - 1) +
           (quotes - outerQuotes) * (tokens::Length(tokens::kQuoteEscapeShort) - 1) +
           ampersands * (tokens::Length(tokens::kXmlAmpersand) - 1) + backslashes;
}

// Writes the encoding of text, EncodingGrowth characters longer than text, at to.
void WriteEncoding(std::wstring_view text, bool doubleBackslashes, wchar_t* to)
{
    const std::size_t size = text.size();
    const wchar_t* const in = text.data();
    const std::size_t last = size - 1;
    // The quotes that open and close a string, and every quote of an array, stay quotes for the
    // movie; a scalar's inner ones become "@q@".
    const bool scalar = in[0] != L'[' && in[last] != L']';
    const SChangeTable& table = doubleBackslashes ? kWithBackslashes : kWithoutBackslashes;
    for (std::size_t i = 0; i < size; ++i) {
        const wchar_t c = in[i];
        // A code point, not a byte: the check takes wchar_t for a char.
        // NOLINTNEXTLINE(bugprone-signed-char-misuse)
        const auto code = static_cast<std::make_unsigned_t<wchar_t>>(c);
        const EChange change = code < 128 ? table.of[code] : kKeep;
        if (change == kKeep) {
            *to++ = c;
            continue;
        }
        switch (change) {
        case kKeep:
            break;
        case kLessThan:
            Put(to, tokens::kXmlLessThan);
            break;
        case kGreaterThan:
            Put(to, tokens::kXmlGreaterThan);
            break;
        case kQuote:
            if (i == 0 || i == last || !scalar) {
                Put(to, tokens::kXmlQuote);
            } else {
                Put(to, tokens::kQuoteEscapeShort);
            }
            break;
        case kBackslash:
            *to++ = L'\\';
            *to++ = L'\\';
            break;
        case kAmpersand:
            Put(to, tokens::kXmlAmpersand);
            break;
        }
    }
}

} // namespace

std::wstring EncodeResult(std::wstring r, bool doubleBackslashes)
{
    const std::size_t grown = EncodingGrowth(r, doubleBackslashes);
    if (grown == 0) {
        return r;
    }
    std::wstring out(r.size() + grown, L'\0');
    WriteEncoding(r, doubleBackslashes, &out[0]);
    return out;
}

std::wstring EncodeRepeatingResult(std::wstring resultText, bool doubleBackslashes)
{
    struct SKept
    {
        bool filled = false;
        std::wstring text;
        std::wstring encoded;
    };
    thread_local SKept kept[2];
    SKept& last = kept[doubleBackslashes ? 1 : 0];
    if (!last.filled || last.text != resultText) {
        last.encoded = EncodeResultText(resultText, doubleBackslashes);
        last.text = std::move(resultText);
        last.filled = true;
    }
    return last.encoded;
}

std::wstring EncodeResultText(std::wstring_view resultText, bool doubleBackslashes)
{
    if (resultText.empty()) {
        return std::wstring();
    }
    std::wstring out(resultText.size() + EncodingGrowth(resultText, doubleBackslashes), L'\0');
    WriteEncoding(resultText, doubleBackslashes, &out[0]);
    return out;
}

std::wstring WrapInStringElement(const std::wstring& text)
{
    return tokens::kStringStart + text + tokens::kStringEnd;
}

} // namespace kiv::bridge
