/*
 * Turns raw command output into the bridge's value syntax. Each encoder first checks whether the
 * text starts and ends with a double quote. It strips one such pair where the kind needs bare
 * content, and escapes double quotes as "@q@" where the result is quoted or marked. Array encoders
 * split on caller-given delimiters through the string helper, then join the pieces with commas
 * inside brackets, quoting each piece only for string arrays. The class holds no state, so every
 * encoder depends only on its argument.
 */
#include "commandsplugin/CommandReturn.h"

#include "system/SysStringHelper.h"

#include <type_traits>
#include <vector>

// Shared by every thread without a lock: it must stay free of state.
static_assert(std::is_empty_v<CCommandReturn>);

namespace {

const wchar_t kQuoteEscape[] = L"@q@";

const CSysStringHelper& Strings()
{
    return CSysStringHelper::GetSingleton();
}

bool IsWrapped(const std::wstring& s)
{
    // A single double quote counts, since its front and back are the same character.
    return !s.empty() && s.front() == L'"' && s.back() == L'"';
}

// One wrapping pair; a lone double quote is its own pair and leaves nothing.
std::wstring Unwrapped(const std::wstring& s)
{
    if (!IsWrapped(s)) {
        return s;
    }
    // Only the lone quote reaches here, where substr(1, size - 2) would underflow.
    if (s.size() < 2) {
        return std::wstring();
    }
    return s.substr(1, s.size() - 2);
}

std::wstring EscapeQuotes(std::wstring s)
{
    Strings().Replace(s, L"\"", kQuoteEscape);
    return s;
}

std::vector<std::wstring> Split(const std::wstring& s, const std::wstring& delimiter)
{
    std::vector<std::wstring> fields;
    Strings().SplitByDelimiter(s, delimiter, fields, true);
    return fields;
}

std::wstring Bracketed(const std::vector<std::wstring>& elements)
{
    return L"[" + Strings().Join(elements, L",") + L"]";
}

// The element list of a string array: every field quoted, inner quotes escaped.
std::wstring QuotedFieldArray(const std::wstring& s, const std::wstring& delimiter)
{
    std::vector<std::wstring> fields = Split(s, delimiter);
    for (std::wstring& field : fields) {
        // For example, the field a"b becomes "a@q@b" with real quotes around it.
        field = L"\"" + EscapeQuotes(field) + L"\"";
    }
    return Bracketed(fields);
}

} // namespace

std::wstring CCommandReturn::kivString(const std::wstring& s) const
{
    // Only wrapped text is escaped, and its outer quotes are escaped too: "hi" in quotes gives
    // @q@hi@q@. Unwrapped text passes unchanged even if it contains quotes.
    return IsWrapped(s) ? EscapeQuotes(s) : s;
}

std::wstring CCommandReturn::kivNumber(const std::wstring& s) const
{
    return Unwrapped(s);
}

std::wstring CCommandReturn::kivBoolean(const std::wstring& s) const
{
    return Unwrapped(s);
}

std::wstring CCommandReturn::kivObject(const std::wstring& s) const
{
    // The quotes are added whatever the content, with no unwrapping or escaping.
    return L"\"" + s + L"\"";
}

std::wstring CCommandReturn::kivXML(const std::wstring& s) const
{
    if (s.empty()) {
        return std::wstring();
    }
    // Empty input stays empty rather than becoming an empty element. Otherwise one wrapping pair
    // is removed before the inner quotes are escaped.
    return L"<*>" + EscapeQuotes(Unwrapped(s)) + L"</*>";
}

std::wstring CCommandReturn::kivDate(const std::wstring& s) const
{
    if (s.empty()) {
        return std::wstring();
    }
    // For example, x in quotes gives #x#.
    return L"#" + Unwrapped(s) + L"#";
}

std::wstring CCommandReturn::kivArray(const std::wstring& s, const std::wstring& delimiter) const
{
    if (s.empty()) {
        // Empty input gives an empty array without consulting the splitter.
        return L"[]";
    }
    // The fields are joined bare by commas, with no quoting or escaping.
    return Bracketed(Split(Unwrapped(s), delimiter));
}

std::wstring CCommandReturn::kivArrayStr(const std::wstring& s, const std::wstring& delimiter) const
{
    if (s.empty()) {
        return L"[]";
    }
    return QuotedFieldArray(Unwrapped(s), delimiter);
}

std::wstring CCommandReturn::kivArrayStr2D(const std::wstring& s, const std::wstring& rowDelimiter,
                                           const std::wstring& columnDelimiter) const
{
    if (s.empty()) {
        return L"[]";
    }
    // The outer quotes are removed once from the whole text. Each row then becomes its own quoted
    // string array, so the result is an array of arrays.
    std::vector<std::wstring> rows = Split(Unwrapped(s), rowDelimiter);
    for (std::wstring& row : rows) {
        row = QuotedFieldArray(row, columnDelimiter);
    }
    return Bracketed(rows);
}
