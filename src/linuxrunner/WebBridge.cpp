/*
 * Serves the host side of the page's channel. It classifies request paths of the custom scheme,
 * turns escaped URL paths into checked names, reads the JSON arrays the page posts, and writes
 * text back as JavaScript literals. ClassifySchemePath picks a target kind from the path's prefix
 * and fills in the file name, font index or form id. File paths pass through SplitUrlPath, which
 * decodes escapes and refuses empty, ".", ".." and NUL parts. CPageCallReader parses a flat array
 * of strings into wide text; ParsePageCall names its first three items, and ParsePageItems returns
 * them all. BuildInvokeRequest and AnswerForMovie convert to and from the player's XML form, and
 * ContentTypeFor maps an extension to a media type.
 */
#include "linuxrunner/WebBridge.h"

#include "commandshandler/PlayerXml.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace kiv::linuxhost {

namespace {

// Letters, digits, '.', '_' and '-' only, with no leading dot: no separator, no escape and no
// hidden or ".." name can get through.
bool IsPlainFileName(const std::string& strName)
{
    if (strName.empty() || strName[0] == '.') {
        return false;
    }
    for (const char c : strName) {
        const auto u = static_cast<unsigned char>(c);
        if (!(std::isalnum(u) != 0 || c == '.' || c == '_' || c == '-')) {
            return false;
        }
    }
    return true;
}

bool EndsWith(const std::string& strText, const std::string& strEnd)
{
    return strText.size() >= strEnd.size() &&
           strText.compare(strText.size() - strEnd.size(), strEnd.size(), strEnd) == 0;
}

// Gives -1 for anything that is not a hexadecimal digit, which the caller treats as a malformed
// escape.
int HexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The parts between any of pSeparators after the escapes are undone: an escaped separator
// separates too, so no part can hide one.
bool SplitUrlPath(const std::string& strEscaped, const char* pSeparators,
                  std::vector<std::string>& vParts, std::string& strError)
{
    std::string strPart;
    const auto endPart = [&]() {
        // Empty parts are refused, so "a//b" or a trailing separator fails, as do "." and "..".
        if (strPart.empty() || strPart == "." || strPart == "..") {
            strError = strPart.empty() ? "an empty part in the name"
                                       : "a \"" + strPart + "\" part in the name";
            return false;
        }
        vParts.push_back(std::move(strPart));
        strPart.clear();
        return true;
    };
    for (std::size_t i = 0; i < strEscaped.size(); ++i) {
        char c = strEscaped[i];
        if (c == '%') {
            // Two characters must follow the '%'. Example: "a%2Fb" decodes the escape to '/' and
            // then splits into "a" and "b", and "%2e%2e" decodes to ".." and is refused.
            const int high = i + 2 < strEscaped.size() ? HexValue(strEscaped[i + 1]) : -1;
            const int low = high >= 0 ? HexValue(strEscaped[i + 2]) : -1;
            // Testing low alone is enough, because low stays -1 whenever high is invalid.
            if (low < 0) {
                strError = "a malformed escape in the name";
                return false;
            }
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        // A NUL is refused whether written plainly or as "%00".
        if (c == '\0') {
            strError = "a NUL in the name";
            return false;
        }
        if (std::strchr(pSeparators, c) != nullptr) {
            if (!endPart()) {
                return false;
            }
        } else {
            strPart += c;
        }
    }
    // The end of the input closes the last part, so an empty input fails with "an empty part".
    return endPart();
}

} // namespace

bool FileNameFromUrlPath(const std::string& strEscaped, std::string& strName, std::string& strError)
{
    std::vector<std::string> vParts;
    // Both slash and backslash separate, so "a%5Cb" and "a\\b" both become "a/b".
    if (!SplitUrlPath(strEscaped, "/\\", vParts, strError)) {
        return false;
    }
    strName.clear();
    for (const std::string& strPart : vParts) {
        strName += (strName.empty() ? "" : "/") + strPart;
    }
    return true;
}

namespace {

// Reads the flat JSON array of strings a page sends, straight into wide text: no tree, so a
// body of nested brackets costs nothing, and each argument is copied once.
class CPageCallReader
{
public:
    // Only a view is held, so the body must outlive the reader.
    explicit CPageCallReader(std::string_view body) : m_body(body) {}

    // Accepts exactly '[' string (',' string)* ']' with JSON whitespace around the tokens. An
    // empty array, other value types and trailing text are all refused, so on success vItems holds
    // at least one item.
    bool Read(std::vector<std::wstring>& vItems)
    {
        SkipSpace();
        if (!Take('[')) {
            return false;
        }
        SkipSpace();
        if (Take(']')) {
            return false;
        }
        for (;;) {
            SkipSpace();
            std::wstring strItem;
            if (!ReadString(strItem)) {
                return false;
            }
            vItems.push_back(std::move(strItem));
            SkipSpace();
            if (Take(']')) {
                break;
            }
            if (!Take(',')) {
                return false;
            }
        }
        SkipSpace();
        // Nothing but whitespace may follow the closing bracket.
        return m_at == m_body.size();
    }

private:
    bool Take(char c)
    {
        if (m_at < m_body.size() && m_body[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }

    void SkipSpace()
    {
        while (m_at < m_body.size() && (m_body[m_at] == ' ' || m_body[m_at] == '\t' ||
                                        m_body[m_at] == '\n' || m_body[m_at] == '\r')) {
            ++m_at;
        }
    }

    // Where wchar_t has two bytes, characters above the BMP become a surrogate pair. Example:
    // U+1F600 leaves 0xF600 after the subtraction, giving D83D and DE00.
    static void Append(std::wstring& strOut, std::uint32_t code)
    {
        if constexpr (sizeof(wchar_t) == 2) {
            if (code >= 0x10000) {
                code -= 0x10000;
                strOut += static_cast<wchar_t>(0xd800 + (code >> 10));
                strOut += static_cast<wchar_t>(0xdc00 + (code & 0x3ff));
                return;
            }
        }
        strOut += static_cast<wchar_t>(code);
    }

    bool ReadHex4(std::uint32_t& value)
    {
        // m_at never passes the end, so this subtraction cannot wrap.
        if (m_body.size() - m_at < 4) {
            return false;
        }
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = m_body[m_at++];
            value <<= 4;
            if (c >= '0' && c <= '9') {
                value |= static_cast<std::uint32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                value |= static_cast<std::uint32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                value |= static_cast<std::uint32_t>(c - 'A' + 10);
            } else {
                return false;
            }
        }
        return true;
    }

    bool ReadEscape(std::wstring& strOut)
    {
        if (m_at >= m_body.size()) {
            return false;
        }
        const char c = m_body[m_at++];
        switch (c) {
        case '"':
        case '\\':
        case '/':
            strOut += static_cast<wchar_t>(c);
            return true;
        case 'b':
            strOut += L'\b';
            return true;
        case 'f':
            strOut += L'\f';
            return true;
        case 'n':
            strOut += L'\n';
            return true;
        case 'r':
            strOut += L'\r';
            return true;
        case 't':
            strOut += L'\t';
            return true;
        case 'u':
            break;
        default:
            return false;
        }
        std::uint32_t code = 0;
        // A low surrogate with no high one before it is refused.
        if (!ReadHex4(code) || (code >= 0xdc00 && code <= 0xdfff)) {
            return false;
        }
        if (code >= 0xd800 && code <= 0xdbff) {
            // Only a whole pair is a character; a lone half is not text.
            std::uint32_t low = 0;
            if (!Take('\\') || !Take('u') || !ReadHex4(low) || low < 0xdc00 || low > 0xdfff) {
                return false;
            }
            code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
        }
        Append(strOut, code);
        return true;
    }

    // One UTF-8 character; malformed and overlong forms are refused.
    bool ReadUtf8(std::wstring& strOut)
    {
        // Called only from ReadString, with m_at inside the body and a byte of 0x80 or above.
        const auto lead = static_cast<unsigned char>(m_body[m_at++]);
        int extra = 0;
        std::uint32_t code = 0;
        // 0xC0 and 0xC1 could only start overlong forms, 0x80 to 0xBF are continuation bytes, and
        // 0xF5 and above lie beyond U+10FFFF, so all of them fail the branches below.
        if (lead >= 0xc2 && lead <= 0xdf) {
            extra = 1;
            code = lead & 0x1fU;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            extra = 2;
            code = lead & 0x0fU;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            extra = 3;
            code = lead & 0x07U;
        } else {
            return false;
        }
        if (m_body.size() - m_at < static_cast<std::size_t>(extra)) {
            return false;
        }
        for (int i = 0; i < extra; ++i) {
            const auto next = static_cast<unsigned char>(m_body[m_at++]);
            if ((next & 0xc0U) != 0x80U) {
                return false;
            }
            code = (code << 6) | (next & 0x3fU);
        }
        // Example: E0 80 80 decodes to 0, below 0x800, and is refused as overlong. ED A0 80
        // decodes to the surrogate D800, and F4 90 80 80 goes above 0x10FFFF; both are refused.
        const std::uint32_t least = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
        if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) {
            return false;
        }
        Append(strOut, code);
        return true;
    }

    bool ReadString(std::wstring& strOut)
    {
        if (!Take('"')) {
            return false;
        }
        // A first guess that is right for ASCII text, the bridge's usual.
        std::size_t end = m_at;
        while (end < m_body.size() && m_body[end] != '"' && m_body[end] != '\\') {
            ++end;
        }
        strOut.reserve(end - m_at);
        while (m_at < m_body.size()) {
            const auto c = static_cast<unsigned char>(m_body[m_at]);
            if (c == '"') {
                ++m_at;
                return true;
            }
            // JSON requires control characters inside strings to be escaped, so a raw one is
            // refused.
            if (c < 0x20) {
                return false;
            }
            if (c == '\\') {
                ++m_at;
                if (!ReadEscape(strOut)) {
                    return false;
                }
            } else if (c < 0x80) {
                strOut += static_cast<wchar_t>(c);
                ++m_at;
            } else if (!ReadUtf8(strOut)) {
                return false;
            }
        }
        // Reaching here means the body ended before the closing quote.
        return false;
    }

    std::string_view m_body;
    std::size_t m_at = 0;
};

} // namespace

std::optional<SPageCall> ParsePageCall(std::string_view body)
{
    std::vector<std::wstring> vItems;
    if (!CPageCallReader(body).Read(vItems)) {
        return std::nullopt;
    }
    SPageCall call;
    // Read guarantees a first item. A missing form id or missing parameters stay empty, and items
    // after the third are dropped.
    call.strFunction = std::move(vItems[0]);
    if (vItems.size() > 1) {
        call.strFormId = std::move(vItems[1]);
    }
    if (vItems.size() > 2) {
        call.strParameters = std::move(vItems[2]);
    }
    return call;
}

std::optional<std::vector<std::wstring>> ParsePageItems(std::string_view body)
{
    std::vector<std::wstring> vItems;
    if (!CPageCallReader(body).Read(vItems)) {
        return std::nullopt;
    }
    return vItems;
}

std::wstring BuildInvokeRequest(const SPageCall& call)
{
    return bridge::BuildPlayerInvoke(call.strFunction, {call.strFormId, call.strParameters});
}

std::wstring AnswerForMovie(const std::wstring& strEncodedResult)
{
    return bridge::UndoPlayerXmlEscapes(strEncodedResult);
}

std::string JsStringLiteral(const std::wstring& strText)
{
    std::string strOut = "\"";
    char buffer[16];
    const auto unit = [&](unsigned value) {
        std::snprintf(buffer, sizeof buffer, "\\u%04x", value);
        strOut += buffer;
    };
    for (const wchar_t c : strText) {
        // The cast through uint32_t turns a negative signed wchar_t into a large value, which then
        // falls to the U+FFFD branch.
        const unsigned long code = static_cast<std::uint32_t>(c);
        if (code == '"' || code == '\\') {
            strOut += '\\';
            strOut += static_cast<char>(code);
        } else if (code >= 0x20 && code < 0x7f) {
            strOut += static_cast<char>(code);
        } else if (code >= 0x10000 && code <= 0x10ffff) {
            // UTF-16 in the literal, whatever the text's width here.
            const unsigned long v = code - 0x10000;
            unit(static_cast<unsigned>(0xd800 + (v >> 10)));
            unit(static_cast<unsigned>(0xdc00 + (v & 0x3ff)));
        } else if (code > 0x10ffff) {
            unit(0xfffd);
        } else {
            // Line and paragraph separators and every control character stay escaped.
            unit(static_cast<unsigned>(code));
        }
    }
    strOut += '"';
    return strOut;
}

// Each path that matches no rule, or fails its rule's checks, returns the target with its default
// kind.
SSchemeTarget ClassifySchemePath(const std::string& strPath)
{
    SSchemeTarget target;
    if (strPath == "/call") {
        target.kind = SSchemeTarget::EKind::Call;
        return target;
    }
    static const std::string kForm = "/form/";
    static const std::string kPlayer = "/player/";
    static const std::string kMovie = "/movie/";
    static const std::string kFont = "/font/";
    if (strPath.compare(0, kFont.size(), kFont) == 0) {
        // Only a number: the page names a font the host chose, never a file.
        const std::string strRest = strPath.substr(kFont.size());
        // One to three digits keeps the index within 999, so std::stoi cannot throw here.
        if (strRest.empty() || strRest.size() > 3 ||
            !std::all_of(strRest.begin(), strRest.end(),
                         [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; })) {
            return target;
        }
        target.kind = SSchemeTarget::EKind::Font;
        target.fontIndex = std::stoi(strRest);
        return target;
    }
    static const std::string kFiles = "/files/";
    static const std::string kLocal = "/local/";
    if (strPath.compare(0, kFiles.size(), kFiles) == 0) {
        if (FileNameFromUrlPath(strPath.substr(kFiles.size()), target.strFile, target.strRefused)) {
            target.kind = SSchemeTarget::EKind::File;
        } else {
            // On failure the kind stays at its default and strRefused carries the reason.
            target.strFile.clear();
        }
        return target;
    }
    if (strPath.compare(0, kLocal.size(), kLocal) == 0) {
        // Any file of the machine may be named, but only by one spelling of its path.
        std::vector<std::string> vParts;
        // Only '/' separates here, and empty, "." and ".." parts are refused, so "/local/etc//x"
        // fails. Example: "/local/home/u/a%20b.swf" gives "/home/u/a%20b.swf" decoded to
        // "/home/u/a b.swf".
        if (SplitUrlPath(strPath.substr(kLocal.size()), "/", vParts, target.strRefused)) {
            target.kind = SSchemeTarget::EKind::Local;
            for (const std::string& strPart : vParts) {
                target.strFile += "/" + strPart;
            }
        }
        return target;
    }
    if (strPath.compare(0, kForm.size(), kForm) == 0) {
        std::string strRest = strPath.substr(kForm.size());
        // One trailing slash is allowed: "/form/12/" gives form 12. Six digits at most keeps
        // std::stoi within range.
        if (EndsWith(strRest, "/")) {
            strRest.pop_back();
        }
        if (strRest.empty() || strRest.size() > 6) {
            return target;
        }
        for (const char c : strRest) {
            if (std::isdigit(static_cast<unsigned char>(c)) == 0) {
                return target;
            }
        }
        target.kind = SSchemeTarget::EKind::Page;
        target.formId = std::stoi(strRest);
        return target;
    }
    for (const auto& [prefix, kind] : {std::pair{kPlayer, SSchemeTarget::EKind::Player},
                                       std::pair{kMovie, SSchemeTarget::EKind::Movie}}) {
        if (strPath.compare(0, prefix.size(), prefix) == 0) {
            const std::string strFile = strPath.substr(prefix.size());
            // The name must be plain, so no subfolder or escape reaches these folders; otherwise
            // the kind stays at its default.
            if (IsPlainFileName(strFile)) {
                target.kind = kind;
                target.strFile = strFile;
            }
            return target;
        }
    }
    return target;
}

const char* ContentTypeFor(const std::string& strFile)
{
    // The suffix tests are case-sensitive and the first match wins: "X.PNG" gets
    // application/octet-stream. ".dat" shares the Flash type with ".swf".
    if (EndsWith(strFile, ".wasm")) {
        return "application/wasm";
    }
    if (EndsWith(strFile, ".js")) {
        return "text/javascript; charset=utf-8";
    }
    if (EndsWith(strFile, ".swf") || EndsWith(strFile, ".dat")) {
        return "application/x-shockwave-flash";
    }
    if (EndsWith(strFile, ".ttf") || EndsWith(strFile, ".ttc") || EndsWith(strFile, ".otf")) {
        return "font/sfnt";
    }
    if (EndsWith(strFile, ".map") || EndsWith(strFile, ".json")) {
        return "application/json";
    }
    if (EndsWith(strFile, ".png")) {
        return "image/png";
    }
    if (EndsWith(strFile, ".jpg") || EndsWith(strFile, ".jpeg")) {
        return "image/jpeg";
    }
    if (EndsWith(strFile, ".gif")) {
        return "image/gif";
    }
    if (EndsWith(strFile, ".xml")) {
        return "text/xml";
    }
    if (EndsWith(strFile, ".txt")) {
        return "text/plain";
    }
    if (EndsWith(strFile, ".mp3")) {
        return "audio/mpeg";
    }
    return "application/octet-stream";
}

} // namespace kiv::linuxhost
