// The words of a protocol line and the call texts built from them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kiv::headless {

// Whitespace-separated words; a double-quoted word may hold spaces, \" and \\. Empty when the
// line ends inside quotes.
std::optional<std::vector<std::wstring>> SplitWords(const std::wstring& strLine);

// The word as SplitWords reads it back: bare unless empty or holding white space or quotes
// (a bare backslash is taken literally).
std::wstring QuoteWord(const std::wstring& strWord);

// The player's XML invoke request: function name, the six-digit form id and the parameter text,
// XML-escaped inside their string elements.
std::wstring BuildInvokeRequest(const std::wstring& strFunction, int formId,
                                const std::wstring& strParameterText);

// The text of the first string element with the XML escapes undone; empty when there is none.
std::wstring FirstStringElement(const std::wstring& strXml);

} // namespace kiv::headless
