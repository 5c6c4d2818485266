/*
 * Tests the CSysStringHelper singleton: splitting, joining and replacing, number parsing and
 * formatting, UTF-8 conversion, and a separate lossless encoding for file names. For text,
 * malformed UTF-8 reads as U+FFFD. A lone surrogate either stops NativeToUTF8, keeping what came
 * before, or becomes U+FFFD in ToUTF8Replacing. For file names, PathFromNative turns each byte
 * outside valid UTF-8 into U+DC00 plus that byte, and PathToNative turns it back.
 */
#include "system/SysStringHelper.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

const CSysStringHelper& Strings()
{
    return CSysStringHelper::GetSingleton();
}

struct SplitCase
{
    std::wstring input;
    std::wstring delimiter;
    std::vector<std::wstring> pieces;
    bool result;
};

class SplitTest : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitTest, KeepsEveryPieceInOrder)
{
    // Each case runs with bIncludeEmpties true and false against the same pieces, so the
    // string-delimiter form must keep empty pieces whatever the flag.
    for (bool bIncludeEmpties : {true, false}) {
        std::vector<std::wstring> vPieces;
        EXPECT_EQ(Strings().SplitByDelimiter(GetParam().input, GetParam().delimiter, vPieces,
                                             bIncludeEmpties),
                  GetParam().result);
        EXPECT_EQ(vPieces, GetParam().pieces);
    }
}

// The result is false when no delimiter is found, the delimiter is empty or the input is empty,
// and each of these gives the input as the one piece. Matches are taken left to right without
// overlap: in "a:::b" the first "::" takes two colons and leaves ":b".
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTest,
    ::testing::Values(SplitCase{L",a,,b,", L",", {L"", L"a", L"", L"b", L""}, true},
                      SplitCase{L"abc", L",", {L"abc"}, false},
                      SplitCase{L"a,b", L"", {L"a,b"}, false}, SplitCase{L"", L",", {L""}, false},
                      SplitCase{L"x::y::::z", L"::", {L"x", L"y", L"", L"z"}, true},
                      SplitCase{L"a:::b", L"::", {L"a", L":b"}, true}));

TEST(SysStringHelperTest, SplitAppendsAndCountsWhatWasThere)
{
    std::vector<std::wstring> vPieces{L"earlier"};
    // With a single-character delimiter, pieces are appended after "earlier", and text with no '|'
    // still returns true.
    EXPECT_TRUE(Strings().SplitByDelimiter(L"one", L'|', vPieces, false));
    EXPECT_EQ(vPieces, (std::vector<std::wstring>{L"earlier", L"one"}));
    EXPECT_TRUE(Strings().SplitByDelimiter(L"|x", L'|', vPieces, true));
    EXPECT_EQ(vPieces, (std::vector<std::wstring>{L"earlier", L"one", L"", L"x"}));
}

TEST(SysStringHelperTest, JoinPutsTheJoinBetweenElementsOnly)
{
    EXPECT_EQ(Strings().Join({}, L", "), L"");
    EXPECT_EQ(Strings().Join({L"only"}, L", "), L"only");
    EXPECT_EQ(Strings().Join({L"a", L"", L"c"}, L", "), L"a, , c");
}

TEST(SysStringHelperTest, SplitThenJoinGivesTheInputBack)
{
    const std::wstring input = L";first;;second;";
    std::vector<std::wstring> vPieces;
    Strings().SplitByDelimiter(input, L';', vPieces, true);
    // Leading, doubled and trailing delimiters give empty pieces, which Join with the same
    // delimiter turns back into the input.
    EXPECT_EQ(Strings().Join(vPieces, L";"), input);
}

struct ReplaceCase
{
    std::wstring text;
    std::wstring oldText;
    std::wstring newText;
    std::wstring expected;
};

class ReplaceTest : public ::testing::TestWithParam<ReplaceCase>
{
};

TEST_P(ReplaceTest, ReplacesEachOriginalOccurrenceOnce)
{
    std::wstring text = GetParam().text;
    Strings().Replace(text, GetParam().oldText, GetParam().newText);
    EXPECT_EQ(text, GetParam().expected);
}

// Text inserted by a replacement is not searched again: "aaa" with "a" to "aa" gives six a's, and
// "%%s" with "%" to "%%" gives "%%%%s". An empty oldText leaves the text unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, ReplaceTest,
                         ::testing::Values(ReplaceCase{L"aaa", L"a", L"aa", L"aaaaaa"},
                                           ReplaceCase{L"abcabc", L"bc", L"X", L"aXaX"},
                                           ReplaceCase{L"xyz", L"", L"Q", L"xyz"},
                                           ReplaceCase{L"a.b.c", L".", L"", L"abc"},
                                           ReplaceCase{L"%%s", L"%", L"%%", L"%%%%s"},
                                           ReplaceCase{L"", L"a", L"b", L""}));

struct ToIntCase
{
    std::wstring text;
    int expected;
};

class ToIntTest : public ::testing::TestWithParam<ToIntCase>
{
};

TEST_P(ToIntTest, ParsesTheLeadingNumber)
{
    EXPECT_EQ(Strings().ToInt(GetParam().text), GetParam().expected);
}

// Leading whitespace is skipped, a sign must come directly before the digits, parsing stops at the
// first non-digit, no number gives 0, and values past the int range clamp to INT_MAX or INT_MIN.
INSTANTIATE_TEST_SUITE_P(Cases, ToIntTest,
                         ::testing::Values(ToIntCase{L"  -42abc", -42}, ToIntCase{L"abc", 0},
                                           ToIntCase{L"", 0}, ToIntCase{L"+17", 17},
                                           ToIntCase{L"\t 8 9", 8}, ToIntCase{L"- 5", 0},
                                           ToIntCase{L"007", 7}, ToIntCase{L"2147483647", INT_MAX},
                                           ToIntCase{L"-2147483648", INT_MIN},
                                           ToIntCase{L"99999999999999999999", INT_MAX},
                                           ToIntCase{L"-99999999999999999999", INT_MIN}));

TEST(SysStringHelperTest, ToFloatParsesTheLeadingNumber)
{
    EXPECT_FLOAT_EQ(Strings().ToFloat(L" 3.5xyz"), 3.5f);
    EXPECT_FLOAT_EQ(Strings().ToFloat(L"-0.25"), -0.25f);
    EXPECT_FLOAT_EQ(Strings().ToFloat(L"1e3"), 1000.0f);
    EXPECT_FLOAT_EQ(Strings().ToFloat(L"abc"), 0.0f);
}

TEST(SysStringHelperTest, NumbersFormatAsDecimalAndSixPlaceFixedPoint)
{
    EXPECT_EQ(Strings().FromInt(-12), L"-12");
    EXPECT_EQ(Strings().FromInt(INT_MIN), L"-2147483648");
    // FromFloat prints six decimal places, zero included.
    EXPECT_EQ(Strings().FromFloat(1.5f), L"1.500000");
    EXPECT_EQ(Strings().FromFloat(-0.125f), L"-0.125000");
    EXPECT_EQ(Strings().FromFloat(0.0f), L"0.000000");
}

TEST(SysStringHelperTest, UTF8RoundTripsAllPlanes)
{
    // Characters of one to four UTF-8 bytes, up to U+10FFFF, must survive the trip through ToUTF8
    // and back through FromUTF8.
    const std::wstring text = L"A\u00e9\u4e2d\U0001F600\U0010FFFF";
    const std::string bytes = Strings().ToUTF8(text);
    EXPECT_EQ(bytes, "A\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF");
    EXPECT_EQ(Strings().FromUTF8(bytes), text);
    EXPECT_EQ(Strings().FromUTF8(""), L"");
    EXPECT_EQ(Strings().ToUTF8(L""), "");
}

TEST(SysStringHelperTest, MalformedUTF8BecomesReplacementCharacters)
{
    EXPECT_EQ(Strings().FromUTF8("a\xFF"
                                 "b"),
              L"a\uFFFDb");
    // A sequence cut off at the end becomes a single U+FFFD, while ED A0 80 becomes three, one per
    // byte. UTF8ToNative succeeds on bad input and replaces the previous contents instead of
    // appending.
    EXPECT_EQ(Strings().FromUTF8("a\xE4\xB8"), L"a\uFFFD") << "cut off at the end";
    EXPECT_EQ(Strings().FromUTF8("\xED\xA0\x80"), L"\uFFFD\uFFFD\uFFFD");
    std::wstring native = L"old";
    EXPECT_TRUE(Strings().UTF8ToNative("\xC0", native));
    EXPECT_EQ(native, L"\uFFFD");
}

std::wstring WithUnit(const std::wstring& before, unsigned unit, const std::wstring& after)
{
    return before + static_cast<wchar_t>(unit) + after;
}

TEST(SysStringHelperTest, NativeToUTF8StopsAtALoneSurrogateKeepingWhatCameBefore)
{
    for (unsigned surrogate : {0xD800u, 0xDBFFu, 0xDC00u, 0xDFFFu}) {
        std::string out = "x";
        EXPECT_FALSE(Strings().NativeToUTF8(WithUnit(L"ab", surrogate, L"cd"), out));
        // NativeToUTF8 appends to what out held and converts up to the lone surrogate, where it
        // returns false, so "cd" is never written; high and low surrogates alike stop it.
        EXPECT_EQ(out, "xab");
    }
    std::string out;
    EXPECT_FALSE(Strings().NativeToUTF8(WithUnit(L"\u00e9", 0xD800, L""), out))
        << "high surrogate at the end";
    EXPECT_EQ(out, "\xC3\xA9");
    // On that failure ToUTF8 gives an empty string, not the partial "ab".
    EXPECT_EQ(Strings().ToUTF8(WithUnit(L"ab", 0xD800, L"")), "");
}

TEST(SysStringHelperTest, ToUTF8ReplacingKeepsTheRestAroundALoneSurrogate)
{
    // Each lone surrogate becomes the three-byte UTF-8 form of U+FFFD, and conversion carries on
    // with the rest.
    const std::string strReplacement = "\xEF\xBF\xBD";
    for (unsigned surrogate : {0xD800u, 0xDBFFu, 0xDC00u, 0xDFFFu}) {
        EXPECT_EQ(Strings().ToUTF8Replacing(WithUnit(L"ab", surrogate, L"cd")),
                  "ab" + strReplacement + "cd");
    }
    EXPECT_EQ(Strings().ToUTF8Replacing(WithUnit(L"\u00e9", 0xD800, L"")),
              "\xC3\xA9" + strReplacement)
        << "high surrogate at the end";
    EXPECT_EQ(Strings().ToUTF8Replacing(L"A\U0001F600"), "A\xF0\x9F\x98\x80");
    EXPECT_EQ(Strings().ToUTF8Replacing(L""), "");
}

TEST(SysStringHelperTest, NativeToUTF8AppendsSupplementaryCharactersWhole)
{
    std::string out = "[";
    EXPECT_TRUE(Strings().NativeToUTF8(L"\U0001F600]", out));
    EXPECT_EQ(out, "[\xF0\x9F\x98\x80]");
}

TEST(SysStringHelperTest, ValuesBeyondUnicodeFailWhereWideCharsCanHoldThem)
{
    // A 16-bit wchar_t cannot store 0x110000, one past U+10FFFF.
    if (sizeof(wchar_t) < 4) {
        GTEST_SKIP() << "16-bit wide characters cannot hold such values";
    }
    std::string out;
    std::wstring text = L"a";
    text.push_back(static_cast<wchar_t>(0x110000));
    EXPECT_FALSE(Strings().NativeToUTF8(text, out));
    EXPECT_EQ(out, "a");
}

} // namespace

namespace {

struct PathCase
{
    std::string native;
    std::wstring wide;
};

class PathTextTest : public ::testing::TestWithParam<PathCase>
{
};

// Every byte string is a possible file name: UTF-8 reads as its characters, and whatever is not
// UTF-8 still comes back byte for byte.
TEST_P(PathTextTest, BytesComeBackUnchanged)
{
    // Both directions are checked, so a case fails if the wide form differs from the table or if
    // the bytes do not come back exactly.
    const std::wstring wide = Strings().PathFromNative(GetParam().native);
    EXPECT_EQ(wide, GetParam().wide);
    EXPECT_EQ(Strings().PathToNative(wide), GetParam().native);
}

// In the last case, é, a stray 0x80 and é again show that valid sequences are still decoded around
// an escaped byte.
INSTANTIATE_TEST_SUITE_P(
    Names, PathTextTest,
    ::testing::Values(
        PathCase{"", L""}, PathCase{"/tmp/a b/App", L"/tmp/a b/App"},
        PathCase{"/T\xC3\xA9l\xC3\xA9"
                 "chargements/App",
                 L"/T\u00E9l\u00E9chargements/App"},
        PathCase{"\xE6\x97\xA5\xE6\x9C\xAC", L"\u65E5\u672C"},
        PathCase{"\xF0\x9F\x98\x80", L"\U0001F600"},
        PathCase{"a\xFF"
                 "b",
                 std::wstring(L"a") + wchar_t(0xDCFF) + L"b"},
        // Cut off at the end, an encoded surrogate, an overlong slash, beyond U+10FFFF.
        PathCase{"x\xC3", std::wstring(L"x") + wchar_t(0xDCC3)},
        PathCase{"\xED\xA0\x80", {wchar_t(0xDCED), wchar_t(0xDCA0), wchar_t(0xDC80)}},
        PathCase{"\xC0\xAF", {wchar_t(0xDCC0), wchar_t(0xDCAF)}},
        PathCase{"\xF4\x90\x80\x80",
                 {wchar_t(0xDCF4), wchar_t(0xDC90), wchar_t(0xDC80), wchar_t(0xDC80)}},
        PathCase{"\xC3\xA9\x80\xC3\xA9", {wchar_t(0xE9), wchar_t(0xDC80), wchar_t(0xE9)}}));

TEST(PathTextLimits, TextNoFileNameCanCarryGivesNoName)
{
    // Neither a lone U+D800 nor U+DC7F, just below the U+DC80 start of the escaped bytes above,
    // maps back to a byte, so PathToNative returns an empty name.
    EXPECT_EQ(Strings().PathToNative(std::wstring(L"a") + wchar_t(0xD800) + L"b"), "");
    EXPECT_EQ(Strings().PathToNative(std::wstring(L"a") + wchar_t(0xDC7F)), "");
}

TEST(PathTextLimits, TextFromMoviesKeepsItsReplacementCharacter)
{
    // Only file names take the lossless reading; text keeps U+FFFD for what is not UTF-8.
    EXPECT_EQ(Strings().FromUTF8("a\xFF"), L"a\uFFFD");
}

} // namespace
