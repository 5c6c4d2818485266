// The texts between a form's page and the host: what the page forwards becomes the request the
// dispatcher cuts, answers reach the movie with the player's escapes undone, pushed calls survive
// the trip into a script literal, and the scheme names only what it serves.
#include "linuxrunner/WebBridge.h"
#include "commandshandler/BridgeCall.h"
#include "linuxrunner/FormPage.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

namespace kiv::linuxhost {
namespace {

// The page sends a JSON array of function name, form id and parameters. ParsePageCall decodes it,
// BuildInvokeRequest writes the request, and CutBridgeCall splits it back. The parameters mix
// XML-special characters, @-sequences, a JSON newline and a surrogate pair.
TEST(WebBridgeTest, ThePageCallBecomesTheRequestTheDispatcherCuts)
{
    const auto call = ParsePageCall(
        R"(["kiv.Application.getGlobalVar","000003","<{kest}>\"a@co@b @dq@ @amp@ <x> '\\ \n\u00fc\ud83d\ude00\""])");
    ASSERT_TRUE(call.has_value());
    const bridge::BridgeCall cut = bridge::CutBridgeCall(BuildInvokeRequest(*call));
    EXPECT_EQ(cut.functionName, L"kiv.Application.getGlobalVar");
    EXPECT_EQ(cut.formId, L"000003");
    // The player's XML escapes, which the dispatcher's own decoding expects.
    EXPECT_EQ(cut.parameterText, L"&lt;{kest}&gt;&quot;a@co@b @dq@ @amp@ &lt;x&gt; &apos;\\ "
                                 L"\n\u00fc\U0001F600&quot;");
}

TEST(WebBridgeTest, PageCallsThatAreNotStringArraysAreRefused)
{
    // The refused bodies cover non-arrays, an empty array, non-string or nested elements,
    // unterminated or trailing-comma arrays, and text after the array. They also cover unknown
    // escapes, lone or mismatched surrogate escapes, a raw tab inside a string and malformed UTF-8
    // bytes.
    for (const char* body : {"",
                             "{}",
                             "[]",
                             "[1]",
                             "[\"a\",null]",
                             "[\"a\"",
                             "\"a\"",
                             "[\"\\ud800\"]",
                             "[[\"a\"]]",
                             "[\"a\",[\"b\"]]",
                             "[\"a\",]",
                             "[\"a\"] x",
                             "[\"\\x\"]",
                             "[\"\\udc00\"]",
                             "[\"\\ud800\\u0041\"]",
                             "[\"tab\there\"]",
                             "[\"\xC3\"]",
                             "[\"\xC0\xAF\"]",
                             "[\"\xED\xA0\x80\"]",
                             "[\"\xF4\x90\x80\x80\"]"}) {
        EXPECT_FALSE(ParsePageCall(body).has_value()) << body;
    }
    // A one-element array is accepted, and the missing form id and parameters come back empty.
    const auto bare = ParsePageCall("[\"kiv.hasEI\"]");
    ASSERT_TRUE(bare.has_value());
    EXPECT_EQ(bare->strFormId, L"");
    EXPECT_EQ(bare->strParameters, L"");
}

TEST(WebBridgeTest, PageCallsReadEveryJsonSpellingOfTheirText)
{
    const auto call =
        ParsePageCall(" [ \"f\" ,\n\"\\u0030\\/1\" "
                      ",\t\"\\b\\f\\n\\r\\t\\\"\\\\\\ud83d\\ude00\xF0\x9F\x98\x80\xC3\xBC\" , "
                      "\"ignored\" ] ");
    ASSERT_TRUE(call.has_value());
    EXPECT_EQ(call->strFunction, L"f");
    EXPECT_EQ(call->strFormId, L"0/1");
    EXPECT_EQ(call->strParameters, L"\b\f\n\r\t\"\\\U0001F600\U0001F600\u00fc");
}

// A body the page would never send still cannot make the host allocate for it: nothing is built
// for brackets, and the peak grows by little more than the body itself.
TEST(WebBridgeTest, ABodyOfNestedBracketsIsRefusedWithoutGrowingTheHost)
{
    // Reads this process's peak resident size (VmHWM, in kB). Lines that do not match leave kib as
    // it was, and an unreadable file gives 0.
    const auto peakKib = [] {
        std::FILE* pStatus = std::fopen("/proc/self/status", "r");
        long kib = 0;
        char line[256];
        while (pStatus != nullptr && std::fgets(line, sizeof line, pStatus) != nullptr) {
            std::sscanf(line, "VmHWM: %ld", &kib);
        }
        if (pStatus != nullptr) {
            std::fclose(pStatus);
        }
        return kib;
    };
    const long before = peakKib();
    // Eight MiB of '[' would nest very deeply if each bracket built something.
    const std::string strBody(8 * 1024 * 1024, '[');
    EXPECT_FALSE(ParsePageCall(strBody).has_value());
    // The body alone accounts for 8192 kB, so the peak may rise by at most 16384 kB: the body and
    // as much again.
    EXPECT_LE(peakKib() - before, 2 * static_cast<long>(strBody.size() / 1024));
}

TEST(WebBridgeTest, AnswersLoseThePlayersXmlEscapesOnly)
{
    // Each of the five entities is undone once, so "&amp;amp;" leaves "&amp;". Unknown entities,
    // @-sequences and backslashes stay as they are.
    EXPECT_EQ(AnswerForMovie(L"&quot;a@q@b &lt;c&gt; &amp;amp; &apos; &bogus; \\&quot;"),
              L"\"a@q@b <c> &amp; ' &bogus; \\\"");
    EXPECT_EQ(AnswerForMovie(L""), L"");
}

TEST(WebBridgeTest, PushedTextSurvivesAScriptLiteral)
{
    EXPECT_EQ(JsStringLiteral(L"a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(JsStringLiteral(L"\n\u2028</script>"), "\"\\u000a\\u2028</script>\"");
    EXPECT_EQ(JsStringLiteral(L"\u00fc\U0001F600"), "\"\\u00fc\\ud83d\\ude00\"");
}

TEST(WebBridgeTest, TheSchemeServesOnlyWhatItNames)
{
    using EKind = SSchemeTarget::EKind;
    // Each row gives the path's kind, its form number (-1 where none) and its file name (empty
    // where none).
    const struct
    {
        const char* path;
        EKind kind;
        int formId;
        const char* file;
    } cases[] = {
        {"/call", EKind::Call, -1, ""},
        {"/form/0/", EKind::Page, 0, ""},
        {"/form/12", EKind::Page, 12, ""},
        {"/form/x/", EKind::Unknown, -1, ""},
        {"/form/1234567/", EKind::Unknown, -1, ""},
        {"/player/ruffle.js", EKind::Player, -1, "ruffle.js"},
        {"/player/../kiv.dat", EKind::Unknown, -1, ""},
        {"/player/a/b.js", EKind::Unknown, -1, ""},
        {"/movie/2.dat", EKind::Movie, -1, "2.dat"},
        {"/movie/.hidden", EKind::Unknown, -1, ""},
        {"/elsewhere", EKind::Unknown, -1, ""},
        {"", EKind::Unknown, -1, ""},
    };
    // Form numbers of seven digits, player paths with subfolders or "..", movie names starting
    // with a dot, unlisted prefixes and the empty path all come out Unknown.
    for (const auto& c : cases) {
        const SSchemeTarget target = ClassifySchemePath(c.path);
        EXPECT_EQ(target.kind, c.kind) << c.path;
        EXPECT_EQ(target.formId, c.formId) << c.path;
        EXPECT_EQ(target.strFile, c.file) << c.path;
    }
    // Content types follow the file extension.
    EXPECT_STREQ(ContentTypeFor("x.wasm"), "application/wasm");
    EXPECT_STREQ(ContentTypeFor("1.swf"), "application/x-shockwave-flash");
}

TEST(WebBridgeTest, ThePageCarriesTheMovieAndItsFlashVars)
{
    SFormPageSettings settings;
    settings.strMovieUrl = "/movie/1.swf";
    // The colour keeps red in its low byte: 0x00CC6633 gives red 33, green 66 and blue CC, hence
    // "#3366CC".
    settings.strBackground = CssColourFromBgr(0x00CC6633);
    settings.vFlashVars = {{L"kivFormId", L"000000"}, {L"q", L"\"</script>"}};
    const std::string strPage = BuildFormPage(settings);
    EXPECT_NE(strPage.find("background:#3366CC"), std::string::npos);
    EXPECT_NE(strPage.find("url:\"/movie/1.swf\""), std::string::npos);
    EXPECT_NE(strPage.find("\"kivFormId\":\"000000\""), std::string::npos);
    EXPECT_NE(strPage.find("KIVAS3EVENTCALLBACK"), std::string::npos);
    // A bare page omits the callback hook that the full page carries.
    settings.bBare = true;
    EXPECT_EQ(BuildFormPage(settings).find("KIVAS3EVENTCALLBACK"), std::string::npos);
}

} // namespace
} // namespace kiv::linuxhost

namespace kiv::linuxhost {
namespace {

// The page's bridge script runs in a real JavaScript engine, with a stand-in page, and meets what
// the player does with a movie's calls and loads (page/bridge-harness.js says what it checks).
TEST(FormBridgeScriptTest, NamesAreNeverRunAndOnlyTheApplicationsMoviesLoad)
{
#ifndef KIV_NODE
    // Without a node binary the script cannot be run, so the test is skipped rather than failed.
    GTEST_SKIP() << "no node to run the page's script";
#else
    // mkstemp replaces the X's in place, so pattern becomes the path of the script file, which is
    // removed after the run.
    char pattern[] = "/tmp/kivpagescriptXXXXXX";
    const int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    const std::string strScript = FormBridgeScript();
    ASSERT_EQ(write(fd, strScript.data(), strScript.size()),
              static_cast<ssize_t>(strScript.size()));
    close(fd);
    // Each path is wrapped in single quotes for the shell, and 2>&1 folds the harness's errors
    // into the captured output.
    const std::string strCommand =
        std::string("'") + KIV_NODE + "' '" + KIV_PAGE_HARNESS + "' '" + pattern + "' 2>&1";
    std::string strOut;
    FILE* pPipe = popen(strCommand.c_str(), "r");
    ASSERT_NE(pPipe, nullptr);
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pPipe)) > 0) {
        strOut.append(buffer, got);
    }
    // pclose gives the shell's exit status; the harness must exit with 0 and print exactly "ok".
    const int status = pclose(pPipe);
    unlink(pattern);
    EXPECT_EQ(status, 0) << strOut;
    EXPECT_EQ(strOut, "ok\n");
#endif
}

} // namespace
} // namespace kiv::linuxhost
