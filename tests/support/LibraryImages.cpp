#include "support/LibraryImages.h"

#include <algorithm>

namespace kiv::library::test {

void Put(Bytes& image, std::size_t at, std::size_t width, std::uint64_t value, bool bBigEndian)
{
    if (image.size() < at + width) {
        image.resize(at + width);
    }
    for (std::size_t i = 0; i < width; ++i) {
        const std::size_t shift = 8 * (bBigEndian ? width - 1 - i : i);
        image[at + i] = static_cast<unsigned char>(value >> shift);
    }
}

namespace {

void PutText(Bytes& image, std::size_t at, const char* text)
{
    for (std::size_t i = 0; text[i] != '\0'; ++i) {
        Put(image, at + i, 1, static_cast<unsigned char>(text[i]), false);
    }
}

} // namespace

namespace elf {
namespace {

struct SSizes
{
    std::size_t header, programHeader, sectionHeader;
};

SSizes Sizes(bool b64)
{
    return b64 ? SSizes{64, 56, 64} : SSizes{52, 32, 40};
}

constexpr std::size_t kContents = 32;

std::size_t ContentsAt(bool b64)
{
    return ProgramHeaderAt(b64, 2);
}

} // namespace

std::size_t ProgramHeaderAt(bool b64, int index)
{
    const SSizes sizes = Sizes(b64);
    return sizes.header + static_cast<std::size_t>(index) * sizes.programHeader;
}

std::size_t SectionHeaderAt(bool b64, int index)
{
    return ContentsAt(b64) + kContents + static_cast<std::size_t>(index) * Sizes(b64).sectionHeader;
}

Bytes Image(bool b64, bool bBig)
{
    const SSizes sizes = Sizes(b64);
    const std::size_t total = SectionHeaderAt(b64, 3);
    Bytes image(total, 0);
    const unsigned char ident[] = {0x7f,
                                   'E',
                                   'L',
                                   'F',
                                   static_cast<unsigned char>(b64 ? 2 : 1),
                                   static_cast<unsigned char>(bBig ? 2 : 1),
                                   1};
    std::copy(std::begin(ident), std::end(ident), image.begin());
    const std::size_t word = b64 ? 8 : 4;
    Put(image, 16, 2, 3, bBig); // shared object
    Put(image, 18, 2, b64 ? 62 : 3, bBig);
    Put(image, 20, 4, 1, bBig);
    const std::size_t phoffAt = 24 + word;
    Put(image, phoffAt, word, ProgramHeaderAt(b64, 0), bBig);
    Put(image, phoffAt + word, word, SectionHeaderAt(b64, 0), bBig);
    const std::size_t sizesAt = phoffAt + 2 * word + 4;
    Put(image, sizesAt, 2, sizes.header, bBig);
    Put(image, sizesAt + 2, 2, sizes.programHeader, bBig);
    Put(image, sizesAt + 4, 2, 2, bBig);
    Put(image, sizesAt + 6, 2, sizes.sectionHeader, bBig);
    Put(image, sizesAt + 8, 2, 3, bBig);

    // Program headers: type, offset, file size.
    const struct
    {
        std::uint64_t type, offset, size;
    } segments[] = {{1, 0, total}, {2, ContentsAt(b64), kContents}};
    for (int index = 0; index < 2; ++index) {
        const std::size_t at = ProgramHeaderAt(b64, index);
        Put(image, at, 4, segments[index].type, bBig);
        Put(image, at + (b64 ? 8 : 4), word, segments[index].offset, bBig);
        Put(image, at + (b64 ? 32 : 16), word, segments[index].size, bBig);
        Put(image, at + (b64 ? 40 : 20), word, segments[index].size, bBig);
    }
    // Section headers after the empty first one: contents, then bytes only in memory.
    const struct
    {
        std::uint64_t type, offset, size;
    } sections[] = {{1, ContentsAt(b64), kContents}, {8, 0x100000, 0x1000}};
    for (int index = 1; index < 3; ++index) {
        const std::size_t at = SectionHeaderAt(b64, index);
        Put(image, at + 4, 4, sections[index - 1].type, bBig);
        Put(image, at + (b64 ? 24 : 16), word, sections[index - 1].offset, bBig);
        Put(image, at + (b64 ? 32 : 20), word, sections[index - 1].size, bBig);
    }
    return image;
}

} // namespace elf

namespace pe {
namespace {

constexpr std::size_t kRawData = 64;

std::size_t OptionalHeaderSize(bool b64)
{
    // The fixed part, then 16 directories of 8 bytes.
    return (b64 ? 112 : 96) + 16 * 8;
}

} // namespace

std::size_t SectionHeaderAt(bool b64, int index)
{
    return kOptionalHeaderAt + OptionalHeaderSize(b64) + static_cast<std::size_t>(index) * 40;
}

Bytes Image(bool b64)
{
    const std::size_t rawAt = SectionHeaderAt(b64, 2);
    const std::size_t symbolsAt = rawAt + kRawData;
    const std::size_t stringsAt = symbolsAt + 18;
    const std::size_t certificateAt = (stringsAt + 4 + 7) / 8 * 8;
    Bytes image(certificateAt + 8, 0);
    PutText(image, 0, "MZ");
    Put(image, 0x3c, 4, kNewHeaderAt, false);
    PutText(image, kNewHeaderAt, "PE");
    Put(image, kFileHeaderAt, 2, b64 ? 0x8664 : 0x14c, false);
    Put(image, kFileHeaderAt + 2, 2, 2, false);
    Put(image, kFileHeaderAt + 8, 4, symbolsAt, false);
    Put(image, kFileHeaderAt + 12, 4, 1, false);
    Put(image, kFileHeaderAt + 16, 2, OptionalHeaderSize(b64), false);
    Put(image, kFileHeaderAt + 18, 2, 0x2002, false); // a DLL, executable
    Put(image, kOptionalHeaderAt, 2, b64 ? 0x20b : 0x10b, false);
    const std::size_t directories = kOptionalHeaderAt + (b64 ? 112 : 96);
    Put(image, directories - 4, 4, 16, false);
    Put(image, directories + 4 * 8, 4, certificateAt, false);
    Put(image, directories + 4 * 8 + 4, 4, 8, false);

    PutText(image, SectionHeaderAt(b64, 0), ".text");
    Put(image, SectionHeaderAt(b64, 0) + 8, 4, 0x1000, false);
    Put(image, SectionHeaderAt(b64, 0) + 16, 4, kRawData, false);
    Put(image, SectionHeaderAt(b64, 0) + 20, 4, rawAt, false);
    PutText(image, SectionHeaderAt(b64, 1), ".bss");
    Put(image, SectionHeaderAt(b64, 1) + 8, 4, 0x1000, false);

    PutText(image, symbolsAt, "entry");
    Put(image, stringsAt, 4, 4, false);
    return image;
}

} // namespace pe

namespace macho {

Bytes Image(bool b64, bool bBig)
{
    const std::size_t first = b64 ? kFirstCommandAt64 : kFirstCommandAt32;
    const std::size_t segmentSize = b64 ? 72 : 56;
    const std::size_t commandsEnd = first + segmentSize + 24;
    const std::size_t total = commandsEnd + 64;
    Bytes image(total, 0);
    Put(image, 0, 4, b64 ? 0xfeedfacf : 0xfeedface, bBig);
    Put(image, 4, 4, b64 ? 0x01000007 : 7, bBig);
    Put(image, 12, 4, 8, bBig); // bundle
    Put(image, 16, 4, 2, bBig);
    Put(image, 20, 4, commandsEnd - first, bBig);

    const std::size_t word = b64 ? 8 : 4;
    Put(image, first, 4, b64 ? 0x19 : 0x1, bBig);
    Put(image, first + 4, 4, segmentSize, bBig);
    PutText(image, first + 8, "__TEXT");
    Put(image, first + 24 + word, word, 0x1000, bBig);
    Put(image, first + 24 + 3 * word, word, total, bBig);

    const std::size_t uuid = first + segmentSize;
    Put(image, uuid, 4, 0x1b, bBig);
    Put(image, uuid + 4, 4, 24, bBig);
    PutText(image, uuid + 8, "0123456789abcdef");
    return image;
}

std::size_t SliceEntryAt(bool bFat64, int index)
{
    return 8 + static_cast<std::size_t>(index) * (bFat64 ? 32 : 20);
}

Bytes Universal(bool bFat64)
{
    const Bytes slices[] = {Image(true, false), Image(false, true)};
    Bytes image;
    Put(image, 0, 4, bFat64 ? 0xcafebabf : 0xcafebabe, true);
    Put(image, 4, 4, 2, true);
    std::size_t at = 128;
    for (int index = 0; index < 2; ++index) {
        const Bytes& slice = slices[index];
        const std::size_t entry = SliceEntryAt(bFat64, index);
        Put(image, entry, 4, index == 0 ? 0x01000007 : 7, true);
        Put(image, entry + 8, bFat64 ? 8 : 4, at, true);
        Put(image, entry + (bFat64 ? 16 : 12), bFat64 ? 8 : 4, slice.size(), true);
        image.resize(at);
        image.insert(image.end(), slice.begin(), slice.end());
        at = (image.size() + 63) / 64 * 64;
    }
    return image;
}

} // namespace macho

} // namespace kiv::library::test
