#include "linuxrunner/WebBridge.h"

#include "commandshandler/PlayerXml.h"
#include "system/SysStringHelper.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace kiv::linuxhost {

namespace {

std::wstring FromUtf8(const std::string& strText)
{
    return CSysStringHelper::GetSingleton().FromUTF8(strText);
}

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

} // namespace

std::optional<SPageCall> ParsePageCall(const std::string& strBody)
{
    const nlohmann::json parsed = nlohmann::json::parse(strBody, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array() || parsed.empty()) {
        return std::nullopt;
    }
    for (const auto& item : parsed) {
        if (!item.is_string()) {
            return std::nullopt;
        }
    }
    SPageCall call;
    call.strFunction = FromUtf8(parsed[0].get<std::string>());
    if (parsed.size() > 1) {
        call.strFormId = FromUtf8(parsed[1].get<std::string>());
    }
    if (parsed.size() > 2) {
        call.strParameters = FromUtf8(parsed[2].get<std::string>());
    }
    return call;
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
    if (strPath.compare(0, kForm.size(), kForm) == 0) {
        std::string strRest = strPath.substr(kForm.size());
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
    if (EndsWith(strFile, ".wasm")) {
        return "application/wasm";
    }
    if (EndsWith(strFile, ".js")) {
        return "text/javascript; charset=utf-8";
    }
    if (EndsWith(strFile, ".swf") || EndsWith(strFile, ".dat")) {
        return "application/x-shockwave-flash";
    }
    if (EndsWith(strFile, ".map") || EndsWith(strFile, ".json")) {
        return "application/json";
    }
    return "application/octet-stream";
}

} // namespace kiv::linuxhost
