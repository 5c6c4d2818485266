// The system's proxy settings for "getHttpProxyServer" and its siblings, and the proxy
// credentials the movie hands to the HTTP streams. The default reads the standard environment
// variables; a host with a system settings store overrides the lookups.
#pragma once

#include <mutex>
#include <string>

class CEnvironmentVariables;

class CProxySettings
{
public:
    // The environment is not owned and must outlive the settings.
    explicit CProxySettings(const CEnvironmentVariables& environment);
    virtual ~CProxySettings() = default;

    // The HTTP proxy: host as UTF-8 (at most hostCapacity - 1 bytes) and port; an empty host
    // when none is configured.
    virtual void GetHTTPProxySetting(std::string& strHost, int& port, std::size_t hostCapacity);
    // The same for HTTPS.
    virtual void GetHTTPSProxySetting(std::string& strHost, int& port, std::size_t hostCapacity);

    // UTF-8 credentials for the proxy of later requests.
    void SetProxyUser(const std::string& strUser);
    void SetProxyPassword(const std::string& strPassword);
    std::string GetProxyUser() const;
    std::string GetProxyPassword() const;

private:
    void LookUp(const wchar_t* const* names, std::string& strHost, int& port,
                std::size_t hostCapacity) const;

    const CEnvironmentVariables& m_environment;
    mutable std::mutex m_mutex;
    std::string m_strProxyUser;
    std::string m_strProxyPass;
};
