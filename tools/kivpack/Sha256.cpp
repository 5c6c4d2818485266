#include "kivpack/Sha256.h"

#include <openssl/evp.h>

namespace kiv::kivpack {
namespace {

std::string Hex(const unsigned char* digest, unsigned int length)
{
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(std::size_t{length} * 2);
    for (unsigned int i = 0; i < length; ++i) {
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 0x0F]);
    }
    return hex;
}

} // namespace

std::string Sha256Hex(const unsigned char* data, std::size_t length)
{
    CSha256 digest;
    digest.Update(data, length);
    return digest.FinishHex();
}

CSha256::CSha256() : m_context(EVP_MD_CTX_new())
{
    m_bGood = m_context != nullptr && EVP_DigestInit_ex(m_context, EVP_sha256(), nullptr) == 1;
}

CSha256::~CSha256()
{
    EVP_MD_CTX_free(m_context);
}

void CSha256::Update(const unsigned char* data, std::size_t length)
{
    if (m_bGood && data != nullptr && length > 0) {
        m_bGood = EVP_DigestUpdate(m_context, data, length) == 1;
    }
}

std::string CSha256::FinishHex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (!m_bGood || EVP_DigestFinal_ex(m_context, digest, &digestLength) != 1) {
        m_bGood = false;
        return {};
    }
    m_bGood = false;
    return Hex(digest, digestLength);
}

} // namespace kiv::kivpack
