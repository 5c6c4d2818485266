// The smallest whole libraries of each format the loaders check, built byte by byte: the tests
// cut and damage them, and the fuzzer starts from them. Every byte of each image lies in a range
// its headers name, so every shorter prefix is a cut-off library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kiv::library::test {

using Bytes = std::vector<unsigned char>;

// Writes `value` as `width` bytes at `at`, growing the image when needed.
void Put(Bytes& image, std::size_t at, std::size_t width, std::uint64_t value, bool bBigEndian);

// Shared object: one loadable segment over the whole file, a dynamic segment, and three sections
// (the empty first one, one with contents, one without file bytes far past the end).
namespace elf {
inline constexpr std::size_t kProgramHeadersAt = 64;
Bytes Image(bool b64, bool bBigEndian);
// Where the fields the tests damage sit in the images of Image(b64, ...).
std::size_t ProgramHeaderAt(bool b64, int index);
std::size_t SectionHeaderAt(bool b64, int index);
} // namespace elf

// DLL: two sections (one with raw data, one without), a symbol and string table, and a
// certificate table at the very end.
namespace pe {
inline constexpr std::size_t kNewHeaderAt = 64;
inline constexpr std::size_t kFileHeaderAt = kNewHeaderAt + 4;
inline constexpr std::size_t kOptionalHeaderAt = kFileHeaderAt + 20;
Bytes Image(bool bPe32Plus);
std::size_t SectionHeaderAt(bool bPe32Plus, int index);
} // namespace pe

// Bundle: a segment over the whole file and one other load command.
namespace macho {
inline constexpr std::size_t kFirstCommandAt32 = 28;
inline constexpr std::size_t kFirstCommandAt64 = 32;
Bytes Image(bool b64, bool bBigEndian);
// Universal file with a 64-bit little-endian and a 32-bit big-endian slice.
Bytes Universal(bool bFat64);
// Where slice `index`'s entry sits in the architecture table.
std::size_t SliceEntryAt(bool bFat64, int index);
} // namespace macho

} // namespace kiv::library::test
