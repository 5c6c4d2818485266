/*
 * Converts byte vectors to Base64 text and back. Encoding packs the input three bytes at a time
 * into four characters of kAlphabet, pads the last group with kPadding, and passes the ASCII
 * result through the string helper's UTF-8 conversion to get a wide string. Decoding reads the
 * wide characters directly. It maps each one through SextetOf, the inverse of kAlphabet's order,
 * into a small bit buffer, and emits a byte each time eight bits have gathered.
 */
#include "commandsplugin/ByteArrayCodec.h"

#include "system/SysStringHelper.h"

#include <utility>

namespace kiv::commands {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPadding = '=';

// The 6-bit value of a Base64 character, or -1 for anything else.
int SextetOf(unsigned char c)
{
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return -1;
}

std::string EncodeAscii(const std::vector<unsigned char>& bytes)
{
    std::string text;
    // Four characters per started group of three bytes: 5 bytes reserve (5 + 2) / 3 * 4 = 8.
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Writing "i + 3 <= size" rather than "i <= size - 3" avoids unsigned underflow when fewer
    // than three bytes are given.
    for (; i + 3 <= bytes.size(); i += 3) {
        // The three bytes fill 24 bits, first byte highest, and each 6-bit slice from the top
        // indexes the alphabet. For example, 0x4D 0x61 0x6E gives 0x4D616E, whose top slice is 19,
        // 'T'.
        const unsigned group =
            (unsigned{bytes[i]} << 16) | (unsigned{bytes[i + 1]} << 8) | unsigned{bytes[i + 2]};
        text += kAlphabet[(group >> 18) & 0x3F];
        text += kAlphabet[(group >> 12) & 0x3F];
        text += kAlphabet[(group >> 6) & 0x3F];
        text += kAlphabet[group & 0x3F];
    }
    // Either 0, 1 or 2 bytes remain after the full groups.
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // Missing bytes count as zero. One leftover byte yields two characters and "==", two bytes
        // yield three characters and "=".
        unsigned group = unsigned{bytes[i]} << 16;
        if (rest == 2) {
            group |= unsigned{bytes[i + 1]} << 8;
        }
        text += kAlphabet[(group >> 18) & 0x3F];
        text += kAlphabet[(group >> 12) & 0x3F];
        text += rest == 2 ? kAlphabet[(group >> 6) & 0x3F] : kPadding;
        text += kPadding;
    }
    return text;
}

} // namespace

std::wstring encodeToByteArray(std::vector<unsigned char>&& bytes)
{
    // Moving into a local and clearing the parameter leaves the caller's vector empty, and the
    // bytes are freed when this function returns.
    std::vector<unsigned char> consumed = std::move(bytes);
    bytes.clear();
    return CSysStringHelper::GetSingleton().FromUTF8(EncodeAscii(consumed));
}

std::vector<unsigned char> decodeFromByteArray(const std::wstring& text)
{
    // Base64 is ASCII, so reading the wide characters themselves gives what their UTF-8 bytes
    // would; a non-ASCII character is skipped like any other stranger.
    std::vector<unsigned char> bytes;
    // Three bytes per four characters, plus room for a partial last group.
    bytes.reserve(text.size() / 4 * 3 + 3);
    unsigned bits = 0;
    int bitCount = 0;
    for (const wchar_t c : text) {
        // Everything from the first "=" onward is ignored, even valid characters.
        if (c == static_cast<wchar_t>(kPadding)) {
            break;
        }
        // Widening to unsigned long first keeps the ASCII test correct where wchar_t is signed.
        const unsigned long code = static_cast<unsigned long>(c);
        if (code > 0x7F) {
            continue;
        }
        const int sextet = SextetOf(static_cast<unsigned char>(code));
        if (sextet < 0) {
            continue;
        }
        bits = (bits << 6) | static_cast<unsigned>(sextet);
        bitCount += 6;
        // For example, "TQ" gives 19 then 16: bits = 19 << 6 | 16 = 1232 with 12 bits, and the
        // emitted byte is 1232 >> 4 = 0x4D, leaving 4 zero bits.
        if (bitCount >= 8) {
            bitCount -= 8;
            bytes.push_back(static_cast<unsigned char>((bits >> bitCount) & 0xFF));
            // Only the unconsumed low bits stay, so the buffer never holds more than 13 bits.
            bits &= (1u << bitCount) - 1;
        }
    }
    return bytes;
}

} // namespace kiv::commands
