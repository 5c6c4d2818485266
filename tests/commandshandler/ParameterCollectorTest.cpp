#include "commandshandler/ParameterCollector.h"
#include "commandshandler/PlayerXml.h"
#include "support/EscapePieces.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using kiv::bridge::CollectDecodedParameters;
using kiv::bridge::CollectParameters;
using kiv::bridge::DecodeArgument;
using Arguments = std::vector<std::wstring>;

struct CollectCase
{
    const wchar_t* parameterText;
    Arguments arguments;
};

void PrintTo(const CollectCase& c, std::ostream* os)
{
    *os << testing::PrintToString(c.parameterText);
}

class ParameterCollection : public testing::TestWithParam<CollectCase>
{
};

// These texts carry no script-literal backslashes, so both flavours read them alike.
TEST_P(ParameterCollection, GivesTheDecodedArgumentsInBothFlavours)
{
    EXPECT_EQ(CollectDecodedParameters(GetParam().parameterText, false), GetParam().arguments);
    EXPECT_EQ(CollectDecodedParameters(GetParam().parameterText, true), GetParam().arguments);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParameterCollection,
    testing::Values(
        CollectCase{L"", {}}, CollectCase{L"a,b", {}},
        CollectCase{L"&lt;{kest}&gt;&quot;a@co@b&quot;,&quot;&quot;", {L"a,b", L""}},
        CollectCase{L"&lt;{kest}&gt;", {L""}}, CollectCase{L"<{kest}>", {L""}},
        CollectCase{L"<{kest}>a,,b", {L"a", L"", L"b"}},
        // Commas are split wherever they stand: inside an argument the movie sends "@co@".
        CollectCase{L"<{kest}>&quot;a,b&quot;", {L"a", L"b"}},
        // The XML-escaped marker wins over a plain one.
        CollectCase{L"<{kest}>x&lt;{kest}&gt;y", {L"y"}},
        CollectCase{L"lead&lt;{kest}&gt;&quot;v&quot;", {L"v"}},
        CollectCase{L"<{kest}>&quot;a@amp@b&quot;", {L"a&b"}},
        CollectCase{L"<{kest}>&quot;&lt;b&gt;&quot;", {L"<b>"}},
        CollectCase{L"<{kest}>it&apos;s", {L"it's"}},
        CollectCase{L"<{kest}>say @dq@hi@dq@", {L"say \"hi\""}},
        CollectCase{L"<{kest}>@q@c@q@", {L"\"c\""}}, CollectCase{L"<{kest}>@c@q@c@", {L"\",\""}},
        CollectCase{L"<{kest}>@c@", {L","}}, CollectCase{L"<{kest}>@q@", {L"\""}},
        // Composite escapes go first; "@c@" first would have left "@q,q@".
        CollectCase{L"<{kest}>x@q@c@q@y@c@z", {L"x\"c\"y,z"}},
        CollectCase{L"<{kest}>@c@q@c@@q@", {L"\",\"\""}},
        // A typed "&lt;" arrives with its ampersand escaped and must stay "&lt;".
        CollectCase{L"<{kest}>@amp@lt;", {L"&lt;"}},
        // "@amp@" comes out last, so it never makes new fields; the price is that a typed "&co@"
        // (sent as "@amp@co@") loses its escape to the comma rule.
        CollectCase{L"<{kest}>@amp@co@,@amp@,x", {L"@amp,", L"&", L"x"}}));

TEST(ParameterCollection, CollectingLeavesArgumentDecodingForLater)
{
    EXPECT_EQ(CollectParameters(L"<{kest}>&quot;&lt;a@amp@&quot;,\\\"b\\\""),
              (Arguments{L"&lt;a@amp@", L"\\\"b\\\""}));
}

struct DecodeCase
{
    const wchar_t* field;
    const wchar_t* windows;
    const wchar_t* mac;
};

void PrintTo(const DecodeCase& c, std::ostream* os)
{
    *os << testing::PrintToString(c.field);
}

class ArgumentDecoding : public testing::TestWithParam<DecodeCase>
{
};

TEST_P(ArgumentDecoding, StripsScriptQuotesOnlyOnTheMac)
{
    EXPECT_EQ(DecodeArgument(GetParam().field, false), GetParam().windows);
    EXPECT_EQ(DecodeArgument(GetParam().field, true), GetParam().mac);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, ArgumentDecoding,
    testing::Values(DecodeCase{L"\\\"a\\\"", L"\\\"a\\\"", L"a"},
                    DecodeCase{L"\\\"a", L"\\\"a", L"a"}, DecodeCase{L"a\\\"", L"a\\\"", L"a"},
                    DecodeCase{L"\\\"", L"\\\"", L""}, DecodeCase{L"\\\"\\\"", L"\\\"\\\"", L""},
                    DecodeCase{L"\\\"\\\"\\\"", L"\\\"\\\"\\\"", L"\\\""},
                    DecodeCase{L"\\\"&lt;x&gt;@amp@\\\"", L"\\\"<x>&\\\"", L"<x>&"},
                    DecodeCase{L"", L"", L""}));

TEST(ArgumentDecoding, DefaultsToTheBuildFlavour)
{
    const bool mac = kBuildFlavour == EFlavour::Mac;
    EXPECT_EQ(DecodeArgument(L"\\\"a\\\""), DecodeArgument(L"\\\"a\\\"", mac));
    EXPECT_EQ(CollectDecodedParameters(L"<{kest}>\\\"a\\\""),
              CollectDecodedParameters(L"<{kest}>\\\"a\\\"", mac));
}

} // namespace

namespace kiv::bridge {
namespace {

// Texts made of the pieces escapes are made of, so that tokens meet, overlap and are cut apart by
// removed XML quotes and by separators: the one-pass collector must give what the ordered
// replacements give, in both flavours.
TEST(ParameterCollectorDifferential, OnePassMatchesTheOrderedReplacements)
{
    std::mt19937 random(20261215);
    for (int i = 0; i < 20000; ++i) {
        std::wstring text = random() % 8 == 0 ? L"" : L"<{kest}>";
        const std::size_t length = random() % 24;
        for (std::size_t j = 0; j < length; ++j) {
            text += test::kEscapePieces[random() % test::kEscapePieceCount];
        }
        for (const bool mac : {false, true}) {
            ASSERT_EQ(CollectDecodedParameters(text, mac),
                      ReferenceCollectDecodedParameters(text, mac))
                << testing::PrintToString(text) << (mac ? " (Mac)" : " (Windows)");
        }
    }
}

// What the movie encodes and the player escapes into its request, the dispatcher decodes to the
// same arguments (Windows: the Mac decodes script literals, whose extra step this text lacks).
TEST(ParameterEncoding, MovieArgumentsComeBackAsSent)
{
    const std::vector<std::vector<std::wstring>> kArgumentLists = {
        {L"plain"},
        {L"", L""},
        {L"a,b", L"say \"hi\"", L"x & y"},
        {L"<tag attr='v'/>", L"\u00E9\u4E2D", L"back\\slash"},
        {L"line\nbreak", L" spaced "},
    };
    for (const auto& arguments : kArgumentLists) {
        const std::wstring sent = PlayerXmlEscaped(EncodeMovieArguments(arguments));
        EXPECT_EQ(CollectDecodedParameters(sent, false), arguments) << testing::PrintToString(sent);
    }
    EXPECT_EQ(EncodeMovieArguments({}), L"");
}

} // namespace
} // namespace kiv::bridge
