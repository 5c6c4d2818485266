#include "wrappermac/LoaderSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// A loader that stops reading must not hold the main thread for long: a send that cannot finish
// within this time closes the connection.
constexpr int kSendTimeoutSeconds = 2;

std::string Failure(const char* what)
{
    return std::string("Socket: ") + what + ": " + std::strerror(errno);
}

void CloseFd(int& fd)
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

bool IsLoopback(const sockaddr_in& address)
{
    return address.sin_family == AF_INET && (ntohl(address.sin_addr.s_addr) >> 24) == 127;
}

} // namespace

std::uint16_t CLoaderSocket::PortOfForm(int formId)
{
    return static_cast<std::uint16_t>((50000 + static_cast<long long>(formId)) % 65536);
}

CLoaderSocket::CLoaderSocket(std::function<void(const std::string&)> log) : m_log(std::move(log)) {}

CLoaderSocket::~CLoaderSocket()
{
    Close();
}

void CLoaderSocket::Log(const std::string& strLine) const
{
    if (m_log) {
        std::lock_guard<std::mutex> lock(m_logLock);
        m_log(strLine);
    }
}

bool CLoaderSocket::Listen(std::uint16_t port)
{
    if (IsListening() || IsConnected()) {
        return true;
    }
    StopThread();
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
        Log(Failure("Can't create socket"));
        return false;
    }
    const int on = 1;
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
        Log(Failure("Setsockopt failed"));
        CloseFd(fd);
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        Log(Failure("Bind failed"));
        CloseFd(fd);
        return false;
    }
    if (::listen(fd, 5) != 0) {
        Log(Failure("Listen failed"));
        CloseFd(fd);
        return false;
    }
    int wake[2] = {-1, -1};
    if (::pipe2(wake, O_CLOEXEC) != 0) {
        Log(Failure("Can't create socket"));
        CloseFd(fd);
        return false;
    }
    std::lock_guard<std::mutex> lock(m_lock);
    m_port = port;
    m_listenFd = fd;
    m_wake[0] = wake[0];
    m_wake[1] = wake[1];
    m_thread = std::thread(&CLoaderSocket::AcceptLoop, this, fd, wake[0]);
    return true;
}

// Owns the listening descriptor: closes it after the first loopback connection or when woken.
void CLoaderSocket::AcceptLoop(int listenFd, int wakeFd)
{
    for (;;) {
        pollfd fds[2] = {{listenFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            Log(Failure("Select failed"));
            break;
        }
        if (fds[1].revents != 0) {
            break;
        }
        if (fds[0].revents == 0) {
            continue;
        }
        sockaddr_in peer{};
        socklen_t peerLength = sizeof peer;
        const int fd =
            ::accept4(listenFd, reinterpret_cast<sockaddr*>(&peer), &peerLength, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED || errno == EAGAIN) {
                continue;
            }
            Log(Failure("Accept failed"));
            break;
        }
        if (!IsLoopback(peer)) {
            ::close(fd);
            continue;
        }
        timeval timeout{kSendTimeoutSeconds, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        char dotted[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &peer.sin_addr, dotted, sizeof dotted);
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_strPeer = std::string(dotted) + ":" + std::to_string(ntohs(peer.sin_port));
            m_listenFd = -1;
            m_connectionFd = fd;
        }
        Log("accepted connection from loader " + GetPeer());
        ::close(listenFd);
        return;
    }
    std::lock_guard<std::mutex> lock(m_lock);
    m_listenFd = -1;
    ::close(listenFd);
}

bool CLoaderSocket::IsListening() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_listenFd >= 0;
}

bool CLoaderSocket::IsConnected() const
{
    return m_connectionFd.load() >= 0;
}

std::string CLoaderSocket::GetPeer() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_strPeer;
}

bool CLoaderSocket::Send(const std::string& framedMessage)
{
    const int fd = m_connectionFd.load();
    if (fd < 0 || framedMessage.empty()) {
        return false;
    }
    pollfd ready{fd, POLLOUT, 0};
    if (::poll(&ready, 1, 0) <= 0 || (ready.revents & POLLOUT) == 0) {
        // Not writable now: the event waits in the form's queue only.
        if ((ready.revents & (POLLERR | POLLHUP)) == 0) {
            return false;
        }
    }
    std::size_t sent = 0;
    bool bFailed = (ready.revents & (POLLERR | POLLHUP)) != 0;
    while (!bFailed && sent < framedMessage.size()) {
        const ssize_t n =
            ::send(fd, framedMessage.data() + sent, framedMessage.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            bFailed = true;
            break;
        }
        sent += static_cast<std::size_t>(n);
    }
    if (!bFailed) {
        return true;
    }
    Log(Failure("Send failed"));
    {
        std::lock_guard<std::mutex> lock(m_lock);
        int closing = m_connectionFd.exchange(-1);
        CloseFd(closing);
        m_strPeer.clear();
    }
    Listen(m_port);
    return false;
}

void CLoaderSocket::StopThread()
{
    if (m_thread.joinable()) {
        if (m_wake[1] >= 0) {
            const char wake = 1;
            (void)!::write(m_wake[1], &wake, 1);
        }
        m_thread.join();
    }
    std::lock_guard<std::mutex> lock(m_lock);
    CloseFd(m_wake[0]);
    CloseFd(m_wake[1]);
}

void CLoaderSocket::Close()
{
    StopThread();
    std::lock_guard<std::mutex> lock(m_lock);
    int closing = m_connectionFd.exchange(-1);
    CloseFd(closing);
    m_strPeer.clear();
}
