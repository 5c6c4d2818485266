// Hex text ↔ bytes for the published test vectors.
#pragma once

#include <string>
#include <vector>

std::vector<unsigned char> FromHex(const std::string& hex);
std::string ToHex(const unsigned char* bytes, std::size_t length);
inline std::string ToHex(const std::vector<unsigned char>& bytes)
{
    return ToHex(bytes.data(), bytes.size());
}
