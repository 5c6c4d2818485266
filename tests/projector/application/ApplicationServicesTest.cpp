// Proxy settings from environment variables, the process environment, the Mac event queue and the
// headless service defaults.
#include "ApplicationFixture.h"

#include "projector/application/ProxyAddress.h"
#include "projector/application/ProxySettings.h"

#include <gtest/gtest.h>

#include <ostream>
#include <thread>

namespace kiv::application::test {
namespace {

// One parser case: the input, whether it should parse, and the host and port expected only when it
// does.
struct SAddressCase
{
    const char* strAddress;
    bool bValid;
    const char* strHost;
    int port;
};

// Lets gtest print a failing parameter as just the quoted address.
std::ostream& operator<<(std::ostream& out, const SAddressCase& c)
{
    return out << '"' << c.strAddress << '"';
}

class ProxyAddress : public ::testing::TestWithParam<SAddressCase>
{
};

TEST_P(ProxyAddress, ReadsHostAndPort)
{
    const SAddressCase& c = GetParam();
    // These sentinels show whether a rejected address left the outputs alone; only the host is
    // checked on failure.
    std::string strHost = "unchanged";
    int port = -1;
    EXPECT_EQ(ParseProxyAddress(c.strAddress, strHost, port), c.bValid) << c.strAddress;
    if (c.bValid) {
        EXPECT_EQ(strHost, c.strHost);
        EXPECT_EQ(port, c.port);
    } else {
        EXPECT_EQ(strHost, "unchanged");
    }
}

// Covers the main input shapes. Scheme and trailing slash are dropped. A missing port gives
// kDefaultProxyPort. In "user:p@ss@proxy:81" everything up to the last '@' is dropped, giving host
// "proxy". A bracketed IPv6 host keeps its brackets. Ports 0 and 65536 are out of range, "80x" has
// trailing junk, and an empty host, an unclosed bracket or an empty string are all rejected.
INSTANTIATE_TEST_SUITE_P(
    Addresses, ProxyAddress,
    ::testing::Values(SAddressCase{"http://proxy.example:8080/", true, "proxy.example", 8080},
                      SAddressCase{"proxy.example:3128", true, "proxy.example", 3128},
                      SAddressCase{"proxy.example", true, "proxy.example", kDefaultProxyPort},
                      SAddressCase{"http://user:p@ss@proxy:81", true, "proxy", 81},
                      SAddressCase{"socks5://[::1]:1081", true, "[::1]", 1081},
                      SAddressCase{"[::1]", true, "[::1]", kDefaultProxyPort},
                      SAddressCase{"http://proxy:0", false, "", 0},
                      SAddressCase{"http://proxy:65536", false, "", 0},
                      SAddressCase{"http://proxy:80x", false, "", 0},
                      SAddressCase{"http://:8080", false, "", 0},
                      SAddressCase{"[::1", false, "", 0}, SAddressCase{"", false, "", 0}));

// The fake environment for one case and the expected answer of each of the four proxy commands: an
// entity-quoted value, or kNA.
struct SProxyCase
{
    std::map<std::wstring, std::wstring> mEnvironment;
    const wchar_t* strHttpServer;
    const wchar_t* strHttpPort;
    const wchar_t* strHttpsServer;
    const wchar_t* strHttpsPort;
};

// Prints names and value lengths only, which keeps the 600-character case readable in gtest
// output.
std::ostream& operator<<(std::ostream& out, const SProxyCase& c)
{
    for (const auto& entry : c.mEnvironment) {
        out << std::string(entry.first.begin(), entry.first.end()) << "=" << entry.second.size()
            << " characters; ";
    }
    return out;
}

class ProxyCommands : public ApplicationTest, public ::testing::WithParamInterface<SProxyCase>
{
};

TEST_P(ProxyCommands, AnswerTheConfiguredProxyOrNA)
{
    const SProxyCase& c = GetParam();
    MakeModule(EFlavour::Mac);
    // Replaces the fixture's environment values before the settings object reads them.
    m_environment->m_mValues = c.mEnvironment;
    CProxySettings settings(*m_environment);
    m_module->SetProxySettings(&settings);
    EXPECT_EQ(Run(L"getHttpProxyServer", 0, {}), c.strHttpServer);
    EXPECT_EQ(Run(L"getHttpProxyPort", 0, {}), c.strHttpPort);
    EXPECT_EQ(Run(L"getHttpsProxyServer", 0, {}), c.strHttpsServer);
    EXPECT_EQ(Run(L"getHttpsProxyPort", 0, {}), c.strHttpsPort);
    // Detached before the local settings object goes out of scope, so the module keeps no pointer
    // to it.
    m_module->SetProxySettings(nullptr);
}

// The answer when no usable proxy is configured; it is entity-quoted like a real value.
const wchar_t kNA[] = L"&quot;NA&quot;";

// Besides lower-case precedence, an empty lower-case value counts as unset and lets HTTP_PROXY
// through, while a malformed one gives NA. all_proxy serves both the http and https answers.
// no_proxy=* gives NA, and so does a 600-character host.
INSTANTIATE_TEST_SUITE_P(
    Environments, ProxyCommands,
    ::testing::Values(
        SProxyCase{{}, kNA, kNA, kNA, kNA},
        SProxyCase{{{L"http_proxy", L"http://cache.local:8080/"}},
                   L"&quot;cache.local&quot;",
                   L"&quot;8080&quot;",
                   kNA,
                   kNA},
        SProxyCase{{{L"HTTP_PROXY", L"upper:3128"}, {L"https_proxy", L"secure:443"}},
                   L"&quot;upper&quot;",
                   L"&quot;3128&quot;",
                   L"&quot;secure&quot;",
                   L"&quot;443&quot;"},
        // The lower-case spelling wins; a broken one does not fall through to another proxy.
        SProxyCase{{{L"http_proxy", L"lower:1"}, {L"HTTP_PROXY", L"upper:2"}},
                   L"&quot;lower&quot;",
                   L"&quot;1&quot;",
                   kNA,
                   kNA},
        SProxyCase{
            {{L"http_proxy", L"broken:port"}, {L"HTTP_PROXY", L"upper:2"}}, kNA, kNA, kNA, kNA},
        SProxyCase{{{L"all_proxy", L"both:9"}},
                   L"&quot;both&quot;",
                   L"&quot;9&quot;",
                   L"&quot;both&quot;",
                   L"&quot;9&quot;"},
        SProxyCase{{{L"http_proxy", L""}, {L"HTTP_PROXY", L"next:7"}},
                   L"&quot;next&quot;",
                   L"&quot;7&quot;",
                   kNA,
                   kNA},
        SProxyCase{{{L"no_proxy", L"*"}}, kNA, kNA, kNA, kNA},
        SProxyCase{{{L"http_proxy", std::wstring(600, L'h') + L":80"}}, kNA, kNA, kNA, kNA}));

TEST_F(ApplicationTest, ProxyCredentialsAreKeptAsUtf8)
{
    MakeModule(EFlavour::Mac);
    // The non-ASCII name must come back as the UTF-8 bytes C3 B6 for the umlaut.
    Run(L"setProxyUsername", 0, {L"J\u00f6rg"});
    Run(L"setProxyPassword", 0, {L"pw"});
    // A call with no argument leaves the earlier password "pw" in place.
    Run(L"setProxyPassword", 0, {});
    EXPECT_EQ(m_module->GetProxySettings().GetProxyUser(), "J\xc3\xb6rg");
    EXPECT_EQ(m_module->GetProxySettings().GetProxyPassword(), "pw");
}

// The real process environment, through the default services.
class ProcessEnvironment : public ApplicationTest
{
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        MakeModule(EFlavour::Windows);
        // With a null environment the module uses its default services, so commands touch the real
        // process environment.
        m_module->SetEnvironment(nullptr);
    }
    void TearDown() override
    {
        // The process environment outlives each test, so every variable these tests set is reset
        // to empty here.
        CEnvironmentVariables environment;
        for (const wchar_t* strName : {L"KIV_APP_TEST_PATH", L"KIV_APP_TEST_EMPTY",
                                       L"KIV_APP_TEST_LONG", L"http_proxy", L"https_proxy"}) {
            environment.Set(strName, L"");
        }
        ApplicationTest::TearDown();
    }
};

TEST_F(ProcessEnvironment, SetThenGetDoublesBackslashes)
{
    // Read back directly to show the stored value has single backslashes; doubling happens only in
    // the answer.
    Run(L"setEnvVar", 0, {L"KIV_APP_TEST_PATH", L"C:\\data\\kiv"});
    std::wstring strValue;
    ASSERT_TRUE(CEnvironmentVariables().Get(L"KIV_APP_TEST_PATH", strValue));
    EXPECT_EQ(strValue, L"C:\\data\\kiv");
    // Doubled by the command, and once more by the bridge for the older bridge movie.
    EXPECT_EQ(Run(L"getEnvVar", 0, {L"KIV_APP_TEST_PATH"}),
              L"&quot;C:\\\\\\\\data\\\\\\\\kiv&quot;");
    // With Flash9 set, the bridge skips its extra doubling. One backslash becomes two from the
    // command alone, where it was four before.
    FormWithId(0).SetFlash9(true);
    EXPECT_EQ(Run(L"getEnvVar", 0, {L"KIV_APP_TEST_PATH"}), L"&quot;C:\\\\data\\\\kiv&quot;");
}

TEST_F(ProcessEnvironment, MissingEmptyAndOversizedValuesAnswerNothing)
{
    // A missing variable, a missing argument and an empty value all answer nothing rather than an
    // empty quoted string.
    EXPECT_EQ(Run(L"getEnvVar", 0, {L"KIV_APP_TEST_MISSING"}), L"");
    EXPECT_EQ(Run(L"getEnvVar", 0, {}), L"");
    Run(L"setEnvVar", 0, {L"KIV_APP_TEST_EMPTY", L""});
    EXPECT_EQ(Run(L"getEnvVar", 0, {L"KIV_APP_TEST_EMPTY"}), L"");
    // 2047 characters is the longest value returned. At 2048 the answer is empty.
    Run(L"setEnvVar", 0, {L"KIV_APP_TEST_LONG", std::wstring(2047, L'x')});
    EXPECT_EQ(Run(L"getEnvVar", 0, {L"KIV_APP_TEST_LONG"}),
              L"&quot;" + std::wstring(2047, L'x') + L"&quot;");
    Run(L"setEnvVar", 0, {L"KIV_APP_TEST_LONG", std::wstring(2048, L'x')});
    EXPECT_EQ(Run(L"getEnvVar", 0, {L"KIV_APP_TEST_LONG"}), L"");
}

TEST_F(ProcessEnvironment, BadNamesAreRefusedWithoutHarm)
{
    CEnvironmentVariables environment;
    // Empty names and names containing '=' are refused, and the command with an empty name answers
    // nothing.
    EXPECT_FALSE(environment.Set(L"", L"x"));
    EXPECT_FALSE(environment.Set(L"A=B", L"x"));
    std::wstring strValue;
    EXPECT_FALSE(environment.Get(L"", strValue));
    EXPECT_EQ(Run(L"setEnvVar", 0, {L"", L"x"}), L"");
}

TEST_F(ProcessEnvironment, DefaultProxyGettersReadTheProcessEnvironment)
{
    MakeModule(EFlavour::Mac);
    // MakeModule built a new module, so the default environment has to be selected again.
    m_module->SetEnvironment(nullptr);
    // All four spellings are blanked first, since ProxyCommands shows an empty value counts as
    // unset. Only the value set next can then decide the answer.
    CEnvironmentVariables environment;
    environment.Set(L"http_proxy", L"");
    environment.Set(L"HTTP_PROXY", L"");
    environment.Set(L"all_proxy", L"");
    environment.Set(L"ALL_PROXY", L"");
    EXPECT_EQ(Run(L"getHttpProxyPort", 0, {}), kNA);
    ASSERT_TRUE(environment.Set(L"http_proxy", L"http://envproxy:8080"));
    EXPECT_EQ(Run(L"getHttpProxyServer", 0, {}), L"&quot;envproxy&quot;");
    EXPECT_EQ(Run(L"getHttpProxyPort", 0, {}), L"&quot;8080&quot;");
}

TEST_F(ApplicationTest, CollectEventsTakesEachQueuedCallOnce)
{
    MakeModule(EFlavour::Mac);
    // An empty queue answers nothing. Two calls queued for form 1 come back together in append
    // order, joined by "!!!{}event{{!!!".
    EXPECT_EQ(Run(L"collectEvents", 1, {}), L"");
    m_queues.QueueOf(1).Append(L"onA!}}v{}!true");
    m_queues.QueueOf(1).Append(L"onB!}}v{}!x");
    m_queues.QueueOf(0).Append(L"onMain");
    EXPECT_EQ(Run(L"collectEvents", 1, {}), L"onA!}}v{}!true!!!{}event{{!!!onB!}}v{}!x");
    // Each call is taken once, so a second collect is empty. Form 0's queue was untouched by
    // collecting form 1.
    EXPECT_EQ(Run(L"collectEvents", 1, {}), L"");
    EXPECT_EQ(Run(L"collectEvents", 0, {}), L"onMain");
}

// Events raised on another thread while the movie collects: none lost, none twice, in order.
TEST(FormCallQueue, CollectingWhileAppendingLosesNothing)
{
    CFormCallQueue queue;
    constexpr int kCount = 2000;
    // The producer appends while the test thread keeps draining. The loop ends only once all 2000
    // calls have been collected.
    std::thread producer([&queue] {
        for (int i = 0; i < kCount; ++i) {
            queue.Append(std::to_wstring(i));
        }
    });
    std::vector<std::wstring> vCollected;
    while (vCollected.size() < static_cast<std::size_t>(kCount)) {
        for (std::wstring& strCall : queue.TakeAll()) {
            vCollected.push_back(std::move(strCall));
        }
    }
    producer.join();
    EXPECT_TRUE(queue.TakeAll().empty());
    // Position checks prove append order survived the concurrent takes.
    for (int i = 0; i < kCount; ++i) {
        ASSERT_EQ(vCollected[static_cast<std::size_t>(i)], std::to_wstring(i));
    }
}

TEST(ApplicationDefaults, HeadlessServicesDoNothing)
{
    // Headless defaults report failure for speech and printing and yield no queued calls.
    EXPECT_FALSE(CSpeechService().Speak(L"hello"));
    SPrintJob job;
    job.vLines = {L"line"};
    EXPECT_FALSE(CPrintService().Print(job));
    CRecordingForm form(0, L"main");
    EXPECT_TRUE(CEventQueueSource().TakeQueuedCalls(form).empty());
}

TEST_F(ApplicationTest, DefaultModuleAnswersSayAndPrintWithoutAHost)
{
    MakeModule(EFlavour::Windows);
    // Null services make the module fall back to its defaults. Say and printVar then answer
    // nothing and log nothing.
    m_module->SetSpeechService(nullptr);
    m_module->SetPrintService(nullptr);
    EXPECT_EQ(Run(L"say", 0, {L"hello"}), L"");
    EXPECT_EQ(Run(L"printVar", 0, {L"text", L"false"}), L"");
    EXPECT_TRUE(m_vLog.empty());
}

} // namespace
} // namespace kiv::application::test
