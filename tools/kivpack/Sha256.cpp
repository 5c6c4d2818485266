#include "kivpack/Sha256.h"

#include <openssl/evp.h>

namespace kiv::kivpack {

std::string Sha256Hex(const unsigned char* data, std::size_t length)
{
    static const unsigned char kNothing = 0;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (EVP_Digest(data != nullptr ? data : &kNothing, length, digest, &digestLength, EVP_sha256(),
                   nullptr) != 1) {
        return {};
    }
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(std::size_t{digestLength} * 2);
    for (unsigned int i = 0; i < digestLength; ++i) {
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 0x0F]);
    }
    return hex;
}

} // namespace kiv::kivpack
