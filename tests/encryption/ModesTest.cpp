/*
 * Tests the block modes behind Encryption's sencrypt and sdecrypt, which transform a buffer in
 * place under a named mode and an optional eight-byte vector, and return 0 or a negative code.
 * Published answers fix the CBC, CFB and OFB output for one key, vector and text, and round trips
 * cover all four modes in any letter case. Other tests show that a null vector means eight zeros,
 * that the caller's vector is left as it was, and that EncryptStrong matches CBC with a zero
 * vector. A table maps bad arguments to result codes.
 */
#include "encryption/Encryption.h"

#include "HexBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The published mode vectors: 16-byte key, IV FEDCBA9876543210, the 29 bytes of
// "7654321 Now is the time for " with its terminating zero.
const char kModeKey[] = "0123456789ABCDEFF0E1D2C3B4A59687";
const char kModeIv[] = "FEDCBA9876543210";
// sizeof(kModeText) counts the terminator: 28 characters plus one zero, hence the 29 bytes copied
// below.
const char kModeText[] = "7654321 Now is the time for ";

struct ModeVector
{
    const char* mode;
    const char* cipher; // CBC covers the zero-padded 32 bytes, the stream modes the 29 text bytes
};

// Named, so that a failure does not print the structure's padding bytes.
void PrintTo(const ModeVector& c, std::ostream* os)
{
    *os << c.mode;
}

// CFB and OFB share their first eight bytes, because with the same vector both XOR the first block
// with the enciphered vector.
const ModeVector kModeVectors[] = {
    {"cbc", "6B77B4D63006DEE605B156E27403979358DEB9E7154616D959F1652BD5FF92CC"},
    {"cfb", "E73214A2822139CAF26ECF6D2EB9E76E3DA3DE04D1517200519D57A6C3"},
    {"ofb", "E73214A2822139CA62B343CC5B65587310DD908D0C241B2263C2CF80DA"},
};

class ModeKnownAnswers : public ::testing::TestWithParam<ModeVector>
{
};

TEST_P(ModeKnownAnswers, EncryptGivesThePublishedBytesAndDecryptRestores)
{
    const std::vector<unsigned char> key = FromHex(kModeKey);
    const std::vector<unsigned char> iv = FromHex(kModeIv);
    std::vector<unsigned char> plain(32, 0);
    std::memcpy(plain.data(), kModeText, sizeof(kModeText));
    std::vector<unsigned char> data = plain;

    Encryption cipher;
    cipher.OpenRawKey(key.data(), static_cast<int>(key.size()));
    // All 32 bytes are enciphered, but only as many leading bytes as the row's hex gives are
    // compared: 32 for CBC, 29 for CFB and OFB, whose bytes after the text are not in the table.
    ASSERT_EQ(cipher.sencrypt(data.data(), 32, GetParam().mode, iv.data()), 0);
    const std::vector<unsigned char> expected = FromHex(GetParam().cipher);
    EXPECT_EQ(std::vector<unsigned char>(data.begin(), data.begin() + expected.size()), expected);
    ASSERT_EQ(cipher.sdecrypt(data.data(), 32, GetParam().mode, iv.data()), 0);
    EXPECT_EQ(data, plain);
}

INSTANTIATE_TEST_SUITE_P(Published, ModeKnownAnswers, ::testing::ValuesIn(kModeVectors),
                         [](const auto& testInfo) { return std::string(testInfo.param.mode); });

std::vector<unsigned char> SampleData(int length)
{
    std::vector<unsigned char> data(length);
    for (int i = 0; i < length; ++i) {
        data[i] = static_cast<unsigned char>(i * 37 + 11);
    }
    return data;
}

class ModeRoundTrip : public ::testing::TestWithParam<const char*>
{
};

TEST_P(ModeRoundTrip, RestoresDataWithAndWithoutVector)
{
    const unsigned char iv[8] = {9, 8, 7, 6, 5, 4, 3, 2};
    // Each pass uses a fresh object, first with no vector and then with an explicit one; the data
    // must change and then come back.
    for (const unsigned char* vector : {static_cast<const unsigned char*>(nullptr), iv}) {
        const std::vector<unsigned char> plain = SampleData(64);
        std::vector<unsigned char> data = plain;
        Encryption cipher;
        cipher.Open("round trip");
        ASSERT_EQ(cipher.sencrypt(data.data(), 64, GetParam(), vector), 0);
        EXPECT_NE(data, plain);
        ASSERT_EQ(cipher.sdecrypt(data.data(), 64, GetParam(), vector), 0);
        EXPECT_EQ(data, plain);
    }
}

INSTANTIATE_TEST_SUITE_P(AllModes, ModeRoundTrip,
                         ::testing::Values("ecb", "cbc", "cfb", "ofb", "ECB", "Cbc", "cFB", "OFB"));

// The same object enciphers both buffers, so their equality also shows that one call carries no
// vector state into the next.
TEST(Modes, NullVectorMeansEightZeroBytes)
{
    const unsigned char zeros[8] = {};
    for (const char* mode : {"cbc", "cfb", "ofb"}) {
        std::vector<unsigned char> withNull = SampleData(24);
        std::vector<unsigned char> withZeros = withNull;
        Encryption cipher;
        cipher.Open("iv");
        cipher.sencrypt(withNull.data(), 24, mode, nullptr);
        cipher.sencrypt(withZeros.data(), 24, mode, zeros);
        EXPECT_EQ(withNull, withZeros) << mode;
    }
}

// Data is enciphered and deciphered with each mode in turn, and the eight vector bytes must read
// the same after every pair.
TEST(Modes, CallersVectorIsNotModified)
{
    unsigned char iv[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<unsigned char> before(iv, iv + 8);
    std::vector<unsigned char> data = SampleData(32);
    Encryption cipher;
    cipher.Open("iv");
    for (const char* mode : {"cbc", "cfb", "ofb"}) {
        cipher.sencrypt(data.data(), 32, mode, iv);
        cipher.sdecrypt(data.data(), 32, mode, iv);
        EXPECT_EQ(std::vector<unsigned char>(iv, iv + 8), before) << mode;
    }
}

// Both paths must give the same bytes, and DecryptStrong must restore the sample data.
TEST(Modes, StrongIsCbcWithZeroVector)
{
    std::vector<unsigned char> strong = SampleData(40);
    std::vector<unsigned char> cbc = strong;
    Encryption cipher;
    cipher.Open("strong");
    EXPECT_EQ(cipher.EncryptStrong(strong.data(), 40), 0);
    cipher.sencrypt(cbc.data(), 40, "cbc", nullptr);
    EXPECT_EQ(strong, cbc);
    EXPECT_EQ(cipher.DecryptStrong(strong.data(), 40), 0);
    EXPECT_EQ(strong, SampleData(40));
}

struct ResultCase
{
    const char* name;
    bool bNullData;
    int length;
    const char* mode;
    int expected;
};

// Named, so that a failure does not print the structure's padding bytes.
void PrintTo(const ResultCase& c, std::ostream* os)
{
    *os << c.name;
}

// The codes are: 0 when done, -1 for a length that is negative or not a multiple of eight, -2 for
// a null mode, -3 for a name that is not exactly one of the four modes, and -4 for null data; a
// zero length returns 0.
const ResultCase kResultCases[] = {
    {"done", false, 16, "cbc", 0},
    {"capital_mode", false, 16, "CBC", 0},
    {"empty_data", false, 0, "ecb", 0},
    {"null_data", true, 16, "cbc", -4},
    {"length_12", false, 12, "cbc", -1},
    {"length_1", false, 1, "ecb", -1},
    {"negative_length", false, -8, "ecb", -1},
    {"null_mode", false, 16, nullptr, -2},
    {"unknown_mode", false, 16, "ctr", -3},
    {"empty_mode", false, 16, "", -3},
    {"mode_prefix", false, 16, "cb", -3},
    {"mode_with_suffix", false, 16, "cbcx", -3},
};

class ResultCodes : public ::testing::TestWithParam<ResultCase>
{
};

TEST_P(ResultCodes, BothDirectionsReportAndLeaveRefusedDataUntouched)
{
    const ResultCase& c = GetParam();
    Encryption cipher;
    cipher.Open("codes");
    for (bool bEncrypt : {true, false}) {
        std::vector<unsigned char> data = SampleData(16);
        unsigned char* p = c.bNullData ? nullptr : data.data();
        const int result = bEncrypt ? cipher.sencrypt(p, c.length, c.mode, nullptr)
                                    : cipher.sdecrypt(p, c.length, c.mode, nullptr);
        EXPECT_EQ(result, c.expected);
        // Refused calls must not write into the buffer, and a zero length must leave it alone too.
        if (result != 0 || c.length == 0) {
            EXPECT_EQ(data, SampleData(16));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ResultCodes, ::testing::ValuesIn(kResultCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(Modes, CapitalModeNameMatchesLowercase)
{
    for (const char* pair : {"ecb", "cbc", "cfb", "ofb"}) {
        std::string upper = pair;
        for (char& ch : upper) {
            // Subtracting 'a' - 'A' uppercases only lowercase letters, which all four names are.
            ch = static_cast<char>(ch - 'a' + 'A');
        }
        std::vector<unsigned char> lower = SampleData(16);
        std::vector<unsigned char> capital = lower;
        Encryption cipher;
        cipher.Open("case");
        cipher.sencrypt(lower.data(), 16, pair, nullptr);
        cipher.sencrypt(capital.data(), 16, upper.c_str(), nullptr);
        EXPECT_EQ(lower, capital) << pair;
    }
}

} // namespace
