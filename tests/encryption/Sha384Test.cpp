#include "encryption/sha2.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

std::string HexDigest(const std::string& message)
{
    char hex[SHA384_DIGEST_STRING_LENGTH];
    CSha384::DigestHex(message.data(), message.size(), hex);
    return hex;
}

struct DigestCase
{
    const char* name;
    std::string message;
    const char* expected;
};

// Named, so that a failure does not print the structure's padding bytes.
void PrintTo(const DigestCase& c, std::ostream* os)
{
    *os << c.name;
}

// FIPS 180-2 examples plus the empty message.
const DigestCase kFipsCases[] = {
    {"empty", "",
     "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898"
     "b95b"},
    {"abc", "abc",
     "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c8"
     "25a7"},
    {"two_blocks",
     "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnop"
     "qrsmnopqrstnopqrstu",
     "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa9174"
     "6039"},
    {"million_a", std::string(1000000, 'a'),
     "9d0e1809716474cb086e834e310a4a1ced149e9c00f248527972cec5704c2a5b07b8b3dc38ecc4ebae97ddd87f3d"
     "8985"},
};

class Sha384Fips : public ::testing::TestWithParam<DigestCase>
{
};

TEST_P(Sha384Fips, MatchesPublishedDigest)
{
    EXPECT_EQ(HexDigest(GetParam().message), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Vectors, Sha384Fips, ::testing::ValuesIn(kFipsCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(Sha384, PiecewiseUpdatesGiveTheOneShotDigest)
{
    // Feeding in uneven pieces crosses every buffer boundary case of the 128-byte block.
    std::string message;
    for (int i = 0; i < 1000; ++i) {
        message += static_cast<char>(i * 7 + 3);
    }
    const std::string expected = HexDigest(message);
    for (std::size_t piece : {1u, 3u, 63u, 127u, 128u, 129u, 500u}) {
        CSha384 sha;
        for (std::size_t at = 0; at < message.size(); at += piece) {
            sha.Update(message.data() + at, std::min(piece, message.size() - at));
        }
        char hex[SHA384_DIGEST_STRING_LENGTH];
        sha.End(hex);
        EXPECT_EQ(std::string(hex), expected) << "piece " << piece;
    }
}

TEST(Sha384, HexRenderingIsLowercaseHighNibbleFirst)
{
    unsigned char digest[SHA384_DIGEST_LENGTH];
    CSha384::Digest("abc", 3, digest);
    EXPECT_EQ(digest[0], 0xcb);
    EXPECT_EQ(digest[47], 0xa7);
    const std::string hex = HexDigest("abc");
    EXPECT_EQ(hex.size(), 96u);
    EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos);
}

} // namespace
