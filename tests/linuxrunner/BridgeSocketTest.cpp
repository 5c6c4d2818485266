// The socket end of the Linux host's fast channel on a real GLib main loop: who may connect, what
// a peer that stops in the middle of a frame holds up, and how frames are put together whatever
// pieces they arrive in.
#include "linuxrunner/BridgeSocket.h"
#include "AbstractSocket.h"
#include "linuxrunner/BridgeFrames.h"
#include "linuxrunner/FrameReader.h"

#include <chrono>
#include <cstring>
#include <future>
#include <glib.h>
#include <gtest/gtest.h>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kiv::linuxhost {
namespace {

using namespace std::chrono_literals;

int Connect(const std::string& strName)
{
    return test::ConnectAbstract(strName, 10);
}

// One call as the web extension makes it; nothing when the host closed or did not answer.
std::optional<std::string> CallOn(int fd, const std::string& strRequest)
{
    std::string strAnswer;
    if (!WriteFrame(fd, strRequest.data(), strRequest.size()) || !ReadFrame(fd, strAnswer)) {
        return std::nullopt;
    }
    return strAnswer;
}

std::string FrameOf(const std::string& strBody)
{
    const std::size_t size = strBody.size();
    std::string strFrame(4, '\0');
    for (std::size_t i = 0; i < 4; ++i) {
        strFrame[i] = static_cast<char>((size >> (8 * i)) & 0xff);
    }
    return strFrame + strBody;
}

bool SendAll(int fd, const std::string& strBytes)
{
    return WriteAll(fd, strBytes.data(), strBytes.size());
}

class BridgeSocketTest : public ::testing::Test
{
protected:
    void Make(CBridgeSocket::PeerCheck check, std::chrono::milliseconds timeout = 10s)
    {
        MakeWith(
            [this](std::string&& strRequest) {
                ++m_calls;
                return "answer to " + strRequest;
            },
            std::move(check), timeout);
    }

    void MakeWith(CBridgeSocket::Handler handler, CBridgeSocket::PeerCheck check,
                  std::chrono::milliseconds timeout = 10s)
    {
        m_pSocket = std::make_unique<CBridgeSocket>(std::move(handler), std::move(check), timeout);
        ASSERT_TRUE(m_pSocket->Start());
    }

    // Runs the main loop until `done` says so (or a generous bound passes).
    template <typename Done> void PumpUntil(Done done)
    {
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (!done() && std::chrono::steady_clock::now() < end) {
            g_main_context_iteration(nullptr, FALSE);
            std::this_thread::sleep_for(1ms);
        }
    }

    // Runs `work` on a thread of its own while the main loop serves.
    template <typename Work> auto Serving(Work work)
    {
        auto future = std::async(std::launch::async, work);
        PumpUntil([&] { return future.wait_for(0s) == std::future_status::ready; });
        return future.get();
    }

    // Runs `child` in a forked process while the main loop serves; its exit code.
    template <typename Child> int InChild(Child child)
    {
        const pid_t pid = fork();
        if (pid == 0) {
            _exit(child());
        }
        int status = -1;
        PumpUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; });
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::unique_ptr<CBridgeSocket> m_pSocket;
    int m_calls = 0;
};

TEST_F(BridgeSocketTest, AnAcceptedPeerGetsAnswersInOrder)
{
    Make([](pid_t) { return true; });
    const auto answers = Serving([&] {
        const int fd = Connect(m_pSocket->GetName());
        std::vector<std::optional<std::string>> vGot;
        for (const char* request : {"one", "", "three"}) {
            vGot.push_back(CallOn(fd, request));
        }
        close(fd);
        return vGot;
    });
    ASSERT_EQ(answers.size(), 3U);
    EXPECT_EQ(answers[0], "answer to one");
    EXPECT_EQ(answers[1], "answer to ");
    EXPECT_EQ(answers[2], "answer to three");
}

// The check sees the connecting process; one it turns away is closed before anything is read.
TEST_F(BridgeSocketTest, AProcessThePeerCheckRefusesIsClosedUnanswered)
{
    std::vector<pid_t> vAsked;
    Make([&](pid_t pid) {
        vAsked.push_back(pid);
        return false;
    });
    const int code = InChild([&] {
        const int fd = Connect(m_pSocket->GetName());
        return fd < 0 ? 2 : CallOn(fd, "[\"kiv.Application.getSecureVar\"]") ? 1 : 0;
    });
    EXPECT_EQ(code, 0) << "1: the refused process got an answer, 2: it could not connect";
    EXPECT_EQ(m_calls, 0);
    ASSERT_EQ(vAsked.size(), 1U);
    EXPECT_NE(vAsked[0], getpid());
    EXPECT_EQ(m_pSocket->RefusedCount(), 1U);
    EXPECT_EQ(m_pSocket->ConnectionCount(), 0U);
}

// Another user of the machine can reach the name, never the host: refused on its user id alone,
// whatever the peer check would say.
TEST_F(BridgeSocketTest, AnotherUsersProcessIsRefusedWhateverTheCheckSays)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "making a process of another user needs root";
    }
    Make([](pid_t) { return true; });
    const int code = InChild([&] {
        if (setgid(65534) != 0 || setuid(65534) != 0) {
            return 3;
        }
        const int fd = Connect(m_pSocket->GetName());
        return fd < 0 ? 2 : CallOn(fd, "[\"kiv.MacShell.exec\",\"000000\",\"x\"]") ? 1 : 0;
    });
    EXPECT_EQ(code, 0) << "1: answered, 2: could not connect, 3: could not change user";
    EXPECT_EQ(m_calls, 0);
    EXPECT_EQ(m_pSocket->RefusedCount(), 1U);
}

// A peer that sends a frame's header and stops holds up nobody else, and is let go at the
// frame's deadline.
TEST_F(BridgeSocketTest, APeerThatStopsInAFrameHoldsUpOnlyItself)
{
    Make([](pid_t) { return true; }, 300ms);
    const int stalled = Connect(m_pSocket->GetName());
    ASSERT_GE(stalled, 0);
    const unsigned char header[4] = {100, 0, 0, 0};
    ASSERT_EQ(write(stalled, header, sizeof header), 4);
    ASSERT_EQ(write(stalled, "part", 4), 4);
    const auto answer = Serving([&] {
        const int fd = Connect(m_pSocket->GetName());
        auto got = CallOn(fd, "meanwhile");
        close(fd);
        return got;
    });
    EXPECT_EQ(answer, "answer to meanwhile");
    // At the deadline the stalled connection is closed: its read sees the end.
    const auto ended = Serving([&] {
        char c = 0;
        return read(stalled, &c, 1);
    });
    EXPECT_EQ(ended, 0);
    close(stalled);
    EXPECT_EQ(m_pSocket->ConnectionCount(), 0U);
}

// A peer's bytes may come in any pieces: several frames in one read, a frame spread over many,
// a large frame in one go. Each frame is answered once, in order.
TEST_F(BridgeSocketTest, FramesAreAnsweredInOrderHoweverTheirBytesArrive)
{
    const std::string strSmall = FrameOf("one") + FrameOf("") + FrameOf("three \xC3\xBC");
    const std::string strLarge = FrameOf(std::string(70000, 'x')) + FrameOf("after");
    struct SCase
    {
        const char* pName;
        const std::string* pStream;
        std::size_t piece;
    };
    for (const SCase& test :
         {SCase{"all in one write", &strSmall, strSmall.size()},
          SCase{"byte by byte", &strSmall, 1}, SCase{"three bytes at a time", &strSmall, 3},
          SCase{"large, in one write", &strLarge, strLarge.size()},
          SCase{"large, in pieces", &strLarge, 1000}}) {
        Make([](pid_t) { return true; });
        const auto answers = Serving([&] {
            const int fd = Connect(m_pSocket->GetName());
            const std::string& strStream = *test.pStream;
            for (std::size_t at = 0; at < strStream.size(); at += test.piece) {
                if (!SendAll(fd, strStream.substr(at, test.piece))) {
                    break;
                }
                // Gives the host the chance to read each piece on its own.
                if (test.piece < 16) {
                    std::this_thread::sleep_for(1ms);
                }
            }
            std::vector<std::string> vGot;
            std::string strAnswer;
            const std::size_t expected = test.pStream == &strSmall ? 3 : 2;
            while (vGot.size() < expected && ReadFrame(fd, strAnswer)) {
                vGot.push_back(strAnswer);
            }
            close(fd);
            return vGot;
        });
        const std::vector<std::string> vWanted =
            test.pStream == &strSmall
                ? std::vector<std::string>{"answer to one", "answer to ",
                                           "answer to three \xC3\xBC"}
                : std::vector<std::string>{"answer to " + std::string(70000, 'x'),
                                           "answer to after"};
        EXPECT_EQ(answers, vWanted) << test.pName;
        EXPECT_EQ(m_calls, static_cast<int>(vWanted.size())) << test.pName;
        m_calls = 0;
    }
}

// A command that runs a main loop of its own (a dialog, say) does not get the same peer's next
// frame under it: that waits until the first has its answer.
TEST_F(BridgeSocketTest, ANestedLoopInACommandDoesNotStartTheNextFrameUnderIt)
{
    std::vector<std::string> vLog;
    MakeWith(
        [&](std::string&& strRequest) {
            vLog.push_back("enter " + strRequest);
            if (strRequest == "first") {
                for (int i = 0; i < 50; ++i) {
                    g_main_context_iteration(nullptr, FALSE);
                    std::this_thread::sleep_for(1ms);
                }
            }
            vLog.push_back("leave " + strRequest);
            return "done " + strRequest;
        },
        [](pid_t) { return true; });
    const auto answers = Serving([&] {
        const int fd = Connect(m_pSocket->GetName());
        std::vector<std::string> vGot;
        std::string strAnswer;
        // The second frame comes while the first's command runs its loop.
        const bool bSent = SendAll(fd, FrameOf("first"));
        std::this_thread::sleep_for(10ms);
        if (bSent && SendAll(fd, FrameOf("second"))) {
            while (vGot.size() < 2 && ReadFrame(fd, strAnswer)) {
                vGot.push_back(strAnswer);
            }
        }
        close(fd);
        return vGot;
    });
    EXPECT_EQ(answers, (std::vector<std::string>{"done first", "done second"}));
    EXPECT_EQ(vLog, (std::vector<std::string>{"enter first", "leave first", "enter second",
                                              "leave second"}));
}

TEST_F(BridgeSocketTest, AFrameBeyondTheLimitEndsTheConnectionUnread)
{
    Make([](pid_t) { return true; });
    const auto answer = Serving([&] {
        const int fd = Connect(m_pSocket->GetName());
        const std::size_t size = kMaxFrameBytes + 1;
        const unsigned char header[4] = {static_cast<unsigned char>(size & 0xff),
                                         static_cast<unsigned char>(size >> 8 & 0xff),
                                         static_cast<unsigned char>(size >> 16 & 0xff),
                                         static_cast<unsigned char>(size >> 24 & 0xff)};
        std::string strAnswer;
        const bool bAnswered = write(fd, header, sizeof header) == 4 && ReadFrame(fd, strAnswer);
        close(fd);
        return bAnswered;
    });
    EXPECT_FALSE(answer);
    EXPECT_EQ(m_calls, 0);
}

// The test process is nobody's web process, and neither is a child of it with another name.
TEST(BridgeSocketPeers, OnlyWebProcessesStartedByThisProcessPass)
{
    EXPECT_FALSE(IsWebProcessOfOurs(getpid()));
    EXPECT_FALSE(IsWebProcessOfOurs(getppid()));
    EXPECT_FALSE(IsWebProcessOfOurs(1));
    EXPECT_FALSE(IsWebProcessOfOurs(-1));
    const pid_t child = fork();
    if (child == 0) {
        pause();
        _exit(0);
    }
    EXPECT_FALSE(IsWebProcessOfOurs(child));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

std::string Frame(const std::string& strBody)
{
    const std::size_t size = strBody.size();
    std::string strFrame(4, '\0');
    for (std::size_t i = 0; i < 4; ++i) {
        strFrame[i] = static_cast<char>((size >> (8 * i)) & 0xff);
    }
    return strFrame + strBody;
}

// However the bytes are cut up, the frames come out whole and in order, and the reader never
// takes a byte of the next frame.
TEST(FrameReaderTest, FramesComeOutWholeWhateverPiecesTheyArriveIn)
{
    const std::string strStream =
        Frame("first") + Frame("") + Frame(std::string(70000, 'x')) + Frame("last \xC3\xBC");
    for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{4}, std::size_t{7},
                                    std::size_t{65536}, strStream.size()}) {
        CFrameReader reader(1 << 20);
        std::vector<std::string> vFrames;
        std::size_t at = 0;
        while (at < strStream.size()) {
            const std::size_t size = std::min(piece, strStream.size() - at);
            std::size_t used = 0;
            while (used < size) {
                const std::size_t took = reader.Feed(strStream.data() + at + used, size - used);
                ASSERT_NE(took, std::string::npos);
                used += took;
                if (reader.IsComplete()) {
                    vFrames.push_back(reader.Take());
                }
            }
            at += size;
        }
        EXPECT_FALSE(reader.IsStarted()) << piece;
        EXPECT_EQ(vFrames,
                  (std::vector<std::string>{"first", "", std::string(70000, 'x'), "last \xC3\xBC"}))
            << piece;
    }
}

// The web side's reads take what has arrived and keep what belongs to the next frame.
TEST(BridgeFramesTest, ABufferedReadKeepsBytesPastTheFrameForTheNext)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    const std::string strLarge(70000, 'y');
    std::string strStream = Frame("one") + Frame("") + Frame(strLarge);
    strStream += Frame("tail");
    // A writer of its own: the large frame does not fit the socket's buffer in one go.
    std::thread writer([&] { WriteAll(pair[1], strStream.data(), strStream.size()); });
    std::string strPending;
    std::vector<std::string> vGot;
    std::string strFrame;
    for (int i = 0; i < 4 && ReadFrameBuffered(pair[0], strFrame, strPending); ++i) {
        vGot.push_back(strFrame);
    }
    writer.join();
    EXPECT_EQ(vGot, (std::vector<std::string>{"one", "", strLarge, "tail"}));
    EXPECT_TRUE(strPending.empty());
    // A header past the limit is refused, and so is a peer that goes away mid-frame.
    const std::size_t size = kMaxFrameBytes + 1;
    const std::string strTooLong = {
        static_cast<char>(size & 0xff), static_cast<char>(size >> 8 & 0xff),
        static_cast<char>(size >> 16 & 0xff), static_cast<char>(size >> 24 & 0xff)};
    ASSERT_TRUE(WriteAll(pair[1], strTooLong.data(), strTooLong.size()));
    EXPECT_FALSE(ReadFrameBuffered(pair[0], strFrame, strPending));
    strPending.clear();
    ASSERT_TRUE(WriteAll(pair[1], "\x09\0\0\0abc", 7));
    close(pair[1]);
    EXPECT_FALSE(ReadFrameBuffered(pair[0], strFrame, strPending));
    close(pair[0]);
}

// One frame goes out in one write, so that the peer reads header and body together.
TEST(BridgeFramesTest, AFrameIsWrittenInOneWrite)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair), 0);
    ASSERT_TRUE(WriteFrame(pair[0], "hello", 5));
    char packet[64];
    // A packet socket keeps write boundaries: one receive is one write.
    EXPECT_EQ(recv(pair[1], packet, sizeof packet, 0), 9);
    EXPECT_EQ(std::string(packet + 4, 5), "hello");
    close(pair[0]);
    close(pair[1]);
}

TEST(FrameReaderTest, AHeaderAnnouncingMoreThanTheLimitIsRefused)
{
    CFrameReader reader(10);
    EXPECT_EQ(reader.Feed(Frame("0123456789").data(), 14), 14U);
    EXPECT_TRUE(reader.IsComplete());
    reader.Take();
    const std::string strTooLong = Frame("0123456789A");
    EXPECT_EQ(reader.Feed(strTooLong.data(), strTooLong.size()), std::string::npos);
}

} // namespace
} // namespace kiv::linuxhost
