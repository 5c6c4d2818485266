// Raw bytes carried as Base64 text (RFC 4648, "=" padding) for commands that move binary data
// through the text-only bridge.
#pragma once

#include <string>
#include <vector>

namespace kiv::commands {

// Consumes bytes: they are released once encoded.
std::wstring encodeToByteArray(std::vector<unsigned char>&& bytes);

// Stops at the first "="; any other character outside the Base64 alphabet (white space, line
// breaks, anything non-ASCII) is skipped, and bits of an incomplete last byte are dropped.
std::vector<unsigned char> decodeFromByteArray(const std::wstring& text);

} // namespace kiv::commands
