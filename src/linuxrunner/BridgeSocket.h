// The host's end of the fast bridge channel: a local socket (abstract name, nothing on disk)
// that the web processes' extension connects to. The main loop watches the connections itself,
// so a call costs one wake-up of the main thread and runs where the dispatcher and the windows
// live.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace kiv::linuxhost {

class CBridgeSocket
{
public:
    // The request's bytes in, the answer's bytes out.
    using Handler = std::function<std::string(const std::string&)>;

    explicit CBridgeSocket(Handler handler);
    ~CBridgeSocket();
    CBridgeSocket(const CBridgeSocket&) = delete;
    CBridgeSocket& operator=(const CBridgeSocket&) = delete;

    // Listens under a name of this process's own; false when the socket cannot be made.
    bool Start();
    // The abstract name the extension connects to.
    const std::string& GetName() const { return m_strName; }
    // Closes the socket and every connection. Idempotent.
    void Stop();

private:
    void Accept();
    // False when the connection is done with.
    bool Serve(int fd);
    void Drop(int fd);

    Handler m_handler;
    std::string m_strName;
    int m_listen = -1;
    unsigned m_listenSource = 0;
    // Connection fd -> its main-loop source.
    std::map<int, unsigned> m_mConnections;
};

} // namespace kiv::linuxhost
