// A connection to a local socket with an abstract name, as the web extension and a stranger
// alike make one; reads time out after `seconds`, so a test that goes wrong fails, not hangs.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace kiv::linuxhost::test {

inline int ConnectAbstract(const std::string& strName, long seconds)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, strName.data(), strName.size());
    const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + strName.size());
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), size) != 0) {
        if (fd >= 0) {
            close(fd);
        }
        return -1;
    }
    timeval wait{seconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    return fd;
}

} // namespace kiv::linuxhost::test
