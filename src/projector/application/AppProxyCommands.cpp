/*
 * Answers the system's HTTP and HTTPS proxy host or port and stores proxy credentials. The four
 * getters share ProxyAnswer, which reads the host and port for one scheme, then quotes either the
 * host converted from UTF-8 or the port as decimal text. The two setters convert the first
 * argument to UTF-8 before handing it to the proxy settings, and do nothing without one.
 */
#include "projector/application/AppProxyCommands.h"

#include "projector/application/CommandsPluginApplication.h"
#include "projector/application/ProxySettings.h"
#include "system/SysStringHelper.h"

namespace {

// Passed as the last argument of both settings reads, named as the size of the host buffer.
constexpr std::size_t kProxyHostBuffer = 512;

enum class EProxyScheme { Http, Https };
enum class EProxyPart { Host, Port };

std::wstring ProxyAnswer(CProxySettings& settings, EProxyScheme scheme, EProxyPart part)
{
    std::string strHost;
    int port = 0;
    if (scheme == EProxyScheme::Http) {
        settings.GetHTTPProxySetting(strHost, port, kProxyHostBuffer);
    } else {
        settings.GetHTTPSProxySetting(strHost, port, kProxyHostBuffer);
    }
    // An empty host decides both answers: port 8080 with host "" still answers "\"NA\"" for the
    // port request.
    if (strHost.empty()) {
        return L"\"NA\"";
    }
    const CSysStringHelper& helper = CSysStringHelper::GetSingleton();
    const std::wstring strText =
        part == EProxyPart::Host ? helper.FromUTF8(strHost) : helper.FromInt(port);
    return L"\"" + strText + L"\"";
}

} // namespace

const wchar_t* CCommandApp_getHttpProxyServer::OnExecute(CCommandsHandlerForm*,
                                                         const std::vector<std::wstring>&)
{
    return Answer(ProxyAnswer(m_module.GetProxySettings(), EProxyScheme::Http, EProxyPart::Host));
}

const wchar_t* CCommandApp_getHttpProxyPort::OnExecute(CCommandsHandlerForm*,
                                                       const std::vector<std::wstring>&)
{
    return Answer(ProxyAnswer(m_module.GetProxySettings(), EProxyScheme::Http, EProxyPart::Port));
}

const wchar_t* CCommandApp_getHttpsProxyServer::OnExecute(CCommandsHandlerForm*,
                                                          const std::vector<std::wstring>&)
{
    return Answer(ProxyAnswer(m_module.GetProxySettings(), EProxyScheme::Https, EProxyPart::Host));
}

const wchar_t* CCommandApp_getHttpsProxyPort::OnExecute(CCommandsHandlerForm*,
                                                        const std::vector<std::wstring>&)
{
    return Answer(ProxyAnswer(m_module.GetProxySettings(), EProxyScheme::Https, EProxyPart::Port));
}

const wchar_t* CCommandApp_setProxyUsername::OnExecute(CCommandsHandlerForm*,
                                                       const std::vector<std::wstring>& vParams)
{
    if (!vParams.empty()) {
        m_module.GetProxySettings().SetProxyUser(
            CSysStringHelper::GetSingleton().ToUTF8(vParams[0]));
    }
    return AnswerEmpty();
}

const wchar_t* CCommandApp_setProxyPassword::OnExecute(CCommandsHandlerForm*,
                                                       const std::vector<std::wstring>& vParams)
{
    if (!vParams.empty()) {
        m_module.GetProxySettings().SetProxyPassword(
            CSysStringHelper::GetSingleton().ToUTF8(vParams[0]));
    }
    return AnswerEmpty();
}
