#include "linuxrunner/BridgeSocket.h"

#include "linuxrunner/BridgeFrames.h"

#include <cstring>
#include <glib-unix.h>
#include <random>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace kiv::linuxhost {

namespace {

struct SWatch
{
    CBridgeSocket* pOwner;
    int fd;
};

} // namespace

CBridgeSocket::CBridgeSocket(Handler handler) : m_handler(std::move(handler)) {}

CBridgeSocket::~CBridgeSocket()
{
    Stop();
}

bool CBridgeSocket::Start()
{
    std::random_device random;
    m_strName = "kiv-bridge-" + std::to_string(getpid()) + "-" + std::to_string(random());
    m_listen = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0) {
        return false;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, m_strName.data(), m_strName.size());
    const auto size =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + m_strName.size());
    if (bind(m_listen, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(m_listen, 16) != 0) {
        close(m_listen);
        m_listen = -1;
        return false;
    }
    m_listenSource = g_unix_fd_add(
        m_listen, G_IO_IN,
        [](int, GIOCondition, gpointer data) -> gboolean {
            static_cast<CBridgeSocket*>(data)->Accept();
            return G_SOURCE_CONTINUE;
        },
        this);
    return true;
}

void CBridgeSocket::Stop()
{
    while (!m_mConnections.empty()) {
        Drop(m_mConnections.begin()->first);
    }
    if (m_listenSource != 0) {
        g_source_remove(m_listenSource);
        m_listenSource = 0;
    }
    if (m_listen >= 0) {
        close(m_listen);
        m_listen = -1;
    }
}

void CBridgeSocket::Accept()
{
    const int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
        return;
    }
    auto* pWatch = new SWatch{this, fd};
    m_mConnections[fd] = g_unix_fd_add_full(
        G_PRIORITY_DEFAULT, fd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
        [](int, GIOCondition, gpointer data) -> gboolean {
            const auto* pSelf = static_cast<SWatch*>(data);
            if (pSelf->pOwner->Serve(pSelf->fd)) {
                return G_SOURCE_CONTINUE;
            }
            // Drop removes this source; returning "remove" as well would remove it twice.
            pSelf->pOwner->Drop(pSelf->fd);
            return G_SOURCE_CONTINUE;
        },
        pWatch, [](gpointer data) { delete static_cast<SWatch*>(data); });
}

bool CBridgeSocket::Serve(int fd)
{
    std::string strRequest;
    if (!ReadFrame(fd, strRequest)) {
        return false;
    }
    const std::string strAnswer = m_handler(strRequest);
    return WriteFrame(fd, strAnswer.data(), strAnswer.size());
}

void CBridgeSocket::Drop(int fd)
{
    const auto found = m_mConnections.find(fd);
    if (found == m_mConnections.end()) {
        return;
    }
    const unsigned source = found->second;
    m_mConnections.erase(found);
    g_source_remove(source);
    close(fd);
}

} // namespace kiv::linuxhost
