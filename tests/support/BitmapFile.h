// A Windows bitmap file image (24 bits, bottom-up rows, no compression): what a package carries
// for a splash or a mask. The tests and the splash benchmark make theirs here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kiv::test {

// pixel(column, row) gives 0xRRGGBB; it is called row by row in the order the rows are stored.
template <typename Pixel> std::vector<unsigned char> BitmapFile(int width, int height, Pixel pixel)
{
    constexpr std::size_t kHeaders = 54;
    const std::size_t stride = ((static_cast<std::size_t>(width) * 24 + 31) / 32) * 4;
    std::vector<unsigned char> image(kHeaders + stride * static_cast<std::size_t>(height), 0);
    const auto put32 = [&image](std::size_t at, std::uint32_t value) {
        for (std::size_t i = 0; i < 4; ++i) {
            image[at + i] = static_cast<unsigned char>(value >> (8 * i));
        }
    };
    image[0] = 'B';
    image[1] = 'M';
    put32(2, static_cast<std::uint32_t>(image.size()));
    put32(10, static_cast<std::uint32_t>(kHeaders));
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    image[26] = 1;
    image[28] = 24;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const std::uint32_t colour = pixel(column, row);
            const std::size_t at = kHeaders + static_cast<std::size_t>(row) * stride +
                                   static_cast<std::size_t>(column) * 3;
            image[at] = static_cast<unsigned char>(colour);
            image[at + 1] = static_cast<unsigned char>(colour >> 8);
            image[at + 2] = static_cast<unsigned char>(colour >> 16);
        }
    }
    return image;
}

} // namespace kiv::test
