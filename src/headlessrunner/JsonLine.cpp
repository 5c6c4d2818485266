#include "headlessrunner/JsonLine.h"

namespace kiv::headless {

namespace {

using kiv::bridge::MovieValue;

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// JSON's number grammar without exponent, which the movie's grammar does not read either.
bool IsJsonNumber(const std::wstring& strText)
{
    std::size_t at = strText.size() > 0 && strText[0] == L'-' ? 1 : 0;
    const std::size_t intStart = at;
    while (at < strText.size() && IsDigit(strText[at])) {
        ++at;
    }
    const std::size_t intLength = at - intStart;
    if (intLength == 0 || (intLength > 1 && strText[intStart] == L'0')) {
        return false;
    }
    if (at < strText.size() && strText[at] == L'.') {
        const std::size_t fractionStart = ++at;
        while (at < strText.size() && IsDigit(strText[at])) {
            ++at;
        }
        if (at == fractionStart) {
            return false;
        }
    }
    return at == strText.size();
}

std::wstring NumberOrString(const std::wstring& strText)
{
    return IsJsonNumber(strText) ? strText : JsonString(strText);
}

} // namespace

std::wstring JsonString(const std::wstring& strText)
{
    std::wstring strOut = L"\"";
    for (wchar_t c : strText) {
        switch (c) {
        case L'"':
            strOut += L"\\\"";
            break;
        case L'\\':
            strOut += L"\\\\";
            break;
        case L'\n':
            strOut += L"\\n";
            break;
        case L'\r':
            strOut += L"\\r";
            break;
        case L'\t':
            strOut += L"\\t";
            break;
        default:
            if (static_cast<unsigned>(c) < 0x20) {
                const wchar_t* const kHex = L"0123456789abcdef";
                strOut += L"\\u00";
                strOut += kHex[static_cast<unsigned>(c) >> 4];
                strOut += kHex[static_cast<unsigned>(c) & 0xF];
            } else {
                strOut += c;
            }
        }
    }
    return strOut + L"\"";
}

std::wstring JsonValue(const MovieValue& value)
{
    switch (value.kind) {
    case MovieValue::Kind::Undefined:
    case MovieValue::Kind::Null:
        return L"null";
    case MovieValue::Kind::Boolean:
        return value.text == L"true" ? L"true" : L"false";
    case MovieValue::Kind::Number:
        return NumberOrString(value.text);
    case MovieValue::Kind::String:
        return JsonString(value.text);
    case MovieValue::Kind::Date:
        return L"{\"date\":" + NumberOrString(value.text) + L"}";
    case MovieValue::Kind::Xml:
        return L"{\"xml\":" + JsonString(value.text) + L"}";
    case MovieValue::Kind::Array: {
        std::wstring strOut = L"[";
        for (std::size_t i = 0; i < value.elements.size(); ++i) {
            strOut += (i > 0 ? L"," : L"") + JsonValue(value.elements[i]);
        }
        return strOut + L"]";
    }
    case MovieValue::Kind::Object: {
        std::wstring strOut = L"{";
        for (std::size_t i = 0; i < value.elements.size() && i < value.keys.size(); ++i) {
            strOut += (i > 0 ? L"," : L"") + JsonString(value.keys[i]) + L":" +
                      JsonValue(value.elements[i]);
        }
        return strOut + L"}";
    }
    }
    return L"null";
}

CJsonObject::CJsonObject(const wchar_t* pType) : m_strText(L"{\"type\":" + JsonString(pType)) {}

CJsonObject& CJsonObject::String(const wchar_t* pKey, const std::wstring& strValue)
{
    return Raw(pKey, JsonString(strValue));
}

CJsonObject& CJsonObject::Number(const wchar_t* pKey, long long value)
{
    return Raw(pKey, std::to_wstring(value));
}

CJsonObject& CJsonObject::Raw(const wchar_t* pKey, const std::wstring& strJson)
{
    m_strText += L"," + JsonString(pKey) + L":" + strJson;
    return *this;
}

} // namespace kiv::headless
