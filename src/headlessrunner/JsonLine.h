// The pieces of the runner's JSON output: one object per line, its members in the order added.
#pragma once

#include "commandshandler/MovieValue.h"

#include <string>

namespace kiv::headless {

// A JSON string: quotes, backslashes and control characters escaped, the rest as it is.
std::wstring JsonString(const std::wstring& strText);

// The value as a JSON value: undefined is null, a number the grammar reads but JSON does not
// (say "007") stays a string, dates are {"date": N} and XML {"xml": TEXT}.
std::wstring JsonValue(const kiv::bridge::MovieValue& value);

class CJsonObject
{
public:
    // Every output object starts with its type.
    explicit CJsonObject(const wchar_t* pType);

    CJsonObject& String(const wchar_t* pKey, const std::wstring& strValue);
    CJsonObject& Number(const wchar_t* pKey, long long value);
    // strJson must already be JSON text.
    CJsonObject& Raw(const wchar_t* pKey, const std::wstring& strJson);

    std::wstring Text() const { return m_strText + L"}"; }

private:
    std::wstring m_strText;
};

} // namespace kiv::headless
