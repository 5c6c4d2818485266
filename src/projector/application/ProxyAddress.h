// Reading a proxy address the way the standard environment variables give it:
// "[scheme://][user[:password]@]host[:port][/...]".
#pragma once

#include <string>

namespace kiv::application {

// curl connects to this port when a proxy address names none.
inline constexpr int kDefaultProxyPort = 1080;

// False for an empty text or one without a host; the port must be 1..65535 when given.
bool ParseProxyAddress(const std::string& strAddress, std::string& strHost, int& port);

} // namespace kiv::application
