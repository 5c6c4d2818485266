#include "commandshandler/ScriptCallConverter.h"

#include <gtest/gtest.h>

namespace {

using kiv::bridge::ConvertScriptCall;
using kiv::bridge::ConvertScriptCallUTF8;

// The script the plug-in evaluates for ExternalInterface.call(name, formId, parameterText); the
// literals are in script syntax, so quotes inside them carry a backslash.
std::wstring PluginScript(const std::wstring& call)
{
    return L"try { __flash__toXML(" + call + L") ; } catch (e) { \"<undefined/>\"; }";
}

struct ConversionCase
{
    const wchar_t* call;
    const wchar_t* request;
};

void PrintTo(const ConversionCase& c, std::ostream* os)
{
    *os << testing::PrintToString(c.call);
}

class ScriptCallConversion : public testing::TestWithParam<ConversionCase>
{
};

TEST_P(ScriptCallConversion, BuildsTheXmlRequest)
{
    EXPECT_EQ(ConvertScriptCall(PluginScript(GetParam().call)), GetParam().request);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptCallConversion,
    testing::Values(
        // Separator form, sent before the probe switched the movie over.
        ConversionCase{L"kiv.Application.restore(\"000001\",\"<{kest}>a<{kestp}>b\")",
                       L"<invoke name=\"kiv.Application.restore\" returntype=\"xml\"><arguments>"
                       L"<string>000001</string><string><{kest}>\\\"a\\\",\\\"b\\\"</string>"
                       L"</arguments></invoke>"},
        // Quoted form: passed through as it is.
        ConversionCase{L"kiv.Application.restore(\"000001\",\"<{kest}>\\\"a\\\",\\\"b\\\"\")",
                       L"<invoke name=\"kiv.Application.restore\" returntype=\"xml\"><arguments>"
                       L"<string>000001</string><string><{kest}>\\\"a\\\",\\\"b\\\"</string>"
                       L"</arguments></invoke>"},
        ConversionCase{L"kiv.hasEI(\"null\")",
                       L"<invoke name=\"kiv.hasEI\" returntype=\"xml\"><arguments></arguments>"
                       L"</invoke>"},
        ConversionCase{L"kiv.Application.maximize(\"000000\")", L""},
        // An empty form id literal leaves its element out.
        ConversionCase{L"kiv.a.b(\"\",\"<{kest}>x\")",
                       L"<invoke name=\"kiv.a.b\" returntype=\"xml\"><arguments>"
                       L"<string><{kest}>\\\"x\\\"</string></arguments></invoke>"},
        // Line-break escapes: escaped forms first, then the raw breaks.
        ConversionCase{L"kiv.a.b(\"0\",\"<{kest}>1@@<{dbsn}>@@2@@<{sbsn}>@@3@@<{dbsr}>@@4"
                       L"@@<{sbsr}>@@5\")",
                       L"<invoke name=\"kiv.a.b\" returntype=\"xml\"><arguments><string>0</string>"
                       L"<string><{kest}>\\\"1\\n2\n3\\r4\r5\\\"</string></arguments></invoke>"}));

TEST(ScriptCallConversion, TextThatIsNoBridgeCallGivesNothing)
{
    EXPECT_EQ(ConvertScriptCall(L""), L"");
    EXPECT_EQ(ConvertScriptCall(PluginScript(L"other.fn(\"0\",\"x\")")), L"");
    EXPECT_EQ(ConvertScriptCall(L"kiv.a.b"), L"");
    EXPECT_EQ(ConvertScriptCall(L"kiv.a.b(\"0\",\"<{kest}>x\")"), L"");
}

TEST(ScriptCallConversion, ReadsUTF8)
{
    const std::string script = "try { __flash__toXML(kiv.a.b(\"0\",\"<{kest}>\xC3\xA9\")) ; } "
                               "catch (e) { \"<undefined/>\"; }";
    EXPECT_EQ(ConvertScriptCallUTF8(script),
              L"<invoke name=\"kiv.a.b\" returntype=\"xml\"><arguments><string>0</string>"
              L"<string><{kest}>\\\"\u00e9\\\"</string></arguments></invoke>");
}

TEST(ScriptCallConversion, AnswerIsTheStringElementInUTF8)
{
    EXPECT_EQ(kiv::bridge::ScriptCallAnswerUTF8(L"&quot;\u00e9&quot;"),
              "<string>&quot;\xC3\xA9&quot;</string>");
    EXPECT_EQ(kiv::bridge::ScriptCallAnswerUTF8(L""), "<string></string>");
}

} // namespace
