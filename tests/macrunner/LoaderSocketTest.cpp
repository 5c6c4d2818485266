// The Flash 8 loader channel against a real client on the loopback address.
#include "wrappermac/LoaderSocket.h"

#include <arpa/inet.h>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A port that was free a moment ago; the listener takes it right after.
std::uint16_t FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

template <typename Predicate> bool Eventually(Predicate predicate)
{
    for (int i = 0; i < 2000; ++i) {
        if (predicate()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return predicate();
}

class CClient
{
public:
    explicit CClient(std::uint16_t port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_bConnected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~CClient() { ::close(m_fd); }
    CClient(const CClient&) = delete;
    CClient& operator=(const CClient&) = delete;

    bool IsConnected() const { return m_bConnected; }
    int Fd() const { return m_fd; }

    // The next message up to its zero byte; empty once the connection ends.
    std::string Next()
    {
        for (;;) {
            const std::size_t end = m_input.find('\0');
            if (end != std::string::npos) {
                std::string message = m_input.substr(0, end);
                m_input.erase(0, end + 1);
                return message;
            }
            pollfd ready{m_fd, POLLIN, 0};
            if (::poll(&ready, 1, 10000) <= 0) {
                return {};
            }
            char buffer[4096];
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                return {};
            }
            m_input.append(buffer, static_cast<std::size_t>(n));
        }
    }

private:
    int m_fd = -1;
    bool m_bConnected = false;
    std::string m_input;
};

std::string Framed(const std::string& text)
{
    return text + std::string(1, '\0');
}

// A loader on the port, once the socket has taken it; null when it could not connect or was
// never taken.
std::unique_ptr<CClient> Connect(const CLoaderSocket& socket, std::uint16_t port)
{
    auto pClient = std::make_unique<CClient>(port);
    if (!pClient->IsConnected() || !Eventually([&] { return socket.IsConnected(); })) {
        return nullptr;
    }
    return pClient;
}

// Whether a message the socket sends reaches the loader whole.
testing::AssertionResult Delivers(CLoaderSocket& socket, CClient& client, const std::string& text)
{
    if (!socket.Send(Framed(text))) {
        return testing::AssertionFailure() << "not sent: " << text;
    }
    const std::string received = client.Next();
    if (received != text) {
        return testing::AssertionFailure()
               << "sent \"" << text << "\", received \"" << received << "\"";
    }
    return testing::AssertionSuccess();
}

TEST(LoaderSocketTest, FormPortsWrapAt65536)
{
    const std::vector<std::pair<int, int>> table = {{0, 50000},     {1, 50001}, {3, 50003},
                                                    {15535, 65535}, {15536, 0}, {15537, 1}};
    for (const auto& [id, port] : table) {
        EXPECT_EQ(CLoaderSocket::PortOfForm(id), port) << id;
    }
}

TEST(LoaderSocketTest, EventsArriveFramedInOrderAndEarlierOnesAreNotReplayed)
{
    const std::uint16_t port = FreePort();
    CLoaderSocket socket;
    ASSERT_TRUE(socket.Listen(port));
    EXPECT_FALSE(socket.Send(Framed("before")));

    const auto pClient = Connect(socket, port);
    ASSERT_NE(pClient, nullptr);
    EXPECT_FALSE(socket.IsListening());
    EXPECT_EQ(socket.GetPeer().rfind("127.0.0.1:", 0), 0U);

    const std::vector<std::string> texts = {
        "kiv.__callFunction!}}^{}!onA!}}v{}!1", "kiv.__callFunction!}}^{}!!}}v{}!",
        "kiv.__callFunction!}}^{}!onB!}}v{}!n\xC3\xA9 \xE2\x82\xAC"};
    for (const std::string& text : texts) {
        EXPECT_TRUE(socket.Send(Framed(text)));
    }
    for (const std::string& text : texts) {
        EXPECT_EQ(pClient->Next(), text);
    }
}

TEST(LoaderSocketTest, OnlyTheFirstConnectionIsTaken)
{
    const std::uint16_t port = FreePort();
    CLoaderSocket socket;
    ASSERT_TRUE(socket.Listen(port));
    const auto pFirst = Connect(socket, port);
    ASSERT_NE(pFirst, nullptr);
    CClient second(port);
    EXPECT_FALSE(second.IsConnected());
    EXPECT_TRUE(Delivers(socket, *pFirst, "one"));
}

TEST(LoaderSocketTest, TwoFormsOnTwoPortsKeepTheirOwnEvents)
{
    const std::uint16_t port0 = FreePort();
    CLoaderSocket socket0;
    ASSERT_TRUE(socket0.Listen(port0));
    const std::uint16_t port1 = FreePort();
    CLoaderSocket socket1;
    ASSERT_TRUE(socket1.Listen(port1));
    const auto pClient0 = Connect(socket0, port0);
    const auto pClient1 = Connect(socket1, port1);
    ASSERT_NE(pClient0, nullptr);
    ASSERT_NE(pClient1, nullptr);
    // Both sent before either reads: each loader must find only its own.
    EXPECT_TRUE(socket1.Send(Framed("to one")));
    EXPECT_TRUE(socket0.Send(Framed("to zero")));
    EXPECT_EQ(pClient0->Next(), "to zero");
    EXPECT_EQ(pClient1->Next(), "to one");
}

TEST(LoaderSocketTest, PortInUseIsReportedAndLeavesNoChannel)
{
    const std::uint16_t port = FreePort();
    CLoaderSocket first;
    ASSERT_TRUE(first.Listen(port));
    std::vector<std::string> log;
    CLoaderSocket second([&](const std::string& line) { log.push_back(line); });
    EXPECT_FALSE(second.Listen(port));
    EXPECT_FALSE(second.IsListening());
    EXPECT_FALSE(second.Send(Framed("dropped")));
    ASSERT_EQ(log.size(), 1U);
    EXPECT_EQ(log[0].rfind("Socket: Bind failed: ", 0), 0U) << log[0];
    // The form says it in its own words from this.
    EXPECT_EQ(second.GetListenFailure(), log[0]);
    first.Close();
    ASSERT_TRUE(second.Listen(port));
    EXPECT_EQ(second.GetListenFailure(), "");
}

// What a loader run by another process as user uid saw of the form's channel.
enum class EPeerSaw { Message, Closed, Nothing, NotRun };

// Connects from a child process that runs as uid and waits for the first byte or the end.
pid_t StartPeerAs(uid_t uid, std::uint16_t port)
{
    const pid_t pid = ::fork();
    if (pid != 0) {
        return pid;
    }
    if (uid != ::geteuid() && ::setuid(uid) != 0) {
        ::_exit(static_cast<int>(EPeerSaw::NotRun));
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::_exit(static_cast<int>(EPeerSaw::NotRun));
    }
    // Bounds the test should the host neither send nor close.
    timeval timeout{20, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    char byte = 0;
    const ssize_t n = ::recv(fd, &byte, 1, 0);
    ::_exit(static_cast<int>(n > 0    ? EPeerSaw::Message
                             : n == 0 ? EPeerSaw::Closed
                                      : EPeerSaw::Nothing));
}

EPeerSaw WaitForPeer(pid_t pid)
{
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return EPeerSaw::NotRun;
    }
    return static_cast<EPeerSaw>(WEXITSTATUS(status));
}

TEST(LoaderSocketTest, OnlyALoaderOfTheSameUserGetsTheFormsEvents)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to run a peer as another user";
    }
    constexpr uid_t kNobody = 65534;
    const std::uint16_t port = FreePort();
    std::vector<std::string> log;
    std::mutex logLock;
    CLoaderSocket socket([&](const std::string& line) {
        std::lock_guard<std::mutex> lock(logLock);
        log.push_back(line);
    });
    ASSERT_TRUE(socket.Listen(port));

    // Another user's program comes first: it is shut out and the port stays open.
    EXPECT_EQ(WaitForPeer(StartPeerAs(kNobody, port)), EPeerSaw::Closed);
    EXPECT_FALSE(socket.IsConnected());
    EXPECT_TRUE(socket.IsListening());
    {
        std::lock_guard<std::mutex> lock(logLock);
        ASSERT_EQ(log.size(), 1U);
        EXPECT_EQ(log[0].rfind("refused a loader connection from 127.0.0.1:", 0), 0U) << log[0];
        EXPECT_NE(log[0].find("belongs to user 65534"), std::string::npos) << log[0];
    }

    // This user's loader, in a process of its own as the player's is, is served.
    const pid_t loader = StartPeerAs(::geteuid(), port);
    ASSERT_TRUE(Eventually([&] { return socket.IsConnected(); }));
    EXPECT_TRUE(socket.Send(Framed("for the loader")));
    EXPECT_EQ(WaitForPeer(loader), EPeerSaw::Message);
}

TEST(LoaderSocketTest, APeerThatSendsDataIsNeverReadAndStillReceives)
{
    const std::uint16_t port = FreePort();
    CLoaderSocket socket;
    ASSERT_TRUE(socket.Listen(port));
    const auto pClient = Connect(socket, port);
    ASSERT_NE(pClient, nullptr);
    CClient& client = *pClient;
    // Fill the host's receive side until the system refuses more: what it holds stays bounded.
    ::fcntl(client.Fd(), F_SETFL, O_NONBLOCK);
    const std::string junk(65536, 'x');
    std::size_t pushed = 0;
    for (int i = 0; i < 4096; ++i) {
        const ssize_t n = ::send(client.Fd(), junk.data(), junk.size(), MSG_NOSIGNAL);
        if (n <= 0) {
            break;
        }
        pushed += static_cast<std::size_t>(n);
    }
    EXPECT_LT(pushed, 4096U * junk.size());
    ::fcntl(client.Fd(), F_SETFL, 0);
    EXPECT_TRUE(Delivers(socket, client, "still here"));
}

TEST(LoaderSocketTest, ADepartedLoaderIsDroppedAndTheFormListensAgain)
{
    const std::uint16_t port = FreePort();
    std::vector<std::string> log;
    CLoaderSocket socket([&](const std::string& line) { log.push_back(line); });
    ASSERT_TRUE(socket.Listen(port));
    ASSERT_NE(Connect(socket, port), nullptr); // and gone again at once
    // The first send after the close may still be taken by the system; the loss shows at the
    // latest on the next ones, and never as a signal.
    ASSERT_TRUE(Eventually([&] {
        socket.Send(Framed("lost"));
        return !socket.IsConnected();
    }));
    EXPECT_TRUE(socket.IsListening());
    const auto pAgain = Connect(socket, port);
    ASSERT_NE(pAgain, nullptr);
    EXPECT_TRUE(Delivers(socket, *pAgain, "welcome back"));
}

TEST(LoaderSocketTest, CloseEndsTheAcceptThreadWhetherOrNotALoaderCame)
{
    const std::uint16_t port = FreePort();
    {
        CLoaderSocket waiting;
        ASSERT_TRUE(waiting.Listen(port));
    } // joins a thread blocked waiting for a connection
    CLoaderSocket socket;
    ASSERT_TRUE(socket.Listen(port)); // the port is free again
    const auto pClient = Connect(socket, port);
    ASSERT_NE(pClient, nullptr);
    socket.Close();
    EXPECT_FALSE(socket.IsConnected());
    EXPECT_FALSE(socket.IsListening());
    EXPECT_EQ(pClient->Next(), ""); // the loader sees the end
    EXPECT_FALSE(socket.Send(Framed("after close")));
}

} // namespace
