#include "headlessrunner/HeadlessOutput.h"

#include "commandshandler/BridgeTokens.h"
#include "commandshandler/DescriptionTokens.h"
#include "commandshandler/MovieValue.h"
#include "commandshandler/ResultEncoder.h"
#include "headlessrunner/JsonLine.h"
#include "headlessrunner/LineSyntax.h"
#include "system/SysStringHelper.h"

#include <optional>

namespace {

using kiv::headless::CJsonObject;
using kiv::headless::JsonString;
using kiv::headless::JsonValue;
namespace bridge = kiv::bridge;

std::vector<std::wstring> Split(const std::wstring& strText, const std::wstring& strSeparator)
{
    std::vector<std::wstring> vPieces;
    CSysStringHelper::GetSingleton().SplitByDelimiter(strText, strSeparator, vPieces, true);
    return vPieces;
}

std::wstring JsonStrings(const std::vector<std::wstring>& vTexts, std::size_t first = 0)
{
    std::wstring strOut = L"[";
    for (std::size_t i = first; i < vTexts.size(); ++i) {
        strOut += (i > first ? L"," : L"") + JsonString(vTexts[i]);
    }
    return strOut + L"]";
}

// A value the movie's grammar reads whole becomes that value; names and other bare text stay
// strings.
std::wstring PropertyValue(const std::wstring& strValue)
{
    const std::optional<bridge::MovieValue> value = bridge::DecodeWholeMovieValue(strValue);
    return value ? JsonValue(*value) : JsonString(strValue);
}

// The four fields the movie's event dispatcher receives: name, object path, instance id and the
// property list.
std::wstring DispatchedEvent(const std::vector<std::wstring>& vFields)
{
    namespace tokens = kiv::description::tokens;
    std::wstring strProperties = L"{";
    if (!vFields[4].empty()) {
        bool bFirst = true;
        for (const std::wstring& strProperty : Split(vFields[4], tokens::kPropertyEnd)) {
            const std::size_t at = strProperty.find(tokens::kFieldSeparator);
            const std::wstring strKey = strProperty.substr(0, at);
            const std::wstring strValue =
                at == std::wstring::npos
                    ? std::wstring()
                    : strProperty.substr(at + kiv::bridge::tokens::Length(tokens::kFieldSeparator));
            strProperties +=
                (bFirst ? L"" : L",") + JsonString(strKey) + L":" + PropertyValue(strValue);
            bFirst = false;
        }
    }
    strProperties += L"}";
    return L"{\"name\":" + JsonString(vFields[1]) + L",\"object\":" + JsonString(vFields[2]) +
           L",\"instance\":" + JsonString(vFields[3]) + L",\"properties\":" + strProperties + L"}";
}

} // namespace

CHeadlessOutput& CHeadlessOutput::GetSingleton()
{
    static CHeadlessOutput output;
    return output;
}

void CHeadlessOutput::Form(int id, const std::wstring& strName)
{
    WriteLine(IsJson() ? CJsonObject(L"form").Number(L"id", id).String(L"name", strName).Text()
                       : L"form " + std::to_wstring(id) + L" " + kiv::headless::QuoteWord(strName));
}

void CHeadlessOutput::Event(int formId, const std::wstring& strFunctionCall)
{
    if (!IsJson()) {
        WriteLine(L"event " + std::to_wstring(formId) + L" " + strFunctionCall);
        return;
    }
    const std::vector<std::wstring> vFields =
        Split(strFunctionCall, bridge::tokens::kFieldSeparator);
    CJsonObject line(L"event");
    line.Number(L"form", formId)
        .String(L"function", vFields.empty() ? std::wstring() : vFields[0])
        .Raw(L"arguments", JsonStrings(vFields, 1));
    if (vFields.size() == 5 && vFields[0] == bridge::tokens::kDispatchEventFunction) {
        line.Raw(L"event", DispatchedEvent(vFields));
    }
    WriteLine(line.Text());
}

void CHeadlessOutput::Box(unsigned flags, const std::wstring& strCaption,
                          const std::wstring& strMessage)
{
    WriteLine(IsJson() ? CJsonObject(L"box")
                             .Number(L"flags", flags)
                             .String(L"caption", strCaption)
                             .String(L"message", strMessage)
                             .Text()
                       : L"box " + std::to_wstring(flags) + L" " + strCaption + L": " + strMessage);
}

void CHeadlessOutput::Result(const std::wstring& strEncoded, bool bBackslashesDoubled)
{
    if (!IsJson()) {
        WriteLine(L"result " + bridge::WrapInStringElement(strEncoded));
        return;
    }
    CJsonObject line(L"result");
    line.String(L"encoded", strEncoded);
    std::wstring strText = bridge::UndoPlayerXmlEscapes(strEncoded);
    // Doubled the same way for every movie, a backslash in a value reads as itself.
    if (!bBackslashesDoubled) {
        CSysStringHelper::GetSingleton().Replace(strText, L"\\", L"\\\\");
    }
    if (const std::optional<bridge::MovieValue> value = bridge::DecodeWholeMovieValue(strText)) {
        line.Raw(L"value", JsonValue(*value));
    }
    WriteLine(line.Text());
}

void CHeadlessOutput::State(int formId,
                            const std::vector<std::pair<std::wstring, std::wstring>>& vFields)
{
    std::wstring strText;
    for (const auto& [strKey, strValue] : vFields) {
        if (IsJson()) {
            strText +=
                (strText.empty() ? L"" : L",") + JsonString(strKey) + L":" + JsonString(strValue);
        } else {
            strText += L" " + strKey + L"=" + kiv::headless::QuoteWord(strValue);
        }
    }
    WriteLine(IsJson() ? CJsonObject(L"state")
                             .Number(L"form", formId)
                             .Raw(L"fields", L"{" + strText + L"}")
                             .Text()
                       : L"state" + strText);
}

void CHeadlessOutput::Forms(const std::vector<std::pair<int, std::wstring>>& vForms)
{
    std::wstring strText;
    for (const auto& [id, strName] : vForms) {
        if (IsJson()) {
            strText += (strText.empty() ? L"" : L",") +
                       CJsonObject(L"form").Number(L"id", id).String(L"name", strName).Text();
        } else {
            strText += L" " + std::to_wstring(id) + L"=" + kiv::headless::QuoteWord(strName);
        }
    }
    WriteLine(IsJson() ? CJsonObject(L"forms").Raw(L"forms", L"[" + strText + L"]").Text()
                       : L"forms" + strText);
}

void CHeadlessOutput::Echo(const std::wstring& strText)
{
    WriteLine(IsJson() ? CJsonObject(L"echo").String(L"text", strText).Text() : L"echo " + strText);
}

void CHeadlessOutput::Error(const std::wstring& strMessage)
{
    WriteLine(IsJson() ? CJsonObject(L"error").String(L"message", strMessage).Text()
                       : L"error " + strMessage);
}

void CHeadlessOutput::Trace(const std::wstring& strText)
{
    WriteLine(IsJson() ? CJsonObject(L"trace").String(L"text", strText).Text()
                       : L"trace " + strText);
}

void CHeadlessOutput::Exit(int code)
{
    WriteLine(IsJson() ? CJsonObject(L"exit").Number(L"code", code).Text()
                       : L"exit " + std::to_wstring(code));
}

void CHeadlessOutput::WriteLine(const std::wstring& strLine)
{
    std::wstring strSafe;
    strSafe.reserve(strLine.size() + 1);
    for (wchar_t c : strLine) {
        if (c == L'\r') {
            strSafe += L"&#13;";
        } else if (c == L'\n') {
            strSafe += L"&#10;";
        } else {
            strSafe += c;
        }
    }
    std::string strBytes = CSysStringHelper::GetSingleton().ToUTF8Replacing(strSafe);
    strBytes += '\n';
    std::lock_guard<std::mutex> lock(m_mutex);
    std::fwrite(strBytes.data(), 1, strBytes.size(), stdout);
    std::fflush(stdout);
}

void WriteText(std::FILE* pStream, const std::wstring& strText)
{
    const std::string strBytes = CSysStringHelper::GetSingleton().ToUTF8Replacing(strText);
    std::fwrite(strBytes.data(), 1, strBytes.size(), pStream);
    std::fflush(pStream);
}
