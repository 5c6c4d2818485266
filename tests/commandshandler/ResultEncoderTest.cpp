#include "commandshandler/ResultEncoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using kiv::bridge::EncodeResult;

struct EncodeCase
{
    const wchar_t* result;
    const wchar_t* encoded;
};

void PrintTo(const EncodeCase& c, std::ostream* os)
{
    *os << testing::PrintToString(c.result);
}

class ResultEncoding : public testing::TestWithParam<EncodeCase>
{
};

TEST_P(ResultEncoding, EscapesAmpersandsQuotesAndAngleBrackets)
{
    EXPECT_EQ(EncodeResult(GetParam().result, false), GetParam().encoded);
}

INSTANTIATE_TEST_SUITE_P(
    Results, ResultEncoding,
    testing::Values(EncodeCase{L"", L""}, EncodeCase{L"true", L"true"},
                    EncodeCase{L"\"abc\"", L"&quot;abc&quot;"},
                    EncodeCase{L"\"a\"b\"", L"&quot;a@q@b&quot;"}, EncodeCase{L"a\"b", L"a@q@b"},
                    // A lone quote is both the first and the last character: replaced once.
                    EncodeCase{L"\"", L"&quot;"}, EncodeCase{L"\"\"", L"&quot;&quot;"},
                    // Arrays keep their element quotes as quotes.
                    EncodeCase{L"[\"a\",\"b\"]", L"[&quot;a&quot;,&quot;b&quot;]"},
                    EncodeCase{L"[\"a\"", L"[&quot;a&quot;"}, EncodeCase{L"a\"]", L"a&quot;]"},
                    EncodeCase{L"[]", L"[]"}, EncodeCase{L"{\"k\":1}", L"{@q@k@q@:1}"},
                    EncodeCase{L"<*>x=\"1\"</*>", L"&lt;*&gt;x=@q@1@q@&lt;/*&gt;"},
                    EncodeCase{L"a\\b", L"a\\b"},
                    // Text that looks like an entity must not read as one: every "&" is escaped,
                    // before the entities the other steps write.
                    EncodeCase{L"a&b", L"a&amp;b"},
                    EncodeCase{L"\"&quot;\"", L"&quot;&amp;quot;&quot;"},
                    EncodeCase{L"\"&lt;x&gt;\"", L"&quot;&amp;lt;x&amp;gt;&quot;"},
                    EncodeCase{L"&#38;&amp;", L"&amp;#38;&amp;amp;"}));

TEST(ResultEncoding, DoublesBackslashesOnlyWhenAsked)
{
    EXPECT_EQ(EncodeResult(L"\"C:\\dir\\\"", true), L"&quot;C:\\\\dir\\\\&quot;");
    EXPECT_EQ(EncodeResult(L"\"C:\\dir\\\"", false), L"&quot;C:\\dir\\&quot;");
    EXPECT_EQ(EncodeResult(L"\\\\", true), L"\\\\\\\\");
    EXPECT_EQ(EncodeResult(L"", true), L"");
}

TEST(ResultEncoding, WrapsInTheStringElement)
{
    EXPECT_EQ(kiv::bridge::WrapInStringElement(L"&quot;a&quot;"),
              L"<string>&quot;a&quot;</string>");
    EXPECT_EQ(kiv::bridge::WrapInStringElement(L""), L"<string></string>");
}

// Answers made of the characters the steps act on, in every position: the one-pass encoder must
// give what the ordered steps give, for both kinds of movie.
TEST(ResultEncoderDifferential, OnePassMatchesTheOrderedSteps)
{
    // The last three share their low seven bits with '<', '"' and '\\'.
    const wchar_t pieces[] = {L'"', L'<', L'>', L'\\', L'[',      L']',      L'a',     L',',
                              L'@', L'q', L'&', L';',  L'\u00BC', L'\u00A2', L'\u00DC'};
    std::mt19937 random(1215);
    for (int i = 0; i < 20000; ++i) {
        std::wstring answer;
        const std::size_t length = random() % 12;
        for (std::size_t j = 0; j < length; ++j) {
            answer += pieces[random() % (sizeof pieces / sizeof *pieces)];
        }
        for (const bool older : {false, true}) {
            ASSERT_EQ(EncodeResult(answer, older),
                      kiv::bridge::ReferenceEncodeResult(answer, older))
                << testing::PrintToString(answer) << (older ? " (older movie)" : "");
        }
    }
}

// The kept encoding of a repeating answer is only ever handed back for the very same text and
// kind of movie: texts that repeat, change in one character at the same length, empty ones, and
// the two kinds of movie in turn.
TEST(ResultEncoderDifferential, RepeatingAnswersEncodeAsTheFirstTime)
{
    const std::wstring kTexts[] = {L"\"a<b>\\c\"", L"\"a<b>\\d\"", L"", L"[\"x\",\"y\"]",
                                   L"\"a<b>\\c\""};
    std::mt19937 random(1216);
    for (int i = 0; i < 400; ++i) {
        const std::wstring& text = kTexts[random() % (sizeof kTexts / sizeof *kTexts)];
        const bool older = random() % 2 == 0;
        ASSERT_EQ(kiv::bridge::EncodeRepeatingResult(text, older), EncodeResult(text, older))
            << testing::PrintToString(text) << (older ? " (older movie)" : "");
    }
}

} // namespace
