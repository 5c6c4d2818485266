/*
 * Converts between hex text and bytes for the test vectors: FromHex reads pairs of digits in
 * either case and ignores a trailing odd digit, while ToHex writes lowercase.
 */
#include "HexBytes.h"

namespace {
int NibbleValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    // Any other character is treated as an uppercase digit; the input is not checked.
    return c - 'A' + 10;
}
} // namespace

std::vector<unsigned char> FromHex(const std::string& hex)
{
    std::vector<unsigned char> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(
            static_cast<unsigned char>(NibbleValue(hex[i]) * 16 + NibbleValue(hex[i + 1])));
    }
    return bytes;
}

std::string ToHex(const unsigned char* bytes, std::size_t length)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (std::size_t i = 0; i < length; ++i) {
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 0x0F];
    }
    return hex;
}
