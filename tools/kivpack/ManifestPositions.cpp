/*
 * Scans the manifest text again, after the JSON parser has accepted it, and records the byte
 * offset of every value and every object key under its JSON pointer, so a ManifestProblem's
 * pointer can be turned into a line and column. The constructor runs the whole walk. Walk
 * dispatches on the first character to the object, array, string and scalar readers, which all
 * advance the shared cursor m_at and assume well-formed input rather than checking it. Repeated
 * keys are listed as duplicates and, as in the parser, the later occurrence wins. Value and Key
 * look offsets up through Find, which falls back to the nearest recorded ancestor.
 */
#include "kivpack/ManifestPositions.h"

#include <cstdint>
#include <iterator>

namespace kiv::kivpack {
namespace {

// Deeper values are skipped unrecorded: no manifest field lives that deep, and the walk must not
// run out of stack on a hostile file the (iterative) parser accepted.
constexpr int kDeepestRecorded = 64;

bool IsContinuationByte(char c)
{
    // UTF-8 continuation bytes have the form 10xxxxxx.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Encodes by code point size: 0xE9 (é) gives the two bytes 0xC3 0xA9.
void AppendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Reads up to four hex digits and stops early at the end of the text; any other character counts
// as 0.
std::uint32_t HexValue(const std::string& text, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = at; i < at + 4 && i < text.size(); ++i) {
        const char c = text[i];
        const std::uint32_t digit =
            c >= '0' && c <= '9'   ? static_cast<std::uint32_t>(c - '0')
            : c >= 'a' && c <= 'f' ? static_cast<std::uint32_t>(c - 'a' + 10)
            : c >= 'A' && c <= 'F' ? static_cast<std::uint32_t>(c - 'A' + 10)
                                   : 0;
        value = value * 16 + digit;
    }
    return value;
}

// Drops the pointer and everything below it.
void Forget(std::map<std::string, std::size_t>& offsets, const std::string& pointer)
{
    // The map is sorted, so every entry starting with `pointer` follows lower_bound contiguously.
    for (auto it = offsets.lower_bound(pointer);
         it != offsets.end() && it->first.compare(0, pointer.size(), pointer) == 0;) {
        // The prefix match alone would also catch siblings: forgetting "/forms/1" removes
        // "/forms/1" and "/forms/1/width" but keeps "/forms/10". A pointer ending in "/" removes
        // everything under it.
        const bool below = it->first.size() == pointer.size() || pointer.back() == '/' ||
                           it->first[pointer.size()] == '/';
        it = below ? offsets.erase(it) : std::next(it);
    }
}

} // namespace

TextPosition PositionOfByte(const std::string& text, std::size_t offset)
{
    TextPosition position;
    const std::size_t end = offset < text.size() ? offset : text.size();
    const std::size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0; // not shown
    // Columns count characters, not bytes: a two-byte "é" moves the column by one, and each
    // newline resets it to 1.
    for (std::size_t i = start; i < end; ++i) {
        if (text[i] == '\n') {
            ++position.line;
            position.column = 1;
        } else if (!IsContinuationByte(text[i])) {
            ++position.column;
        }
    }
    return position;
}

// JSON pointer escaping: "a/b~c" becomes "a~1b~0c".
std::string PointerToken(const std::string& key)
{
    std::string token;
    for (char c : key) {
        if (c == '~') {
            token += "~0";
        } else if (c == '/') {
            token += "~1";
        } else {
            token += c;
        }
    }
    return token;
}

CManifestPositions::CManifestPositions(const std::string& text) : m_text(text)
{
    // The parser skips a byte order mark; so does the walk.
    if (m_text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        m_at = 3;
    }
    SkipSpace();
    Walk("", 0);
}

void CManifestPositions::SkipSpace()
{
    while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\t' ||
                                    m_text[m_at] == '\n' || m_text[m_at] == '\r')) {
        ++m_at;
    }
}

void CManifestPositions::Walk(const std::string& pointer, int depth)
{
    if (m_at >= m_text.size()) {
        return;
    }
    // emplace does not overwrite; for a repeated key the earlier entries were forgotten before
    // this call, so the later value is recorded.
    m_mValues.emplace(pointer, m_at);
    const char c = m_text[m_at];
    // Beyond the limit only the container's own offset is kept, and its contents are skipped
    // without recursion.
    if ((c == '{' || c == '[') && depth >= kDeepestRecorded) {
        SkipNested();
    } else if (c == '{') {
        WalkObject(pointer, depth);
    } else if (c == '[') {
        WalkArray(pointer, depth);
    } else if (c == '"') {
        ReadString();
    } else {
        SkipScalar();
    }
}

void CManifestPositions::WalkObject(const std::string& pointer, int depth)
{
    ++m_at; // {
    SkipSpace();
    while (m_at < m_text.size() && m_text[m_at] != '}') {
        // The key's offset is that of its opening quote.
        const std::size_t keyAt = m_at;
        const std::string member = pointer + "/" + PointerToken(ReadString());
        const auto [known, fresh] = m_mKeys.emplace(member, keyAt);
        if (!fresh) {
            m_vDuplicates.push_back({member, known->second, keyAt});
            // The parser keeps the later value; so do the positions.
            known->second = keyAt;
            // The earlier value and everything recorded inside it are dropped. The keys under it
            // go too, but the member's own key entry stays, now pointing at the later key.
            Forget(m_mValues, member);
            Forget(m_mKeys, member + "/");
        }
        SkipSpace();
        // The colon is stepped over without checking, relying on the parser having accepted the
        // text.
        ++m_at; // :
        SkipSpace();
        Walk(member, depth + 1);
        SkipSpace();
        if (m_at < m_text.size() && m_text[m_at] == ',') {
            ++m_at;
            SkipSpace();
        }
    }
    ++m_at; // }
}

void CManifestPositions::WalkArray(const std::string& pointer, int depth)
{
    ++m_at; // [
    SkipSpace();
    for (std::size_t index = 0; m_at < m_text.size() && m_text[m_at] != ']'; ++index) {
        Walk(pointer + "/" + std::to_string(index), depth + 1);
        SkipSpace();
        if (m_at < m_text.size() && m_text[m_at] == ',') {
            ++m_at;
            SkipSpace();
        }
    }
    ++m_at; // ]
}

void CManifestPositions::SkipNested()
{
    int open = 0;
    do {
        const char c = m_text[m_at];
        if (c == '"') {
            // Strings are consumed whole so brackets inside them are not counted; continue skips
            // the increment because ReadString has already passed the closing quote.
            ReadString();
            continue;
        }
        if (c == '{' || c == '[') {
            ++open;
        } else if (c == '}' || c == ']') {
            --open;
        }
        ++m_at;
    } while (open > 0 && m_at < m_text.size());
}

std::string CManifestPositions::ReadString()
{
    std::string value;
    ++m_at; // opening quote
    while (m_at < m_text.size() && m_text[m_at] != '"') {
        if (m_text[m_at] != '\\') {
            value += m_text[m_at++];
            continue;
        }
        // A backslash at the very end of the text reads as an escaped backslash, and the cursor
        // still moves past both characters.
        const char escaped = m_at + 1 < m_text.size() ? m_text[m_at + 1] : '\\';
        m_at += 2;
        switch (escaped) {
        case 'b':
            value += '\b';
            break;
        case 'f':
            value += '\f';
            break;
        case 'n':
            value += '\n';
            break;
        case 'r':
            value += '\r';
            break;
        case 't':
            value += '\t';
            break;
        case 'u': {
            std::uint32_t cp = HexValue(m_text, m_at);
            m_at += 4;
            if (cp >= 0xD800 && cp <= 0xDBFF && m_text.compare(m_at, 2, "\\u") == 0) {
                const std::uint32_t low = HexValue(m_text, m_at + 2);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    m_at += 6;
                }
            }
            AppendUtf8(value, cp);
            break;
        }
        default: // " \ /
            value += escaped;
            break;
        }
    }
    ++m_at; // closing quote
    return value;
}

void CManifestPositions::SkipScalar()
{
    while (m_at < m_text.size()) {
        const char c = m_text[m_at];
        // Stops on, without consuming, the delimiter or space after a number, true, false or null.
        if (c == ',' || c == '}' || c == ']' || c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            return;
        }
        ++m_at;
    }
}

std::size_t CManifestPositions::Find(const std::map<std::string, std::size_t>& offsets,
                                     std::string pointer) const
{
    // Each miss drops the last segment, so "/splash/x", absent from both maps, falls back to
    // "/splash". At each level the given map is tried before the values, so Key prefers a key's
    // offset.
    for (;;) {
        const auto found = offsets.find(pointer);
        if (found != offsets.end()) {
            return found->second;
        }
        const auto value = m_mValues.find(pointer);
        if (value != m_mValues.end()) {
            return value->second;
        }
        // Reached only when nothing was recorded, as for empty text; offset 0 is then used.
        if (pointer.empty()) {
            return 0;
        }
        pointer.erase(pointer.rfind('/'));
    }
}

TextPosition CManifestPositions::Value(const std::string& pointer) const
{
    return At(Find(m_mValues, pointer));
}

TextPosition CManifestPositions::Key(const std::string& pointer) const
{
    return At(Find(m_mKeys, pointer));
}

} // namespace kiv::kivpack
