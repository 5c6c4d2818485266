// The word-at-a-time scrambler against the key's definition, byte by byte, for pieces that start
// and end anywhere in the key's 256-byte period.
#include "system/FormatConstants.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Byte i is (i * 131 + 7) cut to 8 bits, so neighbouring bytes differ: index 0 gives 7, index 1
// gives 138, and index 2 gives 269 & 0xFF = 13.
std::vector<std::uint8_t> Pattern(std::size_t length)
{
    std::vector<std::uint8_t> bytes(length);
    for (std::size_t i = 0; i < length; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 131 + 7);
    }
    return bytes;
}

TEST(ScrambleTest, PiecesAnywhereMatchTheKeyOfEveryByte)
{
    constexpr std::uint32_t kLength = 70000;
    constexpr std::uint8_t kAddend = 0xA7;
    const std::vector<std::uint8_t> plain = Pattern(kLength);
    // Counts cover the empty piece, pieces shorter than, equal to and just past one 256-byte
    // period, and 4096 + 3, which ends three bytes past a round size.
    const std::uint32_t counts[] = {0, 1, 7, 255, 256, 257, 511, 1000, 4096 + 3};
    // The largest offset plus the largest count is 65535 + 4099 = 69634, still inside the
    // 70000-byte buffer, so every plain[offset + i] read stays in range.
    const std::uint32_t offsets[] = {0, 1, 8, 255, 256, 300, 65535};
    for (const std::uint32_t count : counts) {
        for (const std::uint32_t offset : offsets) {
            std::vector<std::uint8_t> copied(count);
            // The copying form and the in-place form both get the whole length kLength and the
            // start offset, so each byte's key must follow its position in the whole and not its
            // position in the piece.
            kiv::format::ScrambleCopyAt(copied.data(), plain.data() + offset, count, kLength,
                                        offset, kAddend);
            std::vector<std::uint8_t> inPlace(plain.begin() + offset,
                                              plain.begin() + offset + count);
            kiv::format::ScrambleBytesAt(inPlace.data(), count, kLength, offset, kAddend);
            for (std::uint32_t i = 0; i < count; ++i) {
                const auto expected = static_cast<std::uint8_t>(
                    plain[offset + i] ^ kiv::format::ScrambleKey(kLength, offset + i, kAddend));
                ASSERT_EQ(copied[i], expected)
                    << "count " << count << " offset " << offset << " byte " << i;
                ASSERT_EQ(inPlace[i], expected)
                    << "count " << count << " offset " << offset << " byte " << i;
            }
        }
    }
}

TEST(ScrambleTest, ScramblingTwiceGivesTheBytesBack)
{
    std::vector<std::uint8_t> bytes = Pattern(5000);
    const std::vector<std::uint8_t> original = bytes;
    kiv::format::ScrambleBytes(bytes.data(), 5000, KIV_SCRAMBLE_SWF);
    // The first pass must change something, or getting the bytes back after the second pass would
    // prove nothing.
    EXPECT_NE(bytes, original);
    kiv::format::ScrambleBytes(bytes.data(), 5000, KIV_SCRAMBLE_SWF);
    EXPECT_EQ(bytes, original);
}

} // namespace
