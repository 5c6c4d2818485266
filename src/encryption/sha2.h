// SHA-384 (FIPS 180-2) for the key setup of the package cipher. Written out here rather than taken
// from a library so that both flavours carry the same code and no crypto library at run time.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t SHA384_BLOCK_LENGTH = 128;
inline constexpr std::size_t SHA384_DIGEST_LENGTH = 48;
// Lowercase hex rendering plus its terminating zero.
inline constexpr std::size_t SHA384_DIGEST_STRING_LENGTH = 2 * SHA384_DIGEST_LENGTH + 1;

class CSha384
{
public:
    CSha384() { Init(); }
    ~CSha384();
    CSha384(const CSha384&) = delete;
    CSha384& operator=(const CSha384&) = delete;

    void Init();
    void Update(const void* data, std::size_t length);
    // Finishes the digest into 48 bytes; the state is wiped and must be re-initialised for reuse.
    void Final(unsigned char digest[SHA384_DIGEST_LENGTH]);
    // Finishes the digest as 96 lowercase hex characters ("0123456789abcdef", high nibble first)
    // followed by a zero, the rendering the cipher's key setup depends on.
    void End(char hex[SHA384_DIGEST_STRING_LENGTH]);

    static void Digest(const void* data, std::size_t length,
                       unsigned char digest[SHA384_DIGEST_LENGTH]);
    static void DigestHex(const void* data, std::size_t length,
                          char hex[SHA384_DIGEST_STRING_LENGTH]);

private:
    void Transform(const unsigned char* block);

    std::uint64_t m_state[8];
    std::uint64_t m_bitCountLow;
    std::uint64_t m_bitCountHigh;
    unsigned char m_buffer[SHA384_BLOCK_LENGTH];
    std::size_t m_bufferUsed;
};
