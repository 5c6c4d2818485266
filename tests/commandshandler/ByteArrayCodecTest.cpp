#include "commandsplugin/ByteArrayCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kiv::commands::decodeFromByteArray;
using kiv::commands::encodeToByteArray;
using Bytes = std::vector<unsigned char>;

Bytes BytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

struct VectorCase
{
    const char* bytes;
    const wchar_t* text;
};

void PrintTo(const VectorCase& c, std::ostream* os)
{
    *os << testing::PrintToString(c.bytes);
}

class Base64Vectors : public testing::TestWithParam<VectorCase>
{
};

TEST_P(Base64Vectors, MatchTheStandardVectors)
{
    EXPECT_EQ(encodeToByteArray(BytesOf(GetParam().bytes)), GetParam().text);
    EXPECT_EQ(decodeFromByteArray(GetParam().text), BytesOf(GetParam().bytes));
}

INSTANTIATE_TEST_SUITE_P(Rfc4648, Base64Vectors,
                         testing::Values(VectorCase{"", L""}, VectorCase{"f", L"Zg=="},
                                         VectorCase{"fo", L"Zm8="}, VectorCase{"foo", L"Zm9v"},
                                         VectorCase{"foob", L"Zm9vYg=="},
                                         VectorCase{"fooba", L"Zm9vYmE="},
                                         VectorCase{"foobar", L"Zm9vYmFy"}));

TEST(Base64, RoundTripsEveryShortLength)
{
    for (std::size_t length = 0; length <= 10; ++length) {
        Bytes bytes;
        for (std::size_t i = 0; i < length; ++i) {
            // Both ends of the byte range and the 6-bit boundaries show up.
            bytes.push_back(static_cast<unsigned char>(i % 2 == 0 ? 0xFF - i * 7 : i * 29));
        }
        Bytes copy = bytes;
        const std::wstring text = encodeToByteArray(std::move(copy));
        EXPECT_EQ(text.size(), (length + 2) / 3 * 4) << "length " << length;
        EXPECT_EQ(decodeFromByteArray(text), bytes) << "length " << length;
    }
}

TEST(Base64, UsesTheWholeAlphabet)
{
    EXPECT_EQ(encodeToByteArray(Bytes{0x00, 0x10, 0x83, 0x10, 0x51, 0x87, 0x20, 0x92, 0x8B, 0x30,
                                      0xD3, 0x8F, 0x41, 0x14, 0x93, 0x51, 0x55, 0x97, 0x61, 0x96,
                                      0x9B, 0x71, 0xD7, 0x9F, 0x82, 0x18, 0xA3, 0x92, 0x59, 0xA7,
                                      0xA2, 0x9A, 0xAB, 0xB2, 0xDB, 0xAF, 0xC3, 0x1C, 0xB3, 0xD3,
                                      0x5D, 0xB7, 0xE3, 0x9E, 0xBB, 0xF3, 0xDF, 0xBF}),
              L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
}

TEST(Base64, EncodingConsumesItsInput)
{
    Bytes bytes = BytesOf("abc");
    encodeToByteArray(std::move(bytes));
    EXPECT_TRUE(bytes.empty());
}

struct DecodeCase
{
    const wchar_t* text;
    const char* bytes;
};

void PrintTo(const DecodeCase& c, std::ostream* os)
{
    *os << testing::PrintToString(c.text);
}

class Base64Decoding : public testing::TestWithParam<DecodeCase>
{
};

TEST_P(Base64Decoding, StopsAtPaddingAndSkipsStrangers)
{
    EXPECT_EQ(decodeFromByteArray(GetParam().text), BytesOf(GetParam().bytes));
}

INSTANTIATE_TEST_SUITE_P(Texts, Base64Decoding,
                         testing::Values(DecodeCase{L"Zg==Zm9v", "f"},
                                         DecodeCase{L"Zm9v=YmFy", "foo"}, DecodeCase{L"=Zm9v", ""},
                                         DecodeCase{L"Zm9vYmFy=", "foobar"},
                                         DecodeCase{L"Zm 9v\r\nYmFy", "foobar"},
                                         DecodeCase{L"Zm\u00e99v", "foo"}, DecodeCase{L"Z", ""},
                                         DecodeCase{L"Zm9", "fo"}, DecodeCase{L"!@#$%^&*()", ""},
                                         DecodeCase{L"-_", ""}));

TEST(Base64Decoding, CharactersBeyondAsciiAreSkippedNotTruncated)
{
    std::wstring text = L"Zm";
    text += static_cast<wchar_t>(0xD800); // a lone surrogate has no UTF-8 form
    text += static_cast<wchar_t>(0x0141); // its low byte is 'A'
    text += L"9v";
    EXPECT_EQ(decodeFromByteArray(text), BytesOf("foo"));
}

} // namespace
