/*
 * Answers proxy lookups from environment variables and keeps the proxy credentials. Each lookup
 * walks a null-terminated list of names in order and parses the first non-empty variable. It
 * reports a host and port only when the host fits the caller's capacity. The credentials sit
 * behind a mutex so that different threads can set and read them.
 */
#include "projector/application/ProxySettings.h"

#include "projector/application/EnvironmentVariables.h"
#include "projector/application/ProxyAddress.h"
#include "system/SysStringHelper.h"

namespace {

// Lower case first, as curl reads them; the upper-case spellings are common enough to follow.
const wchar_t* const kHttpNames[] = {L"http_proxy", L"HTTP_PROXY", L"all_proxy", L"ALL_PROXY",
                                     nullptr};
// Both lists end with nullptr, which stops the loop in LookUp; all_proxy is the fallback for
// either scheme.
const wchar_t* const kHttpsNames[] = {L"https_proxy", L"HTTPS_PROXY", L"all_proxy", L"ALL_PROXY",
                                      nullptr};

} // namespace

CProxySettings::CProxySettings(const CEnvironmentVariables& environment)
    : m_environment(environment)
{}

void CProxySettings::GetHTTPProxySetting(std::string& strHost, int& port, std::size_t hostCapacity)
{
    LookUp(kHttpNames, strHost, port, hostCapacity);
}

void CProxySettings::GetHTTPSProxySetting(std::string& strHost, int& port, std::size_t hostCapacity)
{
    LookUp(kHttpsNames, strHost, port, hostCapacity);
}

// The first variable that is set decides, even when its address cannot be read: a broken setting
// must not silently fall through to a different proxy.
void CProxySettings::LookUp(const wchar_t* const* names, std::string& strHost, int& port,
                            std::size_t hostCapacity) const
{
    // Cleared first, so every path that finds nothing usable reports an empty host and port 0.
    strHost.clear();
    port = 0;
    for (; *names != nullptr; ++names) {
        std::wstring strValue;
        // An unset or empty variable lets the next name be tried.
        if (!m_environment.Get(*names, strValue) || strValue.empty()) {
            continue;
        }
        std::string host;
        int found = 0;
        const std::string strAddress = CSysStringHelper::GetSingleton().ToUTF8(strValue);
        // The host must leave room for a terminator: with hostCapacity 10, a 9-byte host is
        // returned, while a 10-byte one leaves the result empty.
        if (kiv::application::ParseProxyAddress(strAddress, host, found) && hostCapacity > 0 &&
            host.size() < hostCapacity) {
            strHost = host;
            port = found;
        }
        return;
    }
}

void CProxySettings::SetProxyUser(const std::string& strUser)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_strProxyUser = strUser;
}

void CProxySettings::SetProxyPassword(const std::string& strPassword)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_strProxyPass = strPassword;
}

std::string CProxySettings::GetProxyUser() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strProxyUser;
}

std::string CProxySettings::GetProxyPassword() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strProxyPass;
}
