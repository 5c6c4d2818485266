/*
 * Decodes the value grammar with a recursive-descent reader that moves one position through a text
 * it only references. Read skips white space and comments, then picks a sub-reader by the next
 * character, and each sub-reader advances past what it consumed. Arrays and objects call Read for
 * every element, so values nest. Malformed input gives Undefined, and a malformed element makes
 * its whole array or object Undefined.
 */
#include "commandshandler/MovieValue.h"

#include <cwctype>

namespace kiv::bridge {

namespace {

void ReplaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to)
{
    // The search resumes after the inserted text, so a replacement is never searched again;
    // "@q@@q@" gives two quotes.
    for (std::size_t at = text.find(from); at != std::wstring::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// Accepts either case; -1 marks any other character.
int HexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9') {
        return c - L'0';
    }
    if (c >= L'a' && c <= L'f') {
        return c - L'a' + 10;
    }
    if (c >= L'A' && c <= L'F') {
        return c - L'A' + 10;
    }
    return -1;
}

class CValueReader
{
public:
    explicit CValueReader(const std::wstring& text) : m_strText(text) {}

    MovieValue Read()
    {
        SkipSpaceAndComments();
        // Empty text, or text holding only space and comments, gives Undefined.
        if (AtEnd()) {
            return MovieValue{};
        }
        switch (Peek()) {
        case L'{':
            return ReadObject();
        case L'[':
            return ReadArray();
        case L'"':
            return ReadString();
        case L'#':
            return ReadDate();
        case L'<':
            return ReadXml();
        // The first letter only picks the word; ReadWord then needs the whole word, so "tru" is
        // Undefined. What follows is not checked, so "trueX" reads as true with "X" left over.
        case L't':
            return ReadWord(L"true", MovieValue::Kind::Boolean);
        case L'f':
            return ReadWord(L"false", MovieValue::Kind::Boolean);
        case L'n':
            return ReadWord(L"null", MovieValue::Kind::Null);
        default:
            // Any other character, a stray comma for instance, gives Undefined without advancing.
            if (Peek() == L'-' || std::iswdigit(static_cast<wint_t>(Peek()))) {
                return ReadNumber();
            }
            return MovieValue{};
        }
    }

    bool AtEndAfterSpace()
    {
        SkipSpaceAndComments();
        return AtEnd();
    }

private:
    bool AtEnd() const { return m_nPos >= m_strText.size(); }
    // Does no bounds check; every caller tests AtEnd first.
    wchar_t Peek() const { return m_strText[m_nPos]; }
    bool LookingAt(const std::wstring& s) const
    {
        // compare stops at the end of the text, so a word that the end cuts short does not match.
        return m_strText.compare(m_nPos, s.size(), s) == 0;
    }

    void SkipSpaceAndComments()
    {
        while (!AtEnd()) {
            if (std::iswspace(static_cast<wint_t>(Peek()))) {
                ++m_nPos;
            } else if (LookingAt(L"//")) {
                const std::size_t end = m_strText.find(L'\n', m_nPos);
                // A line comment is skipped through its newline. An unterminated line or block
                // comment runs to the end of the text.
                m_nPos = end == std::wstring::npos ? m_strText.size() : end + 1;
            } else if (LookingAt(L"/*")) {
                const std::size_t end = m_strText.find(L"*/", m_nPos + 2);
                m_nPos = end == std::wstring::npos ? m_strText.size() : end + 2;
            } else {
                return;
            }
        }
    }

    MovieValue ReadWord(const std::wstring& word, MovieValue::Kind kind)
    {
        if (!LookingAt(word)) {
            return MovieValue{};
        }
        m_nPos += word.size();
        // Null keeps empty text, while a Boolean keeps its word as the text.
        return MovieValue{kind, kind == MovieValue::Kind::Null ? L"" : word, {}, {}};
    }

    // Takes an optional minus and then any run of digits and dots, as written: "-", "1.2.3" and
    // "-." all become Number text. Exponents are not read, so "1e5" stops after the 1 and leaves
    // "e5".
    MovieValue ReadNumber()
    {
        const std::size_t start = m_nPos;
        if (Peek() == L'-') {
            ++m_nPos;
        }
        while (!AtEnd() && (std::iswdigit(static_cast<wint_t>(Peek())) || Peek() == L'.')) {
            ++m_nPos;
        }
        return MovieValue{
            MovieValue::Kind::Number, m_strText.substr(start, m_nPos - start), {}, {}};
    }

    // Starts on the opening quote. The escapes b, f, n, r, t and u are translated. Any other
    // escaped character stands for itself, so a backslash before a quote puts the quote in the
    // value instead of ending the string.
    MovieValue ReadString()
    {
        ++m_nPos;
        std::wstring value;
        while (!AtEnd() && Peek() != L'"') {
            wchar_t c = m_strText[m_nPos++];
            // A backslash as the last character is kept as it is; the string then has no closing
            // quote and is Undefined.
            if (c == L'\\' && !AtEnd()) {
                c = m_strText[m_nPos++];
                switch (c) {
                case L'b':
                    c = L'\b';
                    break;
                case L'f':
                    c = L'\f';
                    break;
                case L'n':
                    c = L'\n';
                    break;
                case L'r':
                    c = L'\r';
                    break;
                case L't':
                    c = L'\t';
                    break;
                case L'u':
                    if (!ReadHexUnit(c)) {
                        return MovieValue{};
                    }
                    break;
                default:
                    break;
                }
            }
            value += c;
        }
        // A missing closing quote makes the string Undefined.
        if (AtEnd()) {
            return MovieValue{};
        }
        ++m_nPos;
        // This runs after the escapes are decoded, so an "@q@" spelled partly with u escapes
        // becomes a quote as well.
        ReplaceAll(value, L"@q@", L"\"");
        return MovieValue{MovieValue::Kind::String, value, {}, {}};
    }

    // The four hex digits after a backslash and "u"; a driver's text may hold anything there. A
    // surrogate pair written as two escapes is one character where wide text is UTF-32.
    bool ReadHexUnit(wchar_t& c)
    {
        unsigned unit = 0;
        if (!ReadHexDigits(unit)) {
            return false;
        }
        // A pair is tried only when wchar_t is 32 bits and a high surrogate is followed at once by
        // another u escape. Example: D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
        // 0x1F600.
        if (sizeof(wchar_t) == 4 && unit >= 0xD800 && unit <= 0xDBFF && LookingAt(L"\\u")) {
            const std::size_t pairStart = m_nPos;
            m_nPos += 2;
            unsigned low = 0;
            if (ReadHexDigits(low) && low >= 0xDC00 && low <= 0xDFFF) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            } else {
                // When the second escape is not a low surrogate, the reader rewinds so it is read
                // as its own escape, and the high surrogate stays a single character.
                m_nPos = pairStart;
            }
        }
        c = static_cast<wchar_t>(unit);
        return true;
    }

    bool ReadHexDigits(unsigned& unit)
    {
        // m_nPos never passes the size here, so the subtraction cannot wrap; fewer than four
        // characters left fails.
        if (m_strText.size() - m_nPos < 4) {
            return false;
        }
        unit = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const int digit = HexDigit(m_strText[m_nPos + i]);
            if (digit < 0) {
                // A character that is not a hex digit fails before m_nPos moves.
                return false;
            }
            unit = unit * 16 + static_cast<unsigned>(digit);
        }
        m_nPos += 4;
        return true;
    }

    MovieValue ReadDate()
    {
        // Everything up to the next "#" is taken unchecked, so "##" gives a Date with empty text.
        const std::size_t end = m_strText.find(L'#', m_nPos + 1);
        if (end == std::wstring::npos) {
            return MovieValue{};
        }
        MovieValue value{
            MovieValue::Kind::Date, m_strText.substr(m_nPos + 1, end - m_nPos - 1), {}, {}};
        m_nPos = end + 1;
        return value;
    }

    MovieValue ReadXml()
    {
        // Only the exact opener is accepted, and the value runs to the first closer, so these
        // values cannot nest.
        const std::wstring open = L"<*>";
        const std::wstring close = L"</*>";
        const std::size_t end = m_strText.find(close, m_nPos);
        if (!LookingAt(open) || end == std::wstring::npos) {
            return MovieValue{};
        }
        MovieValue value{MovieValue::Kind::Xml,
                         m_strText.substr(m_nPos + open.size(), end - m_nPos - open.size()),
                         {},
                         {}};
        m_nPos = end + close.size();
        return value;
    }

    MovieValue ReadArray()
    {
        ++m_nPos;
        MovieValue array{MovieValue::Kind::Array, L"", {}, {}};
        SkipSpaceAndComments();
        // An empty array needs "]" directly after space or comments.
        if (!AtEnd() && Peek() == L']') {
            ++m_nPos;
            return array;
        }
        while (!AtEnd()) {
            // Read does not consume a "]", so "[1,]" gives an array of 1 and an Undefined element
            // instead of failing.
            array.elements.push_back(Read());
            SkipSpaceAndComments();
            if (AtEnd()) {
                break;
            }
            const wchar_t c = m_strText[m_nPos++];
            if (c == L']') {
                return array;
            }
            if (c != L',') {
                break;
            }
        }
        // Reached when the text ends, or when something other than "," or "]" follows an element:
        // the whole array is Undefined.
        return MovieValue{};
    }

    MovieValue ReadObject()
    {
        ++m_nPos;
        MovieValue object{MovieValue::Kind::Object, L"", {}, {}};
        SkipSpaceAndComments();
        if (!AtEnd() && Peek() == L'}') {
            ++m_nPos;
            return object;
        }
        while (!AtEnd()) {
            const MovieValue key = Read();
            SkipSpaceAndComments();
            // A key must decode as a string, so "{a:1}" is Undefined; the character after the key
            // is consumed even when it is not a colon.
            if (key.kind != MovieValue::Kind::String || AtEnd() || m_strText[m_nPos++] != L':') {
                break;
            }
            // Keys and elements grow in step, so keys[i] names elements[i]; a duplicate key is
            // kept in its own place.
            object.keys.push_back(key.text);
            object.elements.push_back(Read());
            SkipSpaceAndComments();
            if (AtEnd()) {
                break;
            }
            const wchar_t c = m_strText[m_nPos++];
            if (c == L'}') {
                return object;
            }
            if (c != L',') {
                break;
            }
        }
        return MovieValue{};
    }

    // Only a reference is held; each decode function keeps the reader for a single call over a
    // text that outlives it.
    const std::wstring& m_strText;
    std::size_t m_nPos = 0;
};

} // namespace

MovieValue DecodeMovieValue(const std::wstring& text)
{
    // Anything after the first value is ignored, so "1 2" gives 1.
    return CValueReader(text).Read();
}

std::optional<MovieValue> DecodeWholeMovieValue(const std::wstring& text)
{
    CValueReader reader(text);
    MovieValue value = reader.Read();
    // An Undefined first value fails even when nothing follows it.
    if (value.kind == MovieValue::Kind::Undefined || !reader.AtEndAfterSpace()) {
        return std::nullopt;
    }
    return value;
}

MovieValue ReceiveResult(const std::wstring& encodedResult)
{
    // The XML escapes are undone first, so characters that were escaped take part in the grammar.
    return DecodeMovieValue(UndoPlayerXmlEscapes(encodedResult));
}

} // namespace kiv::bridge
