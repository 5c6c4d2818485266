/*
 * Checks bitmap and icon file images held in memory before anything else reads them. It reads
 * their little-endian header fields and accepts an image only when every region those fields
 * describe lies within the given byte count. BitmapImageSize does all the bitmap checks and
 * reports the stated dimensions, and IsUsableBitmapImage runs it and discards the numbers.
 * IsUsableIconImage walks the icon directory and bounds each entry's image. No state is shared
 * between calls.
 */
#include "package/ImageFiles.h"

#include <cstdint>
#include <cstdlib>

namespace kiv::package {
namespace {

constexpr std::size_t kFileHeader = 14;
constexpr std::size_t kInfoHeader = 40;
constexpr std::uint32_t kUncompressed = 0;
constexpr std::uint32_t kBitFields = 3;

// Assembles four little-endian bytes; the caller must already know that p[0] to p[3] lie inside
// the image.
std::uint32_t U32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t U16(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::int32_t I32(const unsigned char* p)
{
    // Reinterprets the unsigned bits, so bytes FF FF FF FF give -1, which lets a negative bitmap
    // height through as a signed value.
    return static_cast<std::int32_t>(U32(p));
}

} // namespace

bool BitmapImageSize(const unsigned char* pImage, std::size_t size, int& width, int& height)
{
    // The 14-byte file header plus a 40-byte info header must be present, because the reads below
    // use fixed offsets up to pInfo+36 with no further bounds check.
    if (pImage == nullptr || size < kFileHeader + kInfoHeader || pImage[0] != 'B' ||
        pImage[1] != 'M') {
        return false;
    }
    const unsigned char* pInfo = pImage + kFileHeader;
    const std::uint32_t infoSize = U32(pInfo);
    const std::int32_t stateWidth = I32(pInfo + 4);
    const std::int32_t stateHeight = I32(pInfo + 8);
    const std::uint16_t planes = U16(pInfo + 12);
    const std::uint16_t bits = U16(pInfo + 14);
    const std::uint32_t compression = U32(pInfo + 16);
    std::uint32_t coloursUsed = U32(pInfo + 32);
    const std::uint32_t bitsOffset = U32(pImage + 10);
    // INT32_MIN is refused because its magnitude, 2147483648, would not fit in the int that
    // receives the height. A negative height is accepted, and only its magnitude is used later.
    if (infoSize < kInfoHeader || infoSize > size - kFileHeader || stateWidth <= 0 ||
        stateHeight == 0 || stateHeight == INT32_MIN || planes != 1) {
        return false;
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        return false;
    }
    // Bit-field masks are accepted only for 16- and 32-bit pixels; any other compression value
    // fails the next check.
    const bool bMasks = compression == kBitFields && (bits == 16 || bits == 32);
    if (compression != kUncompressed && !bMasks) {
        return false;
    }
    // A colour count of 0 means a full table, so an 8-bit image with 0 gets 1 << 8 = 256 entries.
    if (bits <= 8 && coloursUsed == 0) {
        coloursUsed = 1U << bits;
    }
    if (coloursUsed > 256 && bits <= 8) {
        return false;
    }
    // A bare 40-byte info header with bit fields is followed by three 4-byte masks (12 bytes); a
    // palette adds 4 bytes per colour, for example 256 colours take 1024 bytes.
    const std::uint64_t table = (bMasks && infoSize == kInfoHeader ? 12 : 0) +
                                (bits <= 8 ? static_cast<std::uint64_t>(coloursUsed) * 4 : 0);
    const std::uint64_t headersEnd = kFileHeader + infoSize + table;
    // Each row is padded to a multiple of 4 bytes: width 3 at 24 bits is 72 bits, (72 + 31) / 32 =
    // 3 words, so 12 bytes.
    const std::uint64_t rowBytes = ((static_cast<std::uint64_t>(stateWidth) * bits + 31) / 32) * 4;
    const std::uint64_t rows = static_cast<std::uint64_t>(std::llabs(stateHeight));
    // bitsOffset is checked against size before size - bitsOffset is taken, so that subtraction
    // cannot wrap below zero.
    if (headersEnd > size || bitsOffset < headersEnd || bitsOffset > size ||
        rowBytes * rows > size - bitsOffset) {
        return false;
    }
    width = stateWidth;
    // The height is always reported as its magnitude, whichever row order the sign states.
    height = static_cast<int>(rows);
    return true;
}

bool IsUsableBitmapImage(const unsigned char* pImage, std::size_t size)
{
    int width = 0;
    int height = 0;
    return BitmapImageSize(pImage, size, width, height);
}

bool IsUsableIconImage(const unsigned char* pImage, std::size_t size)
{
    constexpr std::size_t kHeader = 6;
    constexpr std::size_t kEntry = 16;
    // The first header word must be 0 and the type word 1.
    if (pImage == nullptr || size < kHeader || U16(pImage) != 0 || U16(pImage + 2) != 1) {
        return false;
    }
    const std::size_t count = U16(pImage + 4);
    // The whole directory of 16-byte entries must fit; a count of 0 is refused.
    if (count == 0 || kHeader + count * kEntry > size) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* pEntry = pImage + kHeader + i * kEntry;
        // Each entry's byte count is at offset 8 and its file offset at 12. Widening to 64 bits
        // keeps offset + length from wrapping.
        const std::uint64_t length = U32(pEntry + 8);
        const std::uint64_t offset = U32(pEntry + 12);
        // Each image must start after the directory and end within the file; an empty image fails
        // the whole icon.
        if (length == 0 || offset < kHeader + count * kEntry || offset + length > size) {
            return false;
        }
    }
    return true;
}

} // namespace kiv::package
