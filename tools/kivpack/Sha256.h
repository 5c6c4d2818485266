// SHA-256 in lowercase hex, the digest kivpack reports for every embedded byte block.
#pragma once

#include <cstddef>
#include <string>

namespace kiv::kivpack {

std::string Sha256Hex(const unsigned char* data, std::size_t length);

} // namespace kiv::kivpack
