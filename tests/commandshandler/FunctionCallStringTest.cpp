#include "commandshandler/FunctionCallString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace kiv::bridge;

struct CallCase
{
    const wchar_t* argumentText;
    const wchar_t* separator;
    const wchar_t* callString;
};

void PrintTo(const CallCase& c, std::ostream* os)
{
    *os << testing::PrintToString(c.argumentText);
}

class FunctionCallStrings : public testing::TestWithParam<CallCase>
{
};

TEST_P(FunctionCallStrings, PutTheFieldSeparatorBeforeEveryArgument)
{
    EXPECT_EQ(BuildFunctionCallString(L"fn", GetParam().argumentText, GetParam().separator),
              GetParam().callString);
}

INSTANTIATE_TEST_SUITE_P(Arguments, FunctionCallStrings,
                         testing::Values(CallCase{L"a,b", L",", L"fn!}}v{}!a!}}v{}!b"},
                                         CallCase{L"", L",", L"fn!}}v{}!"},
                                         CallCase{L"a,,b", L",", L"fn!}}v{}!a!}}v{}!!}}v{}!b"},
                                         CallCase{L"a,", L",", L"fn!}}v{}!a!}}v{}!"},
                                         CallCase{L"x||y|z", L"||", L"fn!}}v{}!x!}}v{}!y|z"},
                                         CallCase{L"a,b", L"", L"fn!}}v{}!a,b"}));

TEST(FunctionCallStrings, JoinsArgumentsWithoutTheName)
{
    EXPECT_EQ(JoinCallArguments(L"1;2;3", L";"), L"1!}}v{}!2!}}v{}!3");
    EXPECT_EQ(JoinCallArguments(L"", L";"), L"");
}

TEST(FunctionCallStrings, Flash9CallbackInvokeCarriesTheCallString)
{
    EXPECT_EQ(BuildEventCallbackInvoke(L"onMove!}}v{}!10!}}v{}!20"),
              L"<invoke name=\"KIVAS3EVENTCALLBACK\" returntype=\"xml\"><arguments>"
              L"<string>onMove!}}v{}!10!}}v{}!20</string></arguments></invoke>");
}

TEST(FunctionCallStrings, SocketMessageIsUTF8WithOneZeroByte)
{
    const std::string message = BuildSocketMessage(L"fn!}}v{}!\u00e9");
    const std::string expected("kiv.__callFunction!}}^{}!fn!}}v{}!\xC3\xA9\0", 37);
    EXPECT_EQ(message, expected);
    EXPECT_EQ(message.back(), '\0');
}

TEST(FunctionCallStrings, SocketMessageOfUnconvertibleTextIsEmpty)
{
    std::wstring call = L"fn!}}v{}!";
    call += static_cast<wchar_t>(0xDC00);
    EXPECT_TRUE(BuildSocketMessage(call).empty());
}

TEST(FunctionCallStrings, QueuedCallsAreJoinedWithTheEventSeparator)
{
    EXPECT_EQ(JoinQueuedCalls({}), L"");
    EXPECT_EQ(JoinQueuedCalls({L"a!}}v{}!"}), L"a!}}v{}!");
    EXPECT_EQ(JoinQueuedCalls({L"a!}}v{}!1", L"b!}}v{}!"}), L"a!}}v{}!1!!!{}event{{!!!b!}}v{}!");
}

} // namespace
