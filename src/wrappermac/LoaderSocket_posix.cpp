/*
 * Runs the loader channel on POSIX sockets. Listen binds a loopback port and starts AcceptLoop on
 * its own thread, which waits on the listening socket and a wake pipe together. The first
 * connection owned by this process's effective user becomes the connection and the listener is
 * closed; any other connection is closed and the wait goes on. Send writes from the caller's
 * thread and, when a send fails, drops the connection and listens again on the saved port.
 * StopThread writes to the pipe to end the wait, then joins the thread, and m_lock guards the
 * fields that both threads change.
 */
#include "wrappermac/LoaderSocket.h"

#include "wrappermac/LoaderPeer.h"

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

// errno is read here, so this must be called straight after the failing call, before anything else
// can change errno.
std::string Failure(const char* what)
{
    return std::string("Socket: ") + what + ": " + std::strerror(errno);
}

void CloseFd(int& fd)
{
    // fd is set to -1 after closing, so a second call on the same variable does nothing.
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

bool IsLoopback(const sockaddr_in& address)
{
    return address.sin_family == AF_INET && (ntohl(address.sin_addr.s_addr) >> 24) == 127;
}

std::string Dotted(const sockaddr_in& address)
{
    char dotted[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address.sin_addr, dotted, sizeof dotted);
    return std::string(dotted) + ":" + std::to_string(ntohs(address.sin_port));
}

// Any local program can reach a loopback port: only one of this user's gets the form's events.
// Empty when the peer may stay; otherwise why it may not.
std::string RefusalOf(int fd, const sockaddr_in& peer)
{
    if (!IsLoopback(peer)) {
        return "not a loopback address";
    }
    sockaddr_in local{};
    socklen_t localLength = sizeof local;
    // Our own end of the connection is needed because the peer's row in the connection table lists
    // it as the remote end.
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0) {
        return std::string("its connection has no address: ") + std::strerror(errno);
    }
    uid_t owner = 0;
    std::string strWhy;
    if (!FindLoopbackPeerOwner(peer, local, owner, strWhy)) {
        return "its owner cannot be told (" + strWhy + ")";
    }
    // The effective user id is the one compared, so a peer owned by any other user is refused.
    if (owner != ::geteuid()) {
        return "it belongs to user " + std::to_string(owner) + ", not to user " +
               std::to_string(::geteuid());
    }
    return {};
}

} // namespace

std::uint16_t CLoaderSocket::PortOfForm(int formId)
{
    // formId is widened first so that 50000 + id cannot overflow int. Form 3 gives 50003, and form
    // 15536 gives 65536 % 65536 = 0.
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
    // When a listener or a connection already exists, the call does nothing and the port passed is
    // not used.
    if (IsListening() || IsConnected()) {
        return true;
    }
    // This joins an accept thread that has already returned, after a connection or an error, and
    // closes its old wake pipe before a new one is made.
    StopThread();
    // fail closes the half-made socket, records the reason for GetListenFailure and logs it. It
    // returns false, so each step below can return it directly.
    const auto fail = [this](const char* what, int& fd) {
        const std::string strFailure = Failure(what);
        CloseFd(fd);
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_strListenFailure = strFailure;
        }
        Log(strFailure);
        return false;
    };
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
        return fail("Can't create socket", fd);
    }
    const int on = 1;
    // SO_REUSEADDR lets the port be bound again right after an earlier connection on it has
    // closed.
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
        return fail("Setsockopt failed", fd);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // Only the loopback address is bound, so no other machine can connect.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        return fail("Bind failed", fd);
    }
    if (::listen(fd, 5) != 0) {
        return fail("Listen failed", fd);
    }
    int wake[2] = {-1, -1};
    if (::pipe2(wake, O_CLOEXEC) != 0) {
        return fail("Can't create socket", fd);
    }
    // The lock is held until this returns, so the accept thread cannot publish a connection before
    // every field here is set.
    std::lock_guard<std::mutex> lock(m_lock);
    m_strListenFailure.clear();
    m_port = port;
    m_listenFd = fd;
    m_wake[0] = wake[0];
    m_wake[1] = wake[1];
    m_thread = std::thread(&CLoaderSocket::AcceptLoop, this, fd, wake[0]);
    return true;
}

// Owns the listening descriptor: closes it after the first connection from this user's loader or
// when woken. Refused peers are closed at once and the port stays open for the real loader.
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
        // The wake pipe is checked before the listener, so a stop wins over a connection that is
        // waiting.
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
            // These errors concern one connection attempt only; the listener still works, so the
            // wait goes on.
            if (errno == EINTR || errno == ECONNABORTED || errno == EAGAIN) {
                continue;
            }
            Log(Failure("Accept failed"));
            break;
        }
        const std::string strRefusal = RefusalOf(fd, peer);
        if (!strRefusal.empty()) {
            ::close(fd);
            Log("refused a loader connection from " + Dotted(peer) + ": " + strRefusal);
            continue;
        }
        // Once poll has reported the socket writable, a single send call then blocks for at most
        // two seconds.
        timeval timeout{kSendTimeoutSeconds, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_strPeer = Dotted(peer);
            // The listener is marked gone under the lock before it is closed below, so IsListening
            // never reports a closed descriptor.
            m_listenFd = -1;
            m_connectionFd = fd;
        }
        // GetPeer takes m_lock itself, so it is called only after the block above has let the lock
        // go.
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
    // m_connectionFd is atomic, so Send and IsConnected read it without taking m_lock.
    return m_connectionFd.load() >= 0;
}

std::string CLoaderSocket::GetListenFailure() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_strListenFailure;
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
    // A poll timeout of 0 never waits. POLLERR or POLLHUP does not return here; it falls through
    // to the failure path, which drops the connection.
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
        // A send that runs past SO_SNDTIMEO also returns -1, so a loader that stops reading for
        // two seconds is dropped here.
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
        // exchange hands the descriptor to a single caller, so it is closed once.
        int closing = m_connectionFd.exchange(-1);
        CloseFd(closing);
        m_strPeer.clear();
    }
    // The accept thread already returned when it took the connection, so Listen's StopThread just
    // joins it before a new listener starts.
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
    // The thread is stopped first, so it cannot publish a new connection after the current one is
    // closed.
    StopThread();
    std::lock_guard<std::mutex> lock(m_lock);
    int closing = m_connectionFd.exchange(-1);
    CloseFd(closing);
    m_strPeer.clear();
}
