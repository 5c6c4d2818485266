/*
 * Checks the package's bitmap and icon validators against small file images built in memory.
 * Bitmap writes a 54-byte header, made of a 14-byte file header and a 40-byte info header,
 * followed by padded 24-bit rows. Each damage case spoils a single field or cuts bytes from an
 * otherwise good 8 x 8 image. Icon writes a 6-byte directory header and one 16-byte entry, and the
 * icon test moves the entry's size and offset and the header's type and count.
 */
#include "package/ImageFiles.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Writes `value` little-endian at `at`. The image must already be long enough, because it is
// indexed directly.
void Put32(Bytes& image, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        image[at + i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

// An uncompressed 24-bit bitmap file image.
Bytes Bitmap(int width, int height)
{
    // Each row is padded to a multiple of four bytes. For a width of 3 this gives (72 + 31) / 32 =
    // 3 words, so 12 bytes: 9 of pixels and 3 of padding.
    const std::size_t stride = ((static_cast<std::size_t>(width) * 24 + 31) / 32) * 4;
    // A negative height marks top-down rows, so the row count uses its absolute value. Pixel bytes
    // are filled with 0x7F so they differ from the zeroed header fields.
    Bytes image(54 + stride * static_cast<std::size_t>(height < 0 ? -height : height), 0x7F);
    image[0] = 'B';
    image[1] = 'M';
    // The fields are file size at 2, pixel data offset 54 at 10, info header size 40 at 14, width
    // at 18, height at 22, one plane at 26 and 24 bits at 28. From 30 onward everything is zero,
    // including the compression field, which means uncompressed.
    Put32(image, 2, static_cast<std::uint32_t>(image.size()));
    Put32(image, 6, 0);
    Put32(image, 10, 54);
    Put32(image, 14, 40);
    Put32(image, 18, static_cast<std::uint32_t>(width));
    Put32(image, 22, static_cast<std::uint32_t>(height));
    image[26] = 1;
    image[27] = 0;
    image[28] = 24;
    image[29] = 0;
    for (std::size_t at = 30; at < 54; ++at) {
        image[at] = 0;
    }
    return image;
}

TEST(ImageFilesTest, AWellFormedBitmapStatesItsSize)
{
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {3, 2}, {640, 480}}) {
        const Bytes image = Bitmap(w, h);
        int width = 0;
        int height = 0;
        // The validator must report the same width and height the header states, for sizes from 1
        // x 1 up to 640 x 480.
        ASSERT_TRUE(kiv::package::BitmapImageSize(image.data(), image.size(), width, height));
        EXPECT_EQ(width, w);
        EXPECT_EQ(height, h);
    }
    // Top-down rows are as good.
    const Bytes topDown = Bitmap(4, -3);
    EXPECT_TRUE(kiv::package::IsUsableBitmapImage(topDown.data(), topDown.size()));
}

struct DamageCase
{
    const char* name;
    std::function<void(Bytes&)> damage;
};

class BitmapDamageTest : public ::testing::TestWithParam<DamageCase>
{
};

TEST_P(BitmapDamageTest, IsRefused)
{
    Bytes image = Bitmap(8, 8);
    GetParam().damage(image);
    EXPECT_FALSE(kiv::package::IsUsableBitmapImage(image.data(), image.size()));
}

// Every case changes one thing in a valid 8 x 8 image: the signature, the length, the width or
// height, the header sizes, the pixel offset, the planes, the depth or the compression field. Each
// must be refused. The test names come from each case's name field.
INSTANTIATE_TEST_SUITE_P(
    Damage, BitmapDamageTest,
    ::testing::Values(DamageCase{"NotBM", [](Bytes& b) { b[0] = 'X'; }},
                      DamageCase{"CutShort", [](Bytes& b) { b.resize(b.size() - 1); }},
                      DamageCase{"OnlyHeaders", [](Bytes& b) { b.resize(54); }},
                      DamageCase{"TooShortForHeaders", [](Bytes& b) { b.resize(30); }},
                      DamageCase{"ZeroWidth", [](Bytes& b) { Put32(b, 18, 0); }},
                      DamageCase{"NegativeWidth", [](Bytes& b) { Put32(b, 18, 0xFFFFFFF0); }},
                      DamageCase{"ZeroHeight", [](Bytes& b) { Put32(b, 22, 0); }},
                      DamageCase{"HugeSize", [](Bytes& b) { Put32(b, 18, 0x7FFFFFFF); }},
                      DamageCase{"SmallInfoHeader", [](Bytes& b) { Put32(b, 14, 12); }},
                      DamageCase{"InfoHeaderPastEnd", [](Bytes& b) { Put32(b, 14, 100000); }},
                      DamageCase{"BitsPastEnd", [](Bytes& b) { Put32(b, 10, 100000); }},
                      DamageCase{"BitsInsideHeaders", [](Bytes& b) { Put32(b, 10, 20); }},
                      DamageCase{"TwoPlanes", [](Bytes& b) { b[26] = 2; }},
                      DamageCase{"OddDepth", [](Bytes& b) { b[28] = 7; }},
                      DamageCase{"RunLengthCoded", [](Bytes& b) { Put32(b, 30, 1); }},
                      // 8 bits per pixel needs a colour table the image does not have room for.
                      DamageCase{"MissingColourTable", [](Bytes& b) { b[28] = 8; }}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(ImageFilesTest, NullOrEmptyIsRefused)
{
    // A null pointer must be refused even when the stated length is nonzero.
    EXPECT_FALSE(kiv::package::IsUsableBitmapImage(nullptr, 100));
    EXPECT_FALSE(kiv::package::IsUsableIconImage(nullptr, 100));
    const unsigned char empty[1] = {0};
    EXPECT_FALSE(kiv::package::IsUsableBitmapImage(empty, 0));
    EXPECT_FALSE(kiv::package::IsUsableIconImage(empty, 0));
}

// One 16 x 16 image entry pointing at `length` bytes after the directory.
Bytes Icon(std::uint32_t length)
{
    // The entry says type 1 at offset 2, one image at offset 4 and 16 x 16 pixels. Its size field
    // holds `length`, and its offset field holds 22 = 6 + 16, so the image data starts right after
    // the directory and fills the rest of the file.
    Bytes icon(6 + 16 + length, 0);
    icon[2] = 1;
    icon[4] = 1;
    icon[6] = 16;
    icon[7] = 16;
    Put32(icon, 6 + 8, length);
    Put32(icon, 6 + 12, 22);
    return icon;
}

TEST(ImageFilesTest, IconDirectoryMustPointInsideTheFile)
{
    Bytes icon = Icon(40);
    EXPECT_TRUE(kiv::package::IsUsableIconImage(icon.data(), icon.size()));
    // With one byte cut, the entry's stated length runs one byte past the end of the file.
    icon.resize(icon.size() - 1);
    EXPECT_FALSE(kiv::package::IsUsableIconImage(icon.data(), icon.size()));

    Bytes cursor = Icon(40);
    cursor[2] = 2;
    // Type 2 must be refused, and so must an image count of 0 and a data offset of 4, which lies
    // inside the directory.
    EXPECT_FALSE(kiv::package::IsUsableIconImage(cursor.data(), cursor.size()));
    Bytes none = Icon(40);
    none[4] = 0;
    EXPECT_FALSE(kiv::package::IsUsableIconImage(none.data(), none.size()));
    Bytes inDirectory = Icon(40);
    Put32(inDirectory, 6 + 12, 4);
    EXPECT_FALSE(kiv::package::IsUsableIconImage(inDirectory.data(), inDirectory.size()));
}

} // namespace
