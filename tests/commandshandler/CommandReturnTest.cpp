#include "commandsplugin/CommandReturn.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const CCommandReturn& Encoders()
{
    return CCommandReturn::GetSingleton();
}

struct EncoderCase
{
    const char* encoder;
    std::function<std::wstring(const std::wstring&)> encode;
    const wchar_t* input;
    const wchar_t* output;
};

void PrintTo(const EncoderCase& c, std::ostream* os)
{
    *os << c.encoder << " of " << testing::PrintToString(c.input);
}

class ResultEncoders : public testing::TestWithParam<EncoderCase>
{
};

TEST_P(ResultEncoders, FollowTheValueGrammar)
{
    EXPECT_EQ(GetParam().encode(GetParam().input), GetParam().output);
}

std::wstring String(const std::wstring& s)
{
    return Encoders().kivString(s);
}
std::wstring Number(const std::wstring& s)
{
    return Encoders().kivNumber(s);
}
std::wstring Boolean(const std::wstring& s)
{
    return Encoders().kivBoolean(s);
}
std::wstring Object(const std::wstring& s)
{
    return Encoders().kivObject(s);
}
std::wstring Xml(const std::wstring& s)
{
    return Encoders().kivXML(s);
}
std::wstring Date(const std::wstring& s)
{
    return Encoders().kivDate(s);
}
std::wstring ArrayBar(const std::wstring& s)
{
    return Encoders().kivArray(s, L"|");
}
std::wstring ArrayStrBar(const std::wstring& s)
{
    return Encoders().kivArrayStr(s, L"|");
}
std::wstring ArrayStr2D(const std::wstring& s)
{
    return Encoders().kivArrayStr2D(s, L";", L",");
}

INSTANTIATE_TEST_SUITE_P(
    Table, ResultEncoders,
    testing::Values(
        EncoderCase{"kivString", String, L"\"a\"b\"", L"@q@a@q@b@q@"},
        EncoderCase{"kivString", String, L"ab", L"ab"},
        EncoderCase{"kivString", String, L"a\"b", L"a\"b"},
        EncoderCase{"kivString", String, L"", L""}, EncoderCase{"kivString", String, L"\"", L"@q@"},
        EncoderCase{"kivNumber", Number, L"", L""},
        EncoderCase{"kivNumber", Number, L"\"42\"", L"42"},
        EncoderCase{"kivNumber", Number, L"-1.5", L"-1.5"},
        EncoderCase{"kivNumber", Number, L"\"\"7\"\"", L"\"7\""},
        EncoderCase{"kivBoolean", Boolean, L"", L""},
        EncoderCase{"kivBoolean", Boolean, L"\"", L""},
        EncoderCase{"kivBoolean", Boolean, L"\"true\"", L"true"},
        EncoderCase{"kivBoolean", Boolean, L"false", L"false"},
        EncoderCase{"kivObject", Object, L"", L"\"\""},
        EncoderCase{"kivObject", Object, L"{a:1}", L"\"{a:1}\""},
        EncoderCase{"kivXML", Xml, L"", L""}, EncoderCase{"kivXML", Xml, L"<a/>", L"<*><a/></*>"},
        EncoderCase{"kivXML", Xml, L"\"<a b=\"1\"/>\"", L"<*><a b=@q@1@q@/></*>"},
        EncoderCase{"kivDate", Date, L"", L""}, EncoderCase{"kivDate", Date, L"0", L"#0#"},
        EncoderCase{"kivDate", Date, L"\"1234\"", L"#1234#"},
        EncoderCase{"kivArray", ArrayBar, L"", L"[]"},
        EncoderCase{"kivArray", ArrayBar, L"1|2", L"[1,2]"},
        EncoderCase{"kivArray", ArrayBar, L"\"1||3\"", L"[1,,3]"},
        EncoderCase{"kivArray", ArrayBar, L"\"", L"[]"},
        EncoderCase{"kivArrayStr", ArrayStrBar, L"", L"[]"},
        EncoderCase{"kivArrayStr", ArrayStrBar, L"a|b", L"[\"a\",\"b\"]"},
        EncoderCase{"kivArrayStr", ArrayStrBar, L"a||b", L"[\"a\",\"\",\"b\"]"},
        EncoderCase{"kivArrayStr", ArrayStrBar, L"\"x\"y|z\"", L"[\"x@q@y\",\"z\"]"},
        EncoderCase{"kivArrayStr", ArrayStrBar, L"|", L"[\"\",\"\"]"},
        EncoderCase{"kivArrayStr2D", ArrayStr2D, L"", L"[]"},
        EncoderCase{"kivArrayStr2D", ArrayStr2D, L"p,q;r,s", L"[[\"p\",\"q\"],[\"r\",\"s\"]]"},
        EncoderCase{"kivArrayStr2D", ArrayStr2D, L"\"p;\"q\"\"", L"[[\"p\"],[\"@q@q@q@\"]]"},
        EncoderCase{"kivArrayStr2D", ArrayStr2D, L"a;", L"[[\"a\"],[\"\"]]"}));

TEST(ResultEncoders, ArrayDelimitersMayBeLongerThanOneCharacter)
{
    EXPECT_EQ(Encoders().kivArray(L"1<>2<>3", L"<>"), L"[1,2,3]");
    EXPECT_EQ(Encoders().kivArrayStr2D(L"a|b##c|d", L"##", L"|"), L"[[\"a\",\"b\"],[\"c\",\"d\"]]");
}

TEST(ResultEncoders, IsOneObject)
{
    EXPECT_EQ(&CCommandReturn::GetSingleton(), &CCommandReturn::GetSingleton());
}

} // namespace
