// Network requests against real loopback servers: a Python HTTP server and its HTTPS twin with a
// certificate made for this run, whose authority is the "cacert.pem" of the application's
// Resources folder (a copy in the current folder must be of no use).
#include "headlessrunner/RunnerProcess.h"

#include "projector/application/EnvironmentVariables.h"
#include "projector/application/ProxySettings.h"
#include "wrappermac/CurlStream.h"

#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using kiv::headless::test::CRunnerProcess;

// Builds the bytes a large body is compared against: byte i is (i % 64256) % 251, and since 64256
// is 251 * 256 this is just i % 251, cycling 0 to 250 (i = 251 gives 0, i = 300 gives 49). A lost,
// doubled or reordered chunk shifts the cycle, so any such fault breaks the comparison.
std::string Pattern(std::size_t n)
{
    std::string text(n, '\0');
    for (std::size_t i = 0; i < n; ++i) {
        text[i] = static_cast<char>((i % (251 * 256)) % 251);
    }
    return text;
}

// Copies the stream's body into a string using the reported length, so embedded zero bytes
// survive. A null body gives an empty string, which is what failed requests are expected to show.
std::string Text(const kivCurlStream& stream)
{
    const auto* p = reinterpret_cast<const char*>(stream.GetBody());
    return p == nullptr ? std::string() : std::string(p, stream.GetBodyLength());
}

// Environment variables served from a map instead of the process environment. Get returns false
// for a name not in the map and leaves strValue untouched.
class CFakeEnvironment : public CEnvironmentVariables
{
public:
    bool Get(const std::wstring& strName, std::wstring& strValue) const override
    {
        const auto it = m_values.find(strName);
        if (it == m_values.end()) {
            return false;
        }
        strValue = it->second;
        return true;
    }
    // Keyed by the exact wide-string variable name, for example L"http_proxy".
    std::map<std::wstring, std::wstring> m_values;
};

// Counts what reaches it; never talks to a plug-in.
class CFakeTarget : public CPluginStreamTarget
{
public:
    // Every method returns a fixed value and keeps no state. The tests only compare a
    // notification's instance against this object's address, so identity is all that matters here.
    void* GetInstanceData() override { return this; }
    int NewStream(const std::string&, SPluginStream&, bool, std::uint16_t&) override { return 0; }
    std::int32_t WriteReady(SPluginStream&) override { return 0; }
    std::int32_t Write(SPluginStream&, std::int32_t, std::int32_t, const void*) override
    {
        return -1;
    }
    int DestroyStream(SPluginStream&, int) override { return 0; }
};

// The whole suite shares one temporary folder, one certificate and one loopback server.
// SetUpTestSuite creates them before any test, and TearDownTestSuite removes them after the last
// one.
class CurlStreamTest : public ::testing::Test
{
protected:
    // The order matters. The process moves into a per-process temp folder first, so that the
    // relative key.pem, cert.pem, cacert.pem and local.txt land there. The server is also started
    // in that folder.
    static void SetUpTestSuite()
    {
        s_previous = fs::current_path();
        s_dir = fs::temp_directory_path() / ("kiv_curl_" + std::to_string(getpid()));
        fs::remove_all(s_dir);
        fs::create_directories(s_dir);
        fs::current_path(s_dir);
        const std::string command =
            "openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 2 "
            "-subj /CN=localhost -addext subjectAltName=DNS:localhost >/dev/null 2>&1";
        // An ASSERT here returns from SetUpTestSuite at once, so no server is started and the
        // later tests fail on ports left at 0.
        ASSERT_EQ(std::system(command.c_str()), 0);
        // This cacert.pem in the current folder is the right authority, but the streams must never
        // use it. Only the copy under Resources should make the HTTPS server trusted.
        fs::copy_file("cert.pem", "cacert.pem");
        fs::create_directories(s_dir / "Resources");
        // NoBundle stays empty. It serves as a Resources folder without an authority file.
        fs::create_directories(s_dir / "NoBundle");
        fs::copy_file("cert.pem", s_dir / "Resources" / "cacert.pem");
        // A process-wide setting read by every stream created afterwards. Tests that change it put
        // this value back.
        kivCurlStream::SetResourceFolder((s_dir / "Resources").string());
        std::ofstream("local.txt") << "from a file";
        // A raw pointer owned by the suite and deleted in TearDownTestSuite.
        s_server = new CRunnerProcess;
        ASSERT_TRUE(s_server->Start(KIV_PYTHON, {KIV_NETSERVER}, {}, s_dir.string()));
        // Waits up to 20 seconds for a line beginning "http ". The last such line is parsed as
        // "http <port> https <port>"; if sscanf matches nothing, the ports stay 0.
        const auto vLines = s_server->ReadUntil("http ", std::chrono::seconds(20));
        ASSERT_FALSE(vLines.empty());
        std::sscanf(vLines.back().c_str(), "http %d https %d", &s_http, &s_https);
    }
    // Undoes the setup in reverse order. The folder is removed through an error_code, so a
    // leftover file cannot throw during teardown.
    static void TearDownTestSuite()
    {
        kivCurlStream::SetResourceFolder("");
        delete s_server;
        s_server = nullptr;
        fs::current_path(s_previous);
        std::error_code error;
        fs::remove_all(s_dir, error);
    }

    // Plain HTTP always goes to the numeric loopback address.
    static std::string Http(const std::string& strPath)
    {
        return "http://127.0.0.1:" + std::to_string(s_http) + strPath;
    }

    static std::string Https(const std::string& strHost, const std::string& strPath)
    {
        return "https://" + strHost + ":" + std::to_string(s_https) + strPath;
    }

    // Binds a loopback socket to port 0 so the kernel picks a free port, reads that port back,
    // then closes the socket. Nothing listens there afterwards, so a connection to it is refused.
    // The return values of the calls are not checked.
    static int ClosedPort()
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        close(fd);
        return ntohs(address.sin_port);
    }

    static inline fs::path s_previous;
    static inline fs::path s_dir;
    static inline CRunnerProcess* s_server = nullptr;
    static inline int s_http = 0;
    static inline int s_https = 0;
};

TEST_F(CurlStreamTest, GetAnswersWithTheBodyWhateverTheOutcome)
{
    struct SCase
    {
        const char* name;
        std::string url;
        bool bComplete;
        long status;
        std::string body;
    };
    // A request either completes or not, independently of its HTTP status. A 404 or a 302 counts
    // as complete with its body. A connection cut mid-body keeps the 1000 bytes that arrived but
    // is not complete. A header too large to accept still records status 200 but no body. A file
    // URL completes with status 0.
    const SCase kCases[] = {
        {"plain", Http("/hello"), true, 200, "hello Mozilla"},
        {"script keeps its query", Http("/query.php?a=1&b=2"), true, 200, "query a=1&b=2"},
        {"error status", Http("/missing"), true, 404, "not here"},
        {"redirect is not followed", Http("/moved"), true, 302, "moved away"},
        {"refused", "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/", false, 0, ""},
        {"https", Https("localhost", "/hello"), true, 200, "hello Mozilla"},
        {"certificate for another name", Https("127.0.0.1", "/hello"), false, 0, ""},
        {"file", "file://" + (s_dir / "local.txt").string(), true, 0, "from a file"},
        {"control character", Http("/hel\x01lo"), false, 0, ""},
        {"scheme not on offer", "gopher://127.0.0.1/", false, 0, ""},
        {"big header", Http("/bighead?n=70000"), true, 200, "after big header"},
        {"header too big to take", Http("/bighead?n=300000"), false, 200, ""},
        {"closed mid-body", Http("/cut"), false, 200, std::string(1000, 'c')},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // A fresh stream for each case with no proxy settings, so no state carries over between
        // cases.
        kivCurlStream stream(nullptr, nullptr);
        EXPECT_EQ(stream.GetURL(c.url), c.bComplete) << stream.GetError();
        EXPECT_EQ(stream.GetStatus(), c.status);
        EXPECT_EQ(Text(stream), c.body);
    }
}

// /echo answers with the method, the two X- headers, the content type and the body. This shows how
// the stream split the posted buffer.
TEST_F(CurlStreamTest, PostSendsTheHeaderLinesBeforeTheFirstBlankLine)
{
    struct SCase
    {
        const char* name;
        std::string buffer;
        std::string answer;
    };
    // Only the first blank line (CRLF CRLF) ends the header block. Without one, the whole buffer
    // is the body and the content type stays form-urlencoded. A later blank line remains part of
    // the body. The binary case gives its length, 15, explicitly: 12 bytes of header block plus
    // three bytes beginning with a zero, which a C string would cut short.
    const SCase kCases[] = {
        {"fields only", "a=1&b=2",
         "method=POST\nX-One=\nX-Two=\nContent-Type=application/x-www-form-urlencoded\n"
         "body=a=1&b=2"},
        {"two headers and a body with a blank line",
         "X-One: first\r\nX-Two: second\r\n\r\nline one\r\n\r\nline two",
         "method=POST\nX-One=first\nX-Two=second\nContent-Type=application/x-www-form-urlencoded"
         "\nbody=line one\r\n\r\nline two"},
        {"header block only", "Content-Type: text/xml\r\n\r\n",
         "method=POST\nX-One=\nX-Two=\nContent-Type=text/xml\nbody="},
        {"binary body", std::string("X-One: 1\r\n\r\n\0\1\2", 15),
         "method=POST\nX-One=1\nX-Two=\nContent-Type=application/x-www-form-urlencoded\nbody=" +
             std::string("\0\1\2", 3)},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.name);
        kivCurlStream stream(nullptr, nullptr);
        EXPECT_TRUE(stream.PostURL(Http("/echo"), static_cast<std::uint32_t>(c.buffer.size()),
                                   c.buffer.data()))
            << stream.GetError();
        EXPECT_EQ(Text(stream), c.answer);
    }
}

TEST_F(CurlStreamTest, ALargeBodyArrivesWholeAndInOrder)
{
    // 20 << 20 is 20971520 bytes.
    const std::size_t size = 20U << 20;
    kivCurlStream stream(nullptr, nullptr);
    ASSERT_TRUE(stream.GetURL(Http("/big?n=" + std::to_string(size)))) << stream.GetError();
    ASSERT_EQ(stream.GetBodyLength(), size);
    // EXPECT_TRUE over the comparison, rather than EXPECT_EQ, keeps a failure from printing two 20
    // MiB strings.
    EXPECT_TRUE(Text(stream) == Pattern(size));
}

TEST_F(CurlStreamTest, AnEndlessBodyStopsAtTheLimitWithWhatCame)
{
    const std::size_t previous = kivCurlStream::GetBodyLimit();
    // The body limit is process-wide. It is put back straight after the request, so later tests
    // run with the earlier limit.
    kivCurlStream::SetBodyLimit(1U << 20);
    kivCurlStream stream(nullptr, nullptr);
    EXPECT_FALSE(stream.GetURL(Http("/endless")));
    kivCurlStream::SetBodyLimit(previous);
    // The request fails, but the body keeps what arrived, at most the 1 MiB limit.
    EXPECT_GT(stream.GetBodyLength(), 0U);
    EXPECT_LE(stream.GetBodyLength(), 1U << 20);
}

TEST_F(CurlStreamTest, TheAuthoritiesComeFromTheResourcesFolderNeverFromTheCurrentOne)
{
    struct SCase
    {
        const char* name;
        fs::path resources;
        bool bTrusted;
    };
    // The current folder holds the right "cacert.pem" in every case.
    const SCase kCases[] = {
        {"in Resources", s_dir / "Resources", true},
        {"only in the current folder", s_dir / "NoBundle", false},
        {"no Resources folder: the system's authorities", "", false},
    };
    // Each case changes the process-wide resource folder before creating its stream. An empty
    // folder name means the system's authorities, which do not know this run's certificate.
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.name);
        kivCurlStream::SetResourceFolder(c.resources.string());
        kivCurlStream stream(nullptr, nullptr);
        EXPECT_EQ(stream.GetURL(Https("localhost", "/hello")), c.bTrusted) << stream.GetError();
        EXPECT_EQ(Text(stream), c.bTrusted ? "hello Mozilla" : "");
    }
    // Restores the fixture's Resources folder for the tests that follow.
    kivCurlStream::SetResourceFolder((s_dir / "Resources").string());
}

// Shortens the time-outs for one test and puts them back.
class CShortTimeouts
{
public:
    // Saves both time-outs and sets each to one second. The destructor restores them even when an
    // ASSERT leaves the test early. Copying is deleted, so the restore happens exactly once.
    CShortTimeouts()
        : m_connect(kivCurlStream::GetConnectTimeout()), m_idle(kivCurlStream::GetIdleTimeout())
    {
        kivCurlStream::SetTimeouts(std::chrono::seconds(1), std::chrono::seconds(1));
    }
    ~CShortTimeouts() { kivCurlStream::SetTimeouts(m_connect, m_idle); }
    CShortTimeouts(const CShortTimeouts&) = delete;
    CShortTimeouts& operator=(const CShortTimeouts&) = delete;

private:
    std::chrono::milliseconds m_connect;
    std::chrono::milliseconds m_idle;
};

TEST_F(CurlStreamTest, ASilentServerIsGivenUpAfterTheConnectOrIdleTime)
{
    const CShortTimeouts timeouts;
    // A listener whose one-place queue is taken: further connections are never completed.
    const int full = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(full, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // A backlog of 0 lets one pending connection fill the queue. The connection made next is that
    // one, and it stays open until every case has run.
    ASSERT_EQ(listen(full, 0), 0);
    socklen_t length = sizeof address;
    getsockname(full, reinterpret_cast<sockaddr*>(&address), &length);
    const int first = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(connect(first, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string strUnanswered =
        "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
    struct SCase
    {
        const char* name;
        std::string url;
        std::string error;
    };
    // "1000 ms" in the expected errors comes from the one-second time-outs set by CShortTimeouts
    // above.
    const SCase kCases[] = {
        {"never connected", strUnanswered, "no connection within 1000 ms"},
        {"silent from the start", Http("/silent"), "no data for 1000 ms"},
        {"silent after part of the body", Http("/stall"), "no data for 1000 ms"}};
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.name);
        kivCurlStream stream(nullptr, nullptr);
        EXPECT_FALSE(stream.GetURL(c.url));
        EXPECT_TRUE(stream.IsGivenUp());
        EXPECT_EQ(stream.GetError(), c.error);
    }
    // The blocking connection and the listener are only closed after the cases, so "never
    // connected" cannot succeed by accident.
    close(first);
    close(full);
    // A server that sends is not given up.
    kivCurlStream answered(nullptr, nullptr);
    EXPECT_TRUE(answered.GetURL(Http("/big?n=1000"))) << answered.GetError();
    EXPECT_FALSE(answered.IsGivenUp());
}

TEST_F(CurlStreamTest, BodiesInMemoryStayWithinOneBoundTogether)
{
    const std::size_t previous = kivCurlStream::GetHeldLimit();
    // The count of held bytes is process-wide. Every earlier stream and released body must already
    // be gone for it to start at 0.
    ASSERT_EQ(kivCurlStream::GetHeldBytes(), 0U);
    // With a 3 MiB bound and 2 MiB bodies, one body fits and a second would make 4 MiB, beyond the
    // bound.
    kivCurlStream::SetHeldLimit(3U << 20);
    const std::string url = Http("/big?n=" + std::to_string(2U << 20));
    {
        auto pFirst = std::make_unique<kivCurlStream>(nullptr, nullptr);
        ASSERT_TRUE(pFirst->GetURL(url)) << pFirst->GetError();
        // The second would take the two together beyond the bound.
        kivCurlStream second(nullptr, nullptr);
        EXPECT_FALSE(second.GetURL(url));
        EXPECT_TRUE(second.IsGivenUp());
        EXPECT_EQ(second.GetError(), "the body outgrew the bound on bodies in memory");
        EXPECT_LE(kivCurlStream::GetHeldBytes(), 3U << 20);
        // A body handed over still counts until its holder lets it go.
        std::shared_ptr<void> pHeld;
        // The body buffer moves to pBody, and pHeld keeps it counted. Destroying the stream
        // afterwards does not lower the count.
        std::unique_ptr<unsigned char[]> pBody(pFirst->ReleaseBody(pHeld));
        pFirst.reset();
        EXPECT_GE(kivCurlStream::GetHeldBytes(), 2U << 20);
        // The third request fails because the released 2 MiB are still counted while pHeld is
        // alive.
        kivCurlStream third(nullptr, nullptr);
        EXPECT_FALSE(third.GetURL(url));
        // Dropping pHeld releases the count, so the fourth request of the same size fits again.
        pHeld.reset();
        kivCurlStream fourth(nullptr, nullptr);
        EXPECT_TRUE(fourth.GetURL(url)) << fourth.GetError();
        EXPECT_EQ(fourth.GetBodyLength(), 2U << 20);
    }
    // Once the block ends, pBody and every stream are destroyed, so nothing may stay counted.
    EXPECT_EQ(kivCurlStream::GetHeldBytes(), 0U);
    kivCurlStream::SetHeldLimit(previous);
}

TEST_F(CurlStreamTest, TheProxyComesFromTheSettingsWithTheMoviesCredentials)
{
    CFakeEnvironment environment;
    // The proxy setting points at the test server itself, which answers proxied requests by
    // echoing the target URL and any proxy authorization. example.invalid never resolves, so a
    // correct answer proves the request went through the proxy.
    environment.m_values[L"http_proxy"] = L"http://127.0.0.1:" + std::to_wstring(s_http);
    CProxySettings proxy(environment);
    {
        kivCurlStream stream(&proxy, nullptr);
        EXPECT_TRUE(stream.GetURL("http://example.invalid/data.xml")) << stream.GetError();
        EXPECT_EQ(Text(stream), "proxied http://example.invalid/data.xml auth=none");
    }
    // With both the user and the password set, the request carries Basic credentials.
    proxy.SetProxyUser("user");
    proxy.SetProxyPassword("pass");
    {
        kivCurlStream stream(&proxy, nullptr);
        EXPECT_TRUE(stream.GetURL("http://example.invalid/data.xml")) << stream.GetError();
        EXPECT_EQ(Text(stream), "proxied http://example.invalid/data.xml auth=Basic dXNlcjpwYXNz");
    }
    // Only the password set: no credentials go out.
    proxy.SetProxyUser("");
    {
        kivCurlStream stream(&proxy, nullptr);
        EXPECT_TRUE(stream.GetURL("http://example.invalid/data.xml")) << stream.GetError();
        EXPECT_EQ(Text(stream), "proxied http://example.invalid/data.xml auth=none");
    }
}

// Builds the three callbacks of a delivery. find maps only the known plugin data to the target and
// anything else to null. queue appends each notification under the lock and wakes waiters. proxy
// supplies no proxy settings. queue captures this, so the object must outlive the delivery; the
// tests therefore clear the delivery with SetDelivery({}) before it goes out of scope.
class CollectingDelivery
{
public:
    kivCurl::SDelivery Make(CPluginStreamTarget* pTarget, void* known)
    {
        kivCurl::SDelivery delivery;
        delivery.find = [pTarget, known](void* pluginData) {
            return pluginData == known ? pTarget : nullptr;
        };
        delivery.queue = [this](const urlNotification_t& notification) {
            std::lock_guard<std::mutex> lock(m_lock);
            m_vQueued.push_back(notification);
            m_changed.notify_all();
        };
        delivery.proxy = []() -> CProxySettings* { return nullptr; };
        return delivery;
    }
    // Waits up to 30 seconds for at least count notifications and returns false on time-out.
    bool WaitFor(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(30),
                                  [&] { return m_vQueued.size() >= count; });
    }
    // Moves the queued notifications out under the lock.
    std::vector<urlNotification_t> Take()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return std::move(m_vQueued);
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<urlNotification_t> m_vQueued;
};

// Six requests are issued, plus two rejected long URLs. Three are expected to arrive: hello, the
// header post and the file post. The request with unknown plugin data finds no target, and the
// slow one is cut off by Shutdown.
TEST_F(CurlStreamTest, WorkersQueueEachBodyAndShutdownJoinsEveryOne)
{
    CFakeTarget target;
    int instanceData = 0;
    NPP_t npp{};
    npp.pdata = &instanceData;
    NPP_t unknown{};
    CollectingDelivery collected;
    kivCurl& curl = kivCurl::GetSingleton();
    curl.SetDelivery(collected.Make(&target, &instanceData));

    int cookie = 0;
    EXPECT_EQ(curl.GetURLNotify(&npp, Http("/slow").c_str(), nullptr, nullptr), NPERR_NO_ERROR);
    EXPECT_EQ(curl.GetURLNotify(&npp, Http("/hello").c_str(), "_self", &cookie), NPERR_NO_ERROR);
    const std::string post = "X-One: 1\r\n\r\nfields";
    EXPECT_EQ(curl.PostURLNotify(&npp, Http("/echo").c_str(), nullptr,
                                 static_cast<std::uint32_t>(post.size()), post.data(), 0, nullptr),
              NPERR_NO_ERROR);
    // A buffer that names a file is not sent: the record comes without a body.
    EXPECT_EQ(curl.PostURLNotify(&npp, Http("/echo").c_str(), nullptr, 4, "/etc", 1, nullptr),
              NPERR_NO_ERROR);
    // unknown has null pdata, so find returns null and this request never reaches the queue.
    EXPECT_EQ(curl.GetURLNotify(&unknown, Http("/hello").c_str(), nullptr, nullptr),
              NPERR_NO_ERROR);
    const std::string strLong = Http("/") + std::string(2048, 'a');
    // A path of 2048 characters makes the URL longer than accepted, so both calls fail at once
    // with a generic error and queue nothing.
    EXPECT_EQ(curl.GetURLNotify(&npp, strLong.c_str(), nullptr, nullptr), NPERR_GENERIC_ERROR);
    EXPECT_EQ(curl.PostURLNotify(&npp, strLong.c_str(), nullptr, 0, "", 0, nullptr),
              NPERR_GENERIC_ERROR);

    // The three fast requests must have arrived before Shutdown, so only the slow one is still
    // running when it is stopped.
    ASSERT_TRUE(collected.WaitFor(3));
    // The slow one is still on its way: shutting down stops it and joins its worker.
    curl.Shutdown();
    EXPECT_EQ(curl.GetWorkerCount(), 0U);
    // Clears the singleton's callbacks, which point into the local collector.
    curl.SetDelivery({});
    std::vector<urlNotification_t> vQueued = collected.Take();
    ASSERT_EQ(vQueued.size(), 3U);
    std::map<std::string, std::string> bodies;
    for (urlNotification_t& notification : vQueued) {
        EXPECT_EQ(notification.instance, &target);
        const std::string body(reinterpret_cast<char*>(notification.data),
                               static_cast<std::size_t>(notification.length));
        // Keys each notification by the first 11 bytes of its body, with an empty body standing
        // for the file post. A duplicate would collapse into one key, so the map comparison also
        // checks that there is one of each.
        bodies[body.empty() ? "file post" : body.substr(0, 11)] = notification.url;
        if (body == "hello Mozilla") {
            // Only the hello request was given the cookie, so only its notification must carry it
            // back.
            EXPECT_EQ(notification.notifyData, &cookie);
        }
        // The receiver owns each notification's data and frees it with delete[].
        delete[] notification.data;
    }
    EXPECT_EQ(bodies, (std::map<std::string, std::string>{{"hello Mozil", Http("/hello")},
                                                          {"method=POST", Http("/echo")},
                                                          {"file post", Http("/echo")}}));
}

TEST_F(CurlStreamTest, AGivenUpRequestIsQueuedAsANetworkErrorWithoutItsPart)
{
    const CShortTimeouts timeouts;
    CFakeTarget target;
    int instanceData = 0;
    NPP_t npp{};
    npp.pdata = &instanceData;
    CollectingDelivery collected;
    kivCurl& curl = kivCurl::GetSingleton();
    curl.SetDelivery(collected.Make(&target, &instanceData));
    // /stall goes silent after part of its body, and with the one-second idle time it is given up.
    // /hello completes normally.
    EXPECT_EQ(curl.GetURLNotify(&npp, Http("/stall").c_str(), nullptr, nullptr), NPERR_NO_ERROR);
    EXPECT_EQ(curl.GetURLNotify(&npp, Http("/hello").c_str(), nullptr, nullptr), NPERR_NO_ERROR);
    ASSERT_TRUE(collected.WaitFor(2));
    curl.Shutdown();
    curl.SetDelivery({});
    std::map<std::string, std::pair<bool, std::int32_t>> outcomes;
    for (urlNotification_t& notification : collected.Take()) {
        outcomes[notification.url] = {notification.bNetworkError, notification.length};
        delete[] notification.data;
    }
    // The given-up request arrives as a network error with length 0, its partial body dropped.
    // hello's 13 is the length of "hello Mozilla".
    EXPECT_EQ(outcomes, (std::map<std::string, std::pair<bool, std::int32_t>>{
                            {Http("/stall"), {true, 0}}, {Http("/hello"), {false, 13}}}));
    // Neither queued body, nor the dropped part, may stay counted once the notifications are
    // freed.
    EXPECT_EQ(kivCurlStream::GetHeldBytes(), 0U);
}

} // namespace
