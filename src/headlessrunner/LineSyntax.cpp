#include "headlessrunner/LineSyntax.h"

#include "commandshandler/BridgeTokens.h"
#include "commandshandler/PlayerXml.h"

namespace kiv::headless {

namespace tokens = kiv::bridge::tokens;

namespace {

bool IsSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

} // namespace

std::optional<std::vector<std::wstring>> SplitWords(const std::wstring& strLine)
{
    std::vector<std::wstring> vWords;
    std::size_t at = 0;
    while (true) {
        while (at < strLine.size() && IsSpace(strLine[at])) {
            ++at;
        }
        if (at == strLine.size()) {
            return vWords;
        }
        std::wstring strWord;
        bool bQuoted = false;
        while (at < strLine.size() && (bQuoted || !IsSpace(strLine[at]))) {
            const wchar_t c = strLine[at++];
            if (c == L'"') {
                bQuoted = !bQuoted;
            } else if (bQuoted && c == L'\\' && at < strLine.size() &&
                       (strLine[at] == L'"' || strLine[at] == L'\\')) {
                strWord += strLine[at++];
            } else {
                strWord += c;
            }
        }
        if (bQuoted) {
            return std::nullopt;
        }
        vWords.push_back(strWord);
    }
}

std::wstring QuoteWord(const std::wstring& strWord)
{
    bool bBare = !strWord.empty();
    for (wchar_t c : strWord) {
        if (IsSpace(c) || c == L'"') {
            bBare = false;
        }
    }
    if (bBare) {
        return strWord;
    }
    std::wstring strOut = L"\"";
    for (wchar_t c : strWord) {
        if (c == L'"' || c == L'\\') {
            strOut += L'\\';
        }
        strOut += c;
    }
    return strOut + L"\"";
}

std::wstring BuildInvokeRequest(const std::wstring& strFunction, int formId,
                                const std::wstring& strParameterText)
{
    std::wstring strId = std::to_wstring(formId < 0 ? 0 : formId);
    if (strId.size() < 6) {
        strId.insert(0, 6 - strId.size(), L'0');
    }
    return bridge::BuildPlayerInvoke(strFunction, {strId, strParameterText});
}

std::wstring FirstStringElement(const std::wstring& strXml)
{
    const std::size_t start = strXml.find(tokens::kStringStart);
    if (start == std::wstring::npos) {
        return std::wstring();
    }
    const std::size_t from = start + tokens::Length(tokens::kStringStart);
    const std::size_t end = strXml.rfind(tokens::kStringEnd);
    if (end == std::wstring::npos || end < from) {
        return std::wstring();
    }
    return bridge::UndoPlayerXmlEscapes(strXml.substr(from, end - from));
}

} // namespace kiv::headless
