/*
 * Checks that kiv::secret::Equals matches whole wide texts case-sensitively and gives the same
 * answer in either argument order. It also checks that kiv::secret::Wipe leaves zeros in every
 * character of a std::wstring's former buffer, up to its capacity, and in every character of a
 * plain array.
 */
#include "system/SecretText.h"

#include <gtest/gtest.h>

namespace {

struct EqualsCase
{
    const wchar_t* a;
    const wchar_t* b;
    bool bEqual;
};

class SecretEqualsTest : public ::testing::TestWithParam<EqualsCase>
{
};

TEST_P(SecretEqualsTest, ComparesWholeTextsCaseSensitively)
{
    const EqualsCase& c = GetParam();
    EXPECT_EQ(kiv::secret::Equals(c.a, c.b), c.bEqual);
    // Swapping the arguments catches a comparison that walks only the first text, which would call
    // "abc" equal to "abcd" one way round.
    EXPECT_EQ(kiv::secret::Equals(c.b, c.a), c.bEqual);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SecretEqualsTest,
    ::testing::Values(EqualsCase{L"", L"", true}, EqualsCase{L"open sesame", L"open sesame", true},
                      EqualsCase{L"Open", L"open", false}, EqualsCase{L"", L"x", false},
                      EqualsCase{L"abc", L"abcd", false}, EqualsCase{L"abd", L"abc", false}));

// A zero character does not end the comparison.
TEST(SecretEqualsTest, TrailingZeroCharacterIsADifference)
{
    // The explicit length 3 keeps the embedded zero, where the single-argument constructor would
    // stop at it.
    EXPECT_FALSE(kiv::secret::Equals(std::wstring(L"ab"), std::wstring(L"ab\0", 3)));
}

TEST(SecretWipeTest, LeavesNoCharacterBehindInTheBuffer)
{
    std::wstring str = L"a long secret password that needs the heap";
    // Capacity and data pointer are taken before the wipe, so the loop below can inspect the whole
    // former buffer and not just its size, which is zero afterwards.
    const std::size_t capacity = str.capacity();
    const wchar_t* pData = str.data();
    kiv::secret::Wipe(str);
    EXPECT_TRUE(str.empty());
    // Still the same buffer: each of its characters is zero.
    ASSERT_EQ(str.data(), pData);
    for (std::size_t i = 0; i < capacity; ++i) {
        EXPECT_EQ(pData[i], L'\0') << i;
    }
}

TEST(SecretWipeTest, ClearsAPlainBuffer)
{
    wchar_t sz[8] = L"secret";
    kiv::secret::Wipe(sz, 8);
    for (wchar_t c : sz) {
        EXPECT_EQ(c, L'\0');
    }
}

} // namespace
