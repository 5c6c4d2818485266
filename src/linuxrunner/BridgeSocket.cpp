#include "linuxrunner/BridgeSocket.h"

#include "linuxrunner/BridgeFrames.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <glib-unix.h>
#include <iterator>
#include <random>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace kiv::linuxhost {

namespace {

// Refusals are worth a line each until a flood would drown everything else the runner says.
constexpr unsigned kRefusalsReported = 10;
// What one read asks for: a call and its frame's header come in at once, and what a dispatch
// answers is bounded by the frames that one read brought.
constexpr std::size_t kReadChunk = std::size_t{16} * 1024;

// The parent of `pid` and its name, from /proc; false when the process is gone.
bool ReadParent(pid_t pid, pid_t& parent, std::string& strName)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string strStat((std::istreambuf_iterator<char>(stat)),
                              std::istreambuf_iterator<char>());
    // "pid (name) state ppid ...": the name may hold anything, so read from its last ')'.
    const std::size_t open = strStat.find('(');
    const std::size_t close = strStat.rfind(')');
    // After the name: a space, the state letter, a space, then the parent's number.
    if (open == std::string::npos || close == std::string::npos || close < open ||
        strStat.size() < close + 5) {
        return false;
    }
    const char* pNumber = strStat.c_str() + close + 4;
    char* pEnd = nullptr;
    const long ppid = std::strtol(pNumber, &pEnd, 10);
    if (pEnd == pNumber || *pEnd != ' ' || ppid < 0) {
        return false;
    }
    parent = static_cast<pid_t>(ppid);
    strName = strStat.substr(open + 1, close - open - 1);
    return true;
}

} // namespace

bool IsWebProcessOfOurs(pid_t pid)
{
    pid_t parent = 0;
    std::string strName;
    // The kernel keeps 15 characters of "WebKitWebProcess".
    if (!ReadParent(pid, parent, strName) || strName.rfind("WebKitWebProces", 0) != 0) {
        return false;
    }
    const pid_t self = getpid();
    // A sandbox puts a launcher or two in between; nothing legitimate is deeper.
    for (int depth = 0; depth < 8 && parent > 1; ++depth) {
        if (parent == self) {
            return true;
        }
        if (!ReadParent(parent, parent, strName)) {
            return false;
        }
    }
    return false;
}

struct CBridgeSocket::SConnection
{
    SConnection(int descriptor, unsigned long long number)
        : fd(descriptor), serial(number), reader(kMaxFrameBytes)
    {}

    int fd;
    // Tells this connection from a later one that got the same descriptor.
    unsigned long long serial;
    CFrameReader reader;
    // Bytes a read brought past the frame in hand: the next frames, answered before more is read.
    std::string strPending;
    char chunk[kReadChunk] = {};
    // Its command is running: a nested main loop must not start the next frame under it.
    bool bHandling = false;
    // The answer being written (its length header, then its bytes), and how much of both is out.
    char header[4] = {};
    std::string strOut;
    std::size_t written = 0;
    bool bWriting = false;
    unsigned ioSource = 0;
    bool bWatchingWrites = false;
    unsigned deadlineSource = 0;
};

namespace {

struct SWatch
{
    CBridgeSocket* pOwner;
    int fd;
};

} // namespace

CBridgeSocket::CBridgeSocket(Handler handler, PeerCheck peerCheck,
                             std::chrono::milliseconds frameTimeout)
    : m_handler(std::move(handler)), m_peerCheck(std::move(peerCheck)), m_frameTimeout(frameTimeout)
{}

CBridgeSocket::~CBridgeSocket()
{
    Stop();
}

bool CBridgeSocket::Start()
{
    std::random_device random;
    m_strName = "kiv-bridge-" + std::to_string(getpid()) + "-" + std::to_string(random());
    m_listen = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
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

void CBridgeSocket::Refuse(const std::string& strWhy)
{
    if (++m_refused <= kRefusalsReported) {
        std::fprintf(stderr, "linuxrunner: bridge connection refused: %s\n", strWhy.c_str());
    }
}

void CBridgeSocket::Accept()
{
    for (;;) {
        const int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            return;
        }
        // The credentials are the kernel's record of who connected; nothing is read before.
        ucred peer{};
        socklen_t length = sizeof peer;
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || length != sizeof peer) {
            close(fd);
            Refuse("its credentials cannot be read");
            continue;
        }
        if (peer.uid != geteuid()) {
            close(fd);
            Refuse("process " + std::to_string(peer.pid) + " belongs to user " +
                   std::to_string(peer.uid));
            continue;
        }
        if (!m_peerCheck || !m_peerCheck(peer.pid)) {
            close(fd);
            Refuse("process " + std::to_string(peer.pid) +
                   " is not one of this application's web processes");
            continue;
        }
        auto connection = std::make_unique<SConnection>(fd, ++m_serial);
        SConnection& added = *connection;
        m_mConnections[fd] = std::move(connection);
        Watch(added, false);
    }
}

void CBridgeSocket::Watch(SConnection& connection, bool bForWriting)
{
    if (connection.ioSource != 0) {
        if (connection.bWatchingWrites == bForWriting) {
            return;
        }
        g_source_remove(connection.ioSource);
    }
    connection.bWatchingWrites = bForWriting;
    const auto condition =
        static_cast<GIOCondition>((bForWriting ? G_IO_OUT : G_IO_IN) | G_IO_HUP | G_IO_ERR);
    GSource* pSource = g_unix_fd_source_new(connection.fd, condition);
    GUnixFDSourceFunc callback = [](int, GIOCondition ready, gpointer data) -> gboolean {
        const auto* pSelf = static_cast<SWatch*>(data);
        // A drop removes this source; returning "remove" as well would remove it twice.
        pSelf->pOwner->OnReady(pSelf->fd, (ready & G_IO_OUT) != 0);
        return G_SOURCE_CONTINUE;
    };
    g_source_set_callback(pSource, G_SOURCE_FUNC(callback), new SWatch{this, connection.fd},
                          [](gpointer data) { delete static_cast<SWatch*>(data); });
    // A source that may not recurse is taken out of the poll set and put back around every
    // dispatch, which costs three wake-up operations a call; OnReady guards the recursion.
    g_source_set_can_recurse(pSource, TRUE);
    connection.ioSource = g_source_attach(pSource, nullptr);
    g_source_unref(pSource);
}

void CBridgeSocket::ArmDeadline(SConnection& connection)
{
    const bool bBusy = connection.reader.IsStarted() || connection.bWriting;
    if (!bBusy) {
        if (connection.deadlineSource != 0) {
            g_source_remove(connection.deadlineSource);
            connection.deadlineSource = 0;
        }
        return;
    }
    if (connection.deadlineSource != 0) {
        return;
    }
    connection.deadlineSource = g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(m_frameTimeout.count()),
        [](gpointer data) -> gboolean {
            const auto* pSelf = static_cast<SWatch*>(data);
            CBridgeSocket* pOwner = pSelf->pOwner;
            const auto found = pOwner->m_mConnections.find(pSelf->fd);
            if (found != pOwner->m_mConnections.end()) {
                found->second->deadlineSource = 0;
                pOwner->Refuse("a frame was not finished in time");
                pOwner->Drop(pSelf->fd);
            }
            return G_SOURCE_REMOVE;
        },
        new SWatch{this, connection.fd}, [](gpointer data) { delete static_cast<SWatch*>(data); });
}

void CBridgeSocket::OnReady(int fd, bool bWritable)
{
    const auto found = m_mConnections.find(fd);
    if (found == m_mConnections.end()) {
        return;
    }
    SConnection& connection = *found->second;
    if (connection.bHandling) {
        // A main loop nested in this connection's own command: the connection is set aside
        // until the command returns, or its readiness would spin that loop.
        g_source_remove(connection.ioSource);
        connection.ioSource = 0;
        return;
    }
    if (!(bWritable ? WriteSome(connection) : ReadSome(connection))) {
        Drop(fd);
        return;
    }
    Serve(fd);
}

void CBridgeSocket::Serve(int fd)
{
    for (;;) {
        const auto found = m_mConnections.find(fd);
        if (found == m_mConnections.end()) {
            return;
        }
        SConnection& connection = *found->second;
        // The peer must take its answer before its next frame is looked at.
        if (connection.bWriting) {
            ArmDeadline(connection);
            return;
        }
        if (!connection.reader.IsComplete() && !connection.strPending.empty()) {
            const std::size_t used =
                connection.reader.Feed(connection.strPending.data(), connection.strPending.size());
            if (used == std::string::npos) {
                Refuse("a frame is larger than the bridge takes");
                Drop(fd);
                return;
            }
            connection.strPending.erase(0, used);
        }
        if (!connection.reader.IsComplete()) {
            ArmDeadline(connection);
            return;
        }
        // The peer has done its part; a command may take long (a message box, say), and the
        // deadline must not end the connection under it.
        if (connection.deadlineSource != 0) {
            g_source_remove(connection.deadlineSource);
            connection.deadlineSource = 0;
        }
        const unsigned long long serial = connection.serial;
        connection.bHandling = true;
        std::string strAnswer = m_handler(connection.reader.Take());
        // A nested loop inside the command may have dropped the connection, or reused its number.
        const auto still = m_mConnections.find(fd);
        if (still == m_mConnections.end() || still->second->serial != serial) {
            return;
        }
        SConnection& after = *still->second;
        after.bHandling = false;
        if (after.ioSource == 0) {
            Watch(after, false);
        }
        if (!Answer(after, std::move(strAnswer))) {
            Drop(fd);
            return;
        }
    }
}

bool CBridgeSocket::ReadSome(SConnection& connection)
{
    CFrameReader& reader = connection.reader;
    // Frames already read come first; nothing more is read until they are answered.
    if (!connection.strPending.empty()) {
        return true;
    }
    // A burst of readiness is taken in a few reads.
    for (int round = 0; round < 16 && !reader.IsComplete(); ++round) {
        // The rest of a large body goes straight into it; anything else through the chunk,
        // which may bring the next frames too.
        const bool bDirect = reader.IsInBody() && reader.SpaceSize() >= kReadChunk;
        const std::size_t wanted = bDirect ? reader.SpaceSize() : kReadChunk;
        const ssize_t done =
            read(connection.fd, bDirect ? reader.Space() : connection.chunk, wanted);
        if (done < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            return true;
        }
        if (done <= 0) {
            return false;
        }
        const auto size = static_cast<std::size_t>(done);
        if (bDirect) {
            // Inside a body whose size was already allowed: nothing more to refuse.
            if (!reader.Commit(size)) {
                return false;
            }
        } else {
            const std::size_t used = reader.Feed(connection.chunk, size);
            if (used == std::string::npos) {
                Refuse("a frame is larger than the bridge takes");
                return false;
            }
            connection.strPending.assign(connection.chunk + used, size - used);
        }
        // A short read emptied the socket: asking again would only say so.
        if (size < wanted) {
            return true;
        }
    }
    return true;
}

bool CBridgeSocket::Answer(SConnection& connection, std::string&& strAnswer)
{
    if (strAnswer.size() > kMaxFrameBytes) {
        return false;
    }
    const std::size_t size = strAnswer.size();
    for (std::size_t i = 0; i < 4; ++i) {
        connection.header[i] = static_cast<char>((size >> (8 * i)) & 0xff);
    }
    connection.strOut = std::move(strAnswer);
    connection.written = 0;
    connection.bWriting = true;
    return WriteSome(connection);
}

bool CBridgeSocket::WriteSome(SConnection& connection)
{
    const std::size_t total = 4 + connection.strOut.size();
    while (connection.written < total) {
        iovec pieces[2];
        int count = 0;
        if (connection.written < 4) {
            pieces[count++] = {connection.header + connection.written, 4 - connection.written};
        }
        const std::size_t bodyDone = connection.written < 4 ? 0 : connection.written - 4;
        pieces[count++] = {connection.strOut.data() + bodyDone,
                           connection.strOut.size() - bodyDone};
        msghdr message{};
        message.msg_iov = pieces;
        message.msg_iovlen = static_cast<std::size_t>(count);
        const ssize_t done = sendmsg(connection.fd, &message, MSG_NOSIGNAL);
        if (done < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            Watch(connection, true);
            return true;
        }
        if (done <= 0) {
            return false;
        }
        connection.written += static_cast<std::size_t>(done);
    }
    connection.strOut = std::string();
    connection.written = 0;
    connection.bWriting = false;
    Watch(connection, false);
    return true;
}

void CBridgeSocket::Drop(int fd)
{
    const auto found = m_mConnections.find(fd);
    if (found == m_mConnections.end()) {
        return;
    }
    const std::unique_ptr<SConnection> connection = std::move(found->second);
    m_mConnections.erase(found);
    if (connection->ioSource != 0) {
        g_source_remove(connection->ioSource);
    }
    if (connection->deadlineSource != 0) {
        g_source_remove(connection->deadlineSource);
    }
    close(fd);
}

} // namespace kiv::linuxhost
