#include "commandshandler/BridgeCall.h"

#include <gtest/gtest.h>

namespace {

using kiv::bridge::BridgeCall;
using kiv::bridge::CutBridgeCall;

struct CutCase
{
    const wchar_t* request;
    const wchar_t* functionName;
    const wchar_t* formId;
    const wchar_t* parameterText;
};

void PrintTo(const CutCase& c, std::ostream* os)
{
    *os << testing::PrintToString(c.request);
}

class BridgeCallCutting : public testing::TestWithParam<CutCase>
{
};

TEST_P(BridgeCallCutting, CutsNameFormIdAndParameters)
{
    const CutCase& c = GetParam();
    const BridgeCall call = CutBridgeCall(c.request);
    EXPECT_EQ(call.functionName, c.functionName);
    EXPECT_EQ(call.formId, c.formId);
    EXPECT_EQ(call.parameterText, c.parameterText);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, BridgeCallCutting,
    testing::Values(
        // What the player sends for a call with one argument.
        CutCase{L"<invoke name=\"kiv.Application.setTitle\" returntype=\"xml\"><arguments>"
                L"<string>000002</string><string>&lt;{kest}&gt;&quot;t&quot;</string>"
                L"</arguments></invoke>",
                L"kiv.Application.setTitle", L"000002", L"&lt;{kest}&gt;&quot;t&quot;"},
        // The player drops empty string arguments.
        CutCase{L"<invoke name=\"kiv.Application.maximize\" returntype=\"xml\"><arguments>"
                L"<string>000000</string></arguments></invoke>",
                L"kiv.Application.maximize", L"000000", L""},
        CutCase{L"<invoke name=\"kiv.hasEI\" returntype=\"xml\"><arguments></arguments></invoke>",
                L"kiv.hasEI", L"", L""},
        CutCase{L"", L"", L"", L""},
        CutCase{L"<invoke name=\"kiv.Application.maximize", L"", L"", L""},
        // Only the first two double quotes matter, wherever they are.
        CutCase{L"x\"y\"<string>1</string>", L"y", L"1", L""},
        CutCase{L"<invoke name=\"a.b\"><string>000001", L"a.b", L"", L""},
        CutCase{L"<invoke name=\"a.b\"><string>7</string><string>open", L"a.b", L"7", L""},
        CutCase{L"<string></string><string></string>", L"", L"", L""},
        // The parameter element is looked for only after the form id element.
        CutCase{L"<string>1</string>junk<string>p</string><string>q</string>", L"", L"1", L"p"},
        // A closing element without an opening one before it is no form id.
        CutCase{L"</string><string>5</string>", L"", L"5", L""}));

} // namespace
