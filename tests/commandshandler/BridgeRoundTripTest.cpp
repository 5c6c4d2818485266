// Whole trips across the bridge: a call as the player or plug-in sends it down to the arguments
// a command reads, and a command's result up to the value the movie sees.
#include "commandshandler/BridgeCall.h"
#include "commandshandler/MovieValue.h"
#include "commandshandler/ParameterCollector.h"
#include "commandshandler/ResultEncoder.h"
#include "commandshandler/ScriptCallConverter.h"
#include "commandsplugin/CommandReturn.h"
#include "system/SysStringHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace kiv::bridge;
using Arguments = std::vector<std::wstring>;

struct ReceivedCall
{
    std::wstring functionName;
    int formId = -1;
    Arguments arguments;
};

ReceivedCall Receive(const std::wstring& request, EFlavour flavour)
{
    const BridgeCall call = CutBridgeCall(request);
    return ReceivedCall{call.functionName, CSysStringHelper::GetSingleton().ToInt(call.formId),
                        CollectDecodedParameters(call.parameterText, flavour == EFlavour::Mac)};
}

std::wstring PluginScript(const std::wstring& call)
{
    return L"try { __flash__toXML(" + call + L") ; } catch (e) { \"<undefined/>\"; }";
}

TEST(CallTrip, WindowsPlayerRequestWithEscapedArguments)
{
    // The movie called with "a,b", "" and "x&<y>"; the bridge movie escaped commas and
    // ampersands, the player escaped the XML.
    const ReceivedCall call =
        Receive(L"<invoke name=\"kiv.Application.setTitle\" returntype=\"xml\"><arguments>"
                L"<string>000003</string><string>&lt;{kest}&gt;&quot;a@co@b&quot;,&quot;&quot;,"
                L"&quot;x@amp@&lt;y&gt;&quot;</string></arguments></invoke>",
                EFlavour::Windows);
    EXPECT_EQ(call.functionName, L"kiv.Application.setTitle");
    EXPECT_EQ(call.formId, 3);
    EXPECT_EQ(call.arguments, (Arguments{L"a,b", L"", L"x&<y>"}));
}

TEST(CallTrip, CallWithoutArgumentsGivesAnEmptyList)
{
    const ReceivedCall call = Receive(L"<invoke name=\"kiv.Application.maximize\" "
                                      L"returntype=\"xml\"><arguments><string>000000</string>"
                                      L"</arguments></invoke>",
                                      EFlavour::Windows);
    EXPECT_EQ(call.formId, 0);
    EXPECT_TRUE(call.arguments.empty());
}

struct ScriptCase
{
    const wchar_t* call;
    int formId;
    Arguments arguments;
};

void PrintTo(const ScriptCase& c, std::ostream* os)
{
    *os << testing::PrintToString(c.call);
}

class MacScriptTrip : public testing::TestWithParam<ScriptCase>
{
};

TEST_P(MacScriptTrip, ArrivesAsTheMovieSentIt)
{
    const ReceivedCall call =
        Receive(ConvertScriptCall(PluginScript(GetParam().call)), EFlavour::Mac);
    EXPECT_EQ(call.formId, GetParam().formId);
    EXPECT_EQ(call.arguments, GetParam().arguments);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, MacScriptTrip,
    testing::Values(
        ScriptCase{L"kiv.Application.restore(\"000001\",\"<{kest}>a<{kestp}>b\")", 1, {L"a", L"b"}},
        ScriptCase{L"kiv.Application.restore(\"000001\",\"<{kest}>\\\"a\\\",\\\"b\\\"\")",
                   1,
                   {L"a", L"b"}},
        ScriptCase{L"kiv.Application.maximize(\"000002\",\"\")", 2, {}},
        ScriptCase{L"kiv.Application.setTitle(\"000000\",\"<{kest}>\\\"a@co@b\\\",\\\"\\\"\")",
                   0,
                   {L"a,b", L""}},
        ScriptCase{L"kiv.Application.setTitle(\"000000\",\"<{kest}>x@amp@<y>\")", 0, {L"x&<y>"}},
        ScriptCase{L"kiv.Application.setTitle(\"000004\",\"<{kest}>one<{kestp}><{kestp}>3\")",
                   4,
                   {L"one", L"", L"3"}},
        ScriptCase{
            L"kiv.Application.setTitle(\"000000\",\"<{kest}>l1@@<{sbsn}>@@l2\")", 0, {L"l1\nl2"}}));

TEST(MacScriptTrip, ProbeReachesTheDispatcherByName)
{
    const BridgeCall call = CutBridgeCall(ConvertScriptCall(PluginScript(L"kiv.hasEI(\"null\")")));
    EXPECT_EQ(call.functionName, L"kiv.hasEI");
    EXPECT_TRUE(CollectDecodedParameters(call.parameterText, true).empty());
}

// A plain string result as commands build it: quotes around the kivString encoding.
std::wstring StringResult(const std::wstring& value)
{
    return L"\"" + CCommandReturn::GetSingleton().kivString(value) + L"\"";
}

TEST(ResultTrip, ValuesReachTheMovieAsTheirKind)
{
    MovieValue value = ReceiveResult(EncodeResult(L"\"abc\"", true));
    EXPECT_EQ(value.kind, MovieValue::Kind::String);
    EXPECT_EQ(value.text, L"abc");

    value = ReceiveResult(EncodeResult(L"[\"a\",\"b\"]", true));
    ASSERT_EQ(value.kind, MovieValue::Kind::Array);
    ASSERT_EQ(value.elements.size(), 2u);
    EXPECT_EQ(value.elements[0].text, L"a");
    EXPECT_EQ(value.elements[1].text, L"b");

    value = ReceiveResult(EncodeResult(L"true", true));
    EXPECT_EQ(value.kind, MovieValue::Kind::Boolean);
    EXPECT_EQ(value.text, L"true");

    EXPECT_EQ(ReceiveResult(EncodeResult(L"", true)).kind, MovieValue::Kind::Undefined);
}

TEST(ResultTrip, QuotesInsideStringsAreRestored)
{
    for (const wchar_t* text : {L"a\"b", L"\"quoted\"", L"\"", L"say \"hi\" twice \"\""}) {
        for (const bool doubled : {false, true}) {
            const MovieValue value = ReceiveResult(EncodeResult(StringResult(text), doubled));
            EXPECT_EQ(value.kind, MovieValue::Kind::String) << text;
            EXPECT_EQ(value.text, text);
        }
    }
}

TEST(ResultTrip, DoubledBackslashesAreReadBackAsOne)
{
    const MovieValue value = ReceiveResult(EncodeResult(StringResult(L"C:\\new\\tab"), true));
    EXPECT_EQ(value.text, L"C:\\new\\tab");
}

TEST(ResultTrip, EncodedArraysNumbersDatesAndXml)
{
    const CCommandReturn& encoders = CCommandReturn::GetSingleton();

    MovieValue value = ReceiveResult(EncodeResult(encoders.kivArrayStr(L"x\"y|<z>|", L"|"), true));
    ASSERT_EQ(value.kind, MovieValue::Kind::Array);
    ASSERT_EQ(value.elements.size(), 3u);
    EXPECT_EQ(value.elements[0].text, L"x\"y");
    EXPECT_EQ(value.elements[1].text, L"<z>");
    EXPECT_EQ(value.elements[2].text, L"");

    value = ReceiveResult(EncodeResult(encoders.kivArrayStr2D(L"p,q;r,s", L";", L","), true));
    ASSERT_EQ(value.kind, MovieValue::Kind::Array);
    ASSERT_EQ(value.elements.size(), 2u);
    EXPECT_EQ(value.elements[1].elements[0].text, L"r");

    value = ReceiveResult(EncodeResult(encoders.kivArray(L"1|-2.5", L"|"), true));
    ASSERT_EQ(value.elements.size(), 2u);
    EXPECT_EQ(value.elements[1].kind, MovieValue::Kind::Number);
    EXPECT_EQ(value.elements[1].text, L"-2.5");

    value = ReceiveResult(EncodeResult(encoders.kivNumber(L"\"42\""), true));
    EXPECT_EQ(value.kind, MovieValue::Kind::Number);

    value = ReceiveResult(EncodeResult(encoders.kivDate(L"86400000"), true));
    EXPECT_EQ(value.kind, MovieValue::Kind::Date);
    EXPECT_EQ(value.text, L"86400000");

    value = ReceiveResult(EncodeResult(encoders.kivXML(L"<a b=\"1\"/>"), true));
    EXPECT_EQ(value.kind, MovieValue::Kind::Xml);
}

} // namespace
