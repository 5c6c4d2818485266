// The channel to a Flash 8 form's loader movie: a listener on the loopback address that takes one
// connection from the loader and pushes the form's events to it as XML-socket messages (UTF-8
// text, then one zero byte). Nothing is ever read from the connection. Only a loader of the user
// running the application is taken: the events are the application's own.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class CLoaderSocket
{
public:
    // Where a form's loader connects: (50000 + id) modulo 65536.
    static std::uint16_t PortOfForm(int formId);

    explicit CLoaderSocket(std::function<void(const std::string&)> log = {});
    ~CLoaderSocket();
    CLoaderSocket(const CLoaderSocket&) = delete;
    CLoaderSocket& operator=(const CLoaderSocket&) = delete;

    // Binds 127.0.0.1:port and waits for the loader on a thread of its own. False, with the
    // reason logged, when the port cannot be taken: the form then goes on without a channel.
    bool Listen(std::uint16_t port);
    // Why the last Listen failed; empty after one that succeeded.
    std::string GetListenFailure() const;
    bool IsListening() const;
    bool IsConnected() const;
    // Sends one framed message when a loader is connected and the connection takes data now.
    // False when nothing was sent. A failed send closes the connection and listens again, so that
    // a restarted loader can reconnect.
    bool Send(const std::string& framedMessage);
    // Stops listening, drops the connection and joins the accept thread.
    void Close();

    // The connected peer as dotted address and port; empty when none.
    std::string GetPeer() const;

private:
    void AcceptLoop(int listenFd, int wakeFd);
    void StopThread();
    void Log(const std::string& strLine) const;

    std::function<void(const std::string&)> m_log;
    mutable std::mutex m_logLock; // the accept thread and the main thread both log
    mutable std::mutex m_lock;
    std::thread m_thread;
    int m_listenFd = -1;
    std::atomic<int> m_connectionFd{-1};
    int m_wake[2] = {-1, -1};
    std::uint16_t m_port = 0;
    std::string m_strPeer;
    std::string m_strListenFailure;
};
