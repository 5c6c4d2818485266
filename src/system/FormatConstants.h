// Fixed byte constants of the package format. The runtime and the packaging tool both read them
// from here, so a package written by one is understood by the other; changing any value makes
// every existing package unreadable.
#pragma once

#include <cstdint>
#include <cstring>

// Byte i of a scrambled field of length n is XORed with the low byte of
// (n + KIV_SCRAMBLE_MULTIPLIER * i + addend), the addend chosen by the field's kind.
inline constexpr std::uint8_t KIV_SCRAMBLE_MULTIPLIER = 0x1D;
inline constexpr std::uint8_t KIV_SCRAMBLE_STRING = 0x5B;
inline constexpr std::uint8_t KIV_SCRAMBLE_SWF = 0xA7;
inline constexpr std::uint8_t KIV_SCRAMBLE_BINARY = 0x3C;
inline constexpr std::uint8_t KIV_SCRAMBLE_SPLASH = 0xC2;
inline constexpr std::uint8_t KIV_SCRAMBLE_ICON = 0x71;
// Scrambles the 4-byte length field of an enciphered movie file.
inline constexpr std::uint8_t KIV_SCRAMBLE_LENGTH = 0x96;

namespace kiv::format {

// Low byte of the key for position `index` in a scrambled field of `length` bytes.
constexpr std::uint8_t ScrambleKey(std::uint32_t length, std::uint32_t index, std::uint8_t addend)
{
    return static_cast<std::uint8_t>(length + KIV_SCRAMBLE_MULTIPLIER * index + addend);
}

// XORs `count` bytes that sit at `offset` of a scrambled field of `length` bytes from `source`
// into `target` (which may be `source`), so a long field can be handled a piece at a time.
inline void ScrambleCopyAt(std::uint8_t* target, const std::uint8_t* source, std::uint32_t count,
                           std::uint32_t length, std::uint32_t offset, std::uint8_t addend)
{
    constexpr std::uint32_t kPeriod = 256; // the key's low byte repeats every 256 positions
    constexpr std::uint32_t kWord = sizeof(std::uint64_t);
    if (count < kPeriod) {
        for (std::uint32_t i = 0; i < count; ++i) {
            target[i] = source[i] ^ ScrambleKey(length, offset + i, addend);
        }
        return;
    }
    // One period of the key, whole words at a time: memory speed instead of a key per byte.
    std::uint8_t key[kPeriod];
    for (std::uint32_t i = 0; i < kPeriod; ++i) {
        key[i] = ScrambleKey(length, offset + i, addend);
    }
    std::uint32_t done = 0;
    for (; count - done >= kPeriod; done += kPeriod) {
        for (std::uint32_t j = 0; j < kPeriod; j += kWord) {
            std::uint64_t word = 0;
            std::uint64_t mask = 0;
            std::memcpy(&word, source + done + j, kWord);
            std::memcpy(&mask, key + j, kWord);
            word ^= mask;
            std::memcpy(target + done + j, &word, kWord);
        }
    }
    for (std::uint32_t j = 0; done + j < count; ++j) {
        target[done + j] = source[done + j] ^ key[j];
    }
}

// The same in place.
inline void ScrambleBytesAt(std::uint8_t* data, std::uint32_t count, std::uint32_t length,
                            std::uint32_t offset, std::uint8_t addend)
{
    ScrambleCopyAt(data, data, count, length, offset, addend);
}

// XORs `data` in place; scrambling and unscrambling are the same operation.
inline void ScrambleBytes(std::uint8_t* data, std::uint32_t length, std::uint8_t addend)
{
    ScrambleBytesAt(data, length, length, 0, addend);
}

} // namespace kiv::format
