#include "system/ConvertUTF.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<UTF8>;
using Units16 = std::vector<UTF16>;
using Units32 = std::vector<UTF32>;

Bytes B(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

struct Outcome32
{
    ConversionResult result;
    std::size_t consumed;
    Units32 output;
};

Outcome32 Utf8To32(const Bytes& input, ConversionFlags flags, std::size_t room = 64)
{
    Units32 target(room);
    const UTF8* source = input.data();
    UTF32* out = target.data();
    const ConversionResult result =
        ConvertUTF8toUTF32(&source, input.data() + input.size(), &out, out + room, flags);
    target.resize(static_cast<std::size_t>(out - target.data()));
    return {result, static_cast<std::size_t>(source - input.data()), target};
}

Bytes Utf32To8(const Units32& input, ConversionResult& result)
{
    Bytes target(input.size() * 4);
    const UTF32* source = input.data();
    UTF8* out = target.data();
    result = ConvertUTF32toUTF8(&source, input.data() + input.size(), &out, out + target.size(),
                                strictConversion);
    target.resize(static_cast<std::size_t>(out - target.data()));
    return target;
}

Units16 Utf32To16(const Units32& input, ConversionResult& result)
{
    Units16 target(input.size() * 2);
    const UTF32* source = input.data();
    UTF16* out = target.data();
    result = ConvertUTF32toUTF16(&source, input.data() + input.size(), &out, out + target.size(),
                                 strictConversion);
    target.resize(static_cast<std::size_t>(out - target.data()));
    return target;
}

struct KnownEncoding
{
    UTF32 ch;
    std::string utf8;
    Units16 utf16;
};

class KnownEncodingTest : public ::testing::TestWithParam<KnownEncoding>
{
};

TEST_P(KnownEncodingTest, EncodesAndDecodesInEveryForm)
{
    const KnownEncoding& c = GetParam();
    ConversionResult result = sourceIllegal;
    EXPECT_EQ(Utf32To8({c.ch}, result), B(c.utf8));
    EXPECT_EQ(result, conversionOK);
    EXPECT_EQ(Utf32To16({c.ch}, result), c.utf16);
    EXPECT_EQ(result, conversionOK);

    const Outcome32 decoded = Utf8To32(B(c.utf8), strictConversion);
    EXPECT_EQ(decoded.result, conversionOK);
    EXPECT_EQ(decoded.output, Units32{c.ch});

    Units32 from16(2);
    const UTF16* source16 = c.utf16.data();
    UTF32* out32 = from16.data();
    EXPECT_EQ(ConvertUTF16toUTF32(&source16, c.utf16.data() + c.utf16.size(), &out32,
                                  out32 + from16.size(), strictConversion),
              conversionOK);
    EXPECT_EQ(from16[0], c.ch);

    Bytes from16to8(4);
    source16 = c.utf16.data();
    UTF8* out8 = from16to8.data();
    EXPECT_EQ(ConvertUTF16toUTF8(&source16, c.utf16.data() + c.utf16.size(), &out8,
                                 out8 + from16to8.size(), strictConversion),
              conversionOK);
    from16to8.resize(static_cast<std::size_t>(out8 - from16to8.data()));
    EXPECT_EQ(from16to8, B(c.utf8));

    Units16 from8to16(2);
    const Bytes utf8 = B(c.utf8);
    const UTF8* source8 = utf8.data();
    UTF16* out16 = from8to16.data();
    EXPECT_EQ(ConvertUTF8toUTF16(&source8, utf8.data() + utf8.size(), &out16,
                                 out16 + from8to16.size(), strictConversion),
              conversionOK);
    from8to16.resize(static_cast<std::size_t>(out16 - from8to16.data()));
    EXPECT_EQ(from8to16, c.utf16);
}

INSTANTIATE_TEST_SUITE_P(
    Boundaries, KnownEncodingTest,
    ::testing::Values(KnownEncoding{0x00, std::string(1, '\0'), {0x0000}},
                      KnownEncoding{0x7F, "\x7F", {0x007F}},
                      KnownEncoding{0x80, "\xC2\x80", {0x0080}},
                      KnownEncoding{0x7FF, "\xDF\xBF", {0x07FF}},
                      KnownEncoding{0x800, "\xE0\xA0\x80", {0x0800}},
                      KnownEncoding{0x20AC, "\xE2\x82\xAC", {0x20AC}},
                      KnownEncoding{0xD7FF, "\xED\x9F\xBF", {0xD7FF}},
                      KnownEncoding{0xE000, "\xEE\x80\x80", {0xE000}},
                      KnownEncoding{0xFFFF, "\xEF\xBF\xBF", {0xFFFF}},
                      KnownEncoding{0x10000, "\xF0\x90\x80\x80", {0xD800, 0xDC00}},
                      KnownEncoding{0x1F600, "\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
                      KnownEncoding{0x10FFFF, "\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}}));

TEST(ConvertUTFTest, EveryScalarValueRoundTripsThroughUTF8AndUTF16)
{
    Units32 all;
    for (UTF32 ch = 0; ch <= 0x10FFFF; ++ch) {
        if (ch < 0xD800 || ch > 0xDFFF) {
            all.push_back(ch);
        }
    }
    ConversionResult result = sourceIllegal;
    const Bytes utf8 = Utf32To8(all, result);
    ASSERT_EQ(result, conversionOK);
    // 128 one-byte, 1920 two-byte, 61440 three-byte (no surrogates), 1048576 four-byte.
    EXPECT_EQ(utf8.size(), 128u + 1920u * 2 + 61440u * 3 + 1048576u * 4);
    const Outcome32 back = Utf8To32(utf8, strictConversion, all.size());
    ASSERT_EQ(back.result, conversionOK);
    EXPECT_TRUE(back.output == all);

    const Units16 utf16 = Utf32To16(all, result);
    ASSERT_EQ(result, conversionOK);
    Units32 from16(all.size());
    const UTF16* source = utf16.data();
    UTF32* out = from16.data();
    ASSERT_EQ(ConvertUTF16toUTF32(&source, utf16.data() + utf16.size(), &out, out + from16.size(),
                                  strictConversion),
              conversionOK);
    EXPECT_TRUE(from16 == all);
}

struct IllegalUTF8Case
{
    std::string input;
    Units32 lenientOutput;
};

class IllegalUTF8Test : public ::testing::TestWithParam<IllegalUTF8Case>
{
};

TEST_P(IllegalUTF8Test, StrictStopsAtTheBadByteLenientReplacesEachBrokenPiece)
{
    // A good character first, so the stop position is visible.
    const Bytes input = B("a" + GetParam().input);
    const Outcome32 strict = Utf8To32(input, strictConversion);
    EXPECT_EQ(strict.result, sourceIllegal);
    EXPECT_EQ(strict.consumed, 1u);
    EXPECT_EQ(strict.output, Units32{'a'});

    const Outcome32 lenient = Utf8To32(input, lenientConversion);
    EXPECT_EQ(lenient.result, conversionOK);
    EXPECT_EQ(lenient.consumed, input.size());
    Units32 expected{'a'};
    expected.insert(expected.end(), GetParam().lenientOutput.begin(),
                    GetParam().lenientOutput.end());
    EXPECT_EQ(lenient.output, expected);
}

constexpr UTF32 R = 0xFFFD;

INSTANTIATE_TEST_SUITE_P(
    Sequences, IllegalUTF8Test,
    ::testing::Values(IllegalUTF8Case{"\x80z", {R, 'z'}},                // lone continuation
                      IllegalUTF8Case{"\xC0\xAF", {R, R}},               // overlong '/'
                      IllegalUTF8Case{"\xC1\xBF", {R, R}},               // overlong
                      IllegalUTF8Case{"\xE0\x80\xAF", {R, R, R}},        // overlong 3-byte
                      IllegalUTF8Case{"\xED\xA0\x80", {R, R, R}},        // encoded surrogate
                      IllegalUTF8Case{"\xF0\x80\x80\x80", {R, R, R, R}}, // overlong 4-byte
                      IllegalUTF8Case{"\xF4\x90\x80\x80", {R, R, R, R}}, // above U+10FFFF
                      IllegalUTF8Case{"\xF5\x80", {R, R}},               // lead never used
                      IllegalUTF8Case{"\xFF\xFE", {R, R}},
                      IllegalUTF8Case{"\xE2\x82z", {R, 'z'}},       // cut short mid-text
                      IllegalUTF8Case{"\xF0\x9F\x98z", {R, 'z'}})); // cut short mid-text

TEST(ConvertUTFTest, CharacterCutOffAtTheEndReportsSourceExhausted)
{
    for (ConversionFlags flags : {strictConversion, lenientConversion}) {
        const Outcome32 outcome = Utf8To32(B("a\xE2\x82"), flags);
        EXPECT_EQ(outcome.result, sourceExhausted);
        EXPECT_EQ(outcome.consumed, 1u) << "left at the start of the cut character";
        EXPECT_EQ(outcome.output, Units32{'a'});
    }
}

TEST(ConvertUTFTest, FullTargetReportsTargetExhaustedWithoutSplittingACharacter)
{
    const Units32 input{'a', 0x1F600};
    Units16 target(2);
    const UTF32* source = input.data();
    UTF16* out = target.data();
    EXPECT_EQ(
        ConvertUTF32toUTF16(&source, input.data() + input.size(), &out, out + 2, strictConversion),
        targetExhausted);
    EXPECT_EQ(source, input.data() + 1);
    EXPECT_EQ(out, target.data() + 1);

    const Bytes bytes = B("\xE2\x82\xAC");
    Units32 none(1);
    const UTF8* source8 = bytes.data();
    UTF32* out32 = none.data();
    EXPECT_EQ(
        ConvertUTF8toUTF32(&source8, bytes.data() + bytes.size(), &out32, out32, strictConversion),
        targetExhausted);
    EXPECT_EQ(source8, bytes.data());
}

struct IllegalUTF16Case
{
    Units16 input;
    ConversionResult strictResult;
    std::size_t strictConsumed;
    Units32 lenientOutput;
};

class IllegalUTF16Test : public ::testing::TestWithParam<IllegalUTF16Case>
{
};

TEST_P(IllegalUTF16Test, UnpairedSurrogates)
{
    const IllegalUTF16Case& c = GetParam();
    for (ConversionFlags flags : {strictConversion, lenientConversion}) {
        Units32 target(8);
        const UTF16* source = c.input.data();
        UTF32* out = target.data();
        const ConversionResult result =
            ConvertUTF16toUTF32(&source, c.input.data() + c.input.size(), &out, out + 8, flags);
        target.resize(static_cast<std::size_t>(out - target.data()));
        if (flags == strictConversion) {
            EXPECT_EQ(result, c.strictResult);
            EXPECT_EQ(static_cast<std::size_t>(source - c.input.data()), c.strictConsumed);
        } else if (c.strictResult == sourceIllegal) {
            EXPECT_EQ(result, conversionOK);
            EXPECT_EQ(target, c.lenientOutput);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Units, IllegalUTF16Test,
    ::testing::Values(IllegalUTF16Case{{'a', 0xDC00, 'b'}, sourceIllegal, 1, {'a', R, 'b'}},
                      IllegalUTF16Case{{'a', 0xD800, 'b'}, sourceIllegal, 1, {'a', R, 'b'}},
                      IllegalUTF16Case{{0xD800, 0xD800, 0xDC00}, sourceIllegal, 0, {R, 0x10000}},
                      IllegalUTF16Case{{'a', 0xD800}, sourceExhausted, 1, {}}));

TEST(ConvertUTFTest, UTF32OutsideUnicodeIsIllegalOrReplaced)
{
    for (UTF32 bad : {UTF32{0xD800}, UTF32{0xDFFF}, UTF32{0x110000}, UTF32{0xFFFFFFFF}}) {
        const Units32 input{'a', bad, 'b'};
        Bytes target(16);
        const UTF32* source = input.data();
        UTF8* out = target.data();
        EXPECT_EQ(ConvertUTF32toUTF8(&source, input.data() + 3, &out, out + 16, strictConversion),
                  sourceIllegal);
        EXPECT_EQ(source, input.data() + 1);
        EXPECT_EQ(out, target.data() + 1);

        source = input.data();
        out = target.data();
        EXPECT_EQ(ConvertUTF32toUTF8(&source, input.data() + 3, &out, out + 16, lenientConversion),
                  conversionOK);
        target.resize(static_cast<std::size_t>(out - target.data()));
        EXPECT_EQ(target, B("a\xEF\xBF\xBD"
                            "b"));
    }
}

struct LegalSequenceCase
{
    std::string bytes;
    bool legal;
};

class LegalSequenceTest : public ::testing::TestWithParam<LegalSequenceCase>
{
};

TEST_P(LegalSequenceTest, JudgesOneCharacter)
{
    const Bytes bytes = B(GetParam().bytes);
    EXPECT_EQ(isLegalUTF8Sequence(bytes.data(), bytes.data() + bytes.size()) != 0,
              GetParam().legal);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, LegalSequenceTest,
    ::testing::Values(LegalSequenceCase{"a", true}, LegalSequenceCase{"\xC3\xA9", true},
                      LegalSequenceCase{"\xF4\x8F\xBF\xBF", true}, LegalSequenceCase{"\xC3", false},
                      LegalSequenceCase{"\xC0\x80", false},
                      LegalSequenceCase{"\xED\xA0\x80", false},
                      LegalSequenceCase{"\xF4\x90\x80\x80", false},
                      LegalSequenceCase{"\x80", false}, LegalSequenceCase{"", false}));

} // namespace
