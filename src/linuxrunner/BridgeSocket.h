// The host's end of the fast bridge channel: a local socket (abstract name, nothing on disk)
// that the web processes' extension connects to. The main loop watches the connections itself,
// so a call costs one wake-up of the main thread and runs where the dispatcher and the windows
// live.
//
// An abstract name can be reached by every process on the machine, so a connection is judged by
// its peer's credentials before a byte of it is read: the same user, and a process the owner
// says is one of its own. Frames are read and answers written without blocking, each connection
// with its own buffers, so a peer that stops in the middle of a frame holds up only itself, and
// for no longer than the frame timeout.
#pragma once

#include "linuxrunner/FrameReader.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <sys/types.h>

namespace kiv::linuxhost {

class CBridgeSocket
{
public:
    // The request's bytes in (the handler may keep or free them), the answer's bytes out.
    using Handler = std::function<std::string(std::string&&)>;
    // Whether process `pid` (of this user) may call.
    using PeerCheck = std::function<bool(pid_t pid)>;

    CBridgeSocket(Handler handler, PeerCheck peerCheck,
                  std::chrono::milliseconds frameTimeout = std::chrono::seconds(10));
    ~CBridgeSocket();
    CBridgeSocket(const CBridgeSocket&) = delete;
    CBridgeSocket& operator=(const CBridgeSocket&) = delete;

    // Listens under a name of this process's own; false when the socket cannot be made.
    bool Start();
    // The abstract name the extension connects to.
    const std::string& GetName() const { return m_strName; }
    // Closes the socket and every connection. Idempotent.
    void Stop();

    std::size_t ConnectionCount() const { return m_mConnections.size(); }
    // Connections turned away since the start, for their peer or a broken frame.
    unsigned RefusedCount() const { return m_refused; }

private:
    struct SConnection;

    void Accept();
    void OnReady(int fd, bool bWritable);
    // Answers the complete frames the connection holds, in order, while its answers drain.
    void Serve(int fd);
    // False when the connection is done with.
    bool ReadSome(SConnection& connection);
    bool Answer(SConnection& connection, std::string&& strAnswer);
    bool WriteSome(SConnection& connection);
    void Watch(SConnection& connection, bool bForWriting);
    void ArmDeadline(SConnection& connection);
    void Drop(int fd);
    void Refuse(const std::string& strWhy);

    Handler m_handler;
    PeerCheck m_peerCheck;
    std::chrono::milliseconds m_frameTimeout;
    std::string m_strName;
    int m_listen = -1;
    unsigned m_listenSource = 0;
    unsigned m_refused = 0;
    unsigned long long m_serial = 0;
    std::map<int, std::unique_ptr<SConnection>> m_mConnections;
};

// Whether `pid` is a web process started for this process: a descendant of it named as
// WebKit names its web processes (a sandbox may stand between the two).
bool IsWebProcessOfOurs(pid_t pid);

} // namespace kiv::linuxhost
