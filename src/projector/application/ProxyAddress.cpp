/*
 * Parses a proxy address by stripping, in turn, the scheme, everything from the first '/', '?' or
 * '#', and the credentials up to the last '@'. It then splits the host from the port, keeping a
 * bracketed IPv6 host whole. A missing port falls back to kDefaultProxyPort.
 */
#include "projector/application/ProxyAddress.h"

#include <cctype>

namespace kiv::application {

namespace {

bool ReadPort(const std::string& strDigits, int& port)
{
    // Five digits at most keeps the value far below int overflow before the range check; "08080"
    // reads as 8080, while "0" and "70000" fail.
    if (strDigits.empty() || strDigits.size() > 5) {
        return false;
    }
    int value = 0;
    for (char c : strDigits) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535) {
        return false;
    }
    port = value;
    return true;
}

} // namespace

bool ParseProxyAddress(const std::string& strAddress, std::string& strHost, int& port)
{
    std::string rest = strAddress;
    const std::size_t scheme = rest.find("://");
    if (scheme != std::string::npos) {
        rest.erase(0, scheme + 3);
    }
    const std::size_t path = rest.find_first_of("/?#");
    if (path != std::string::npos) {
        rest.erase(path);
    }
    const std::size_t credentials = rest.rfind('@');
    if (credentials != std::string::npos) {
        rest.erase(0, credentials + 1);
    }

    std::string host;
    std::string portText;
    if (!rest.empty() && rest.front() == '[') {
        // An IPv6 literal keeps its colons; the port follows the bracket.
        const std::size_t close = rest.find(']');
        if (close == std::string::npos) {
            return false;
        }
        host = rest.substr(0, close + 1);
        const std::string after = rest.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') {
                return false;
            }
            portText = after.substr(1);
        }
    } else {
        // The last colon splits, so "proxy:3128" gives "proxy" and 3128; with no colon, npos keeps
        // the whole text as the host.
        const std::size_t colon = rest.rfind(':');
        host = rest.substr(0, colon);
        if (colon != std::string::npos) {
            portText = rest.substr(colon + 1);
        }
    }
    if (host.empty() || host == "[]") {
        return false;
    }
    int value = kDefaultProxyPort;
    // A trailing colon, as in "proxy:", leaves portText empty and so takes the default port.
    if (!portText.empty() && !ReadPort(portText, value)) {
        return false;
    }
    strHost = host;
    port = value;
    return true;
}

} // namespace kiv::application
