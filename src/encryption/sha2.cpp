#include "encryption/sha2.h"

#include "encryption/SecureWipe.h"

#include <cstring>

namespace {

constexpr std::uint64_t kRoundConstants[80] = {
    0x428a2f98d728ae22ULL, 0x7137449123ef65cdULL, 0xb5c0fbcfec4d3b2fULL, 0xe9b5dba58189dbbcULL,
    0x3956c25bf348b538ULL, 0x59f111f1b605d019ULL, 0x923f82a4af194f9bULL, 0xab1c5ed5da6d8118ULL,
    0xd807aa98a3030242ULL, 0x12835b0145706fbeULL, 0x243185be4ee4b28cULL, 0x550c7dc3d5ffb4e2ULL,
    0x72be5d74f27b896fULL, 0x80deb1fe3b1696b1ULL, 0x9bdc06a725c71235ULL, 0xc19bf174cf692694ULL,
    0xe49b69c19ef14ad2ULL, 0xefbe4786384f25e3ULL, 0x0fc19dc68b8cd5b5ULL, 0x240ca1cc77ac9c65ULL,
    0x2de92c6f592b0275ULL, 0x4a7484aa6ea6e483ULL, 0x5cb0a9dcbd41fbd4ULL, 0x76f988da831153b5ULL,
    0x983e5152ee66dfabULL, 0xa831c66d2db43210ULL, 0xb00327c898fb213fULL, 0xbf597fc7beef0ee4ULL,
    0xc6e00bf33da88fc2ULL, 0xd5a79147930aa725ULL, 0x06ca6351e003826fULL, 0x142929670a0e6e70ULL,
    0x27b70a8546d22ffcULL, 0x2e1b21385c26c926ULL, 0x4d2c6dfc5ac42aedULL, 0x53380d139d95b3dfULL,
    0x650a73548baf63deULL, 0x766a0abb3c77b2a8ULL, 0x81c2c92e47edaee6ULL, 0x92722c851482353bULL,
    0xa2bfe8a14cf10364ULL, 0xa81a664bbc423001ULL, 0xc24b8b70d0f89791ULL, 0xc76c51a30654be30ULL,
    0xd192e819d6ef5218ULL, 0xd69906245565a910ULL, 0xf40e35855771202aULL, 0x106aa07032bbd1b8ULL,
    0x19a4c116b8d2d0c8ULL, 0x1e376c085141ab53ULL, 0x2748774cdf8eeb99ULL, 0x34b0bcb5e19b48a8ULL,
    0x391c0cb3c5c95a63ULL, 0x4ed8aa4ae3418acbULL, 0x5b9cca4f7763e373ULL, 0x682e6ff3d6b2b8a3ULL,
    0x748f82ee5defb2fcULL, 0x78a5636f43172f60ULL, 0x84c87814a1f0ab72ULL, 0x8cc702081a6439ecULL,
    0x90befffa23631e28ULL, 0xa4506cebde82bde9ULL, 0xbef9a3f7b2c67915ULL, 0xc67178f2e372532bULL,
    0xca273eceea26619cULL, 0xd186b8c721c0c207ULL, 0xeada7dd6cde0eb1eULL, 0xf57d4f7fee6ed178ULL,
    0x06f067aa72176fbaULL, 0x0a637dc5a2c898a6ULL, 0x113f9804bef90daeULL, 0x1b710b35131c471bULL,
    0x28db77f523047d84ULL, 0x32caab7b40c72493ULL, 0x3c9ebe0a15c9bebcULL, 0x431d67c49c100d4cULL,
    0x4cc5d4becb3e42b6ULL, 0x597f299cfc657e2aULL, 0x5fcb6fab3ad6faecULL, 0x6c44198c4a475817ULL,
};

constexpr std::uint64_t kInitialState[8] = {
    0xcbbb9d5dc1059ed8ULL, 0x629a292a367cd507ULL, 0x9159015a3070dd17ULL, 0x152fecd8f70e5939ULL,
    0x67332667ffc00b31ULL, 0x8eb44a8768581511ULL, 0xdb0c2e0d64f98fa7ULL, 0x47b5481dbefa4fa4ULL,
};

inline std::uint64_t RotateRight(std::uint64_t x, unsigned n)
{
    return (x >> n) | (x << (64 - n));
}

inline std::uint64_t LoadBigEndian64(const unsigned char* p)
{
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i) {
        value = (value << 8) | p[i];
    }
    return value;
}

inline void StoreBigEndian64(std::uint64_t value, unsigned char* p)
{
    for (int i = 7; i >= 0; --i) {
        p[i] = static_cast<unsigned char>(value);
        value >>= 8;
    }
}

} // namespace

CSha384::~CSha384()
{
    kiv::encryption::SecureWipe(m_state, sizeof(m_state));
    kiv::encryption::SecureWipe(m_buffer, sizeof(m_buffer));
}

void CSha384::Init()
{
    std::memcpy(m_state, kInitialState, sizeof(m_state));
    m_bitCountLow = 0;
    m_bitCountHigh = 0;
    m_bufferUsed = 0;
}

void CSha384::Transform(const unsigned char* block)
{
    std::uint64_t w[80];
    for (std::size_t t = 0; t < 16; ++t) {
        w[t] = LoadBigEndian64(block + 8 * t);
    }
    for (int t = 16; t < 80; ++t) {
        const std::uint64_t s0 =
            RotateRight(w[t - 15], 1) ^ RotateRight(w[t - 15], 8) ^ (w[t - 15] >> 7);
        const std::uint64_t s1 =
            RotateRight(w[t - 2], 19) ^ RotateRight(w[t - 2], 61) ^ (w[t - 2] >> 6);
        w[t] = w[t - 16] + s0 + w[t - 7] + s1;
    }

    std::uint64_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    std::uint64_t e = m_state[4], f = m_state[5], g = m_state[6], h = m_state[7];
    for (int t = 0; t < 80; ++t) {
        const std::uint64_t sum1 = RotateRight(e, 14) ^ RotateRight(e, 18) ^ RotateRight(e, 41);
        const std::uint64_t choose = (e & f) ^ (~e & g);
        const std::uint64_t t1 = h + sum1 + choose + kRoundConstants[t] + w[t];
        const std::uint64_t sum0 = RotateRight(a, 28) ^ RotateRight(a, 34) ^ RotateRight(a, 39);
        const std::uint64_t majority = (a & b) ^ (a & c) ^ (b & c);
        const std::uint64_t t2 = sum0 + majority;
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
    m_state[4] += e;
    m_state[5] += f;
    m_state[6] += g;
    m_state[7] += h;
    kiv::encryption::SecureWipe(w, sizeof(w));
}

void CSha384::Update(const void* data, std::size_t length)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    const std::uint64_t addedBits = static_cast<std::uint64_t>(length) << 3;
    m_bitCountLow += addedBits;
    if (m_bitCountLow < addedBits) {
        ++m_bitCountHigh;
    }
    m_bitCountHigh += static_cast<std::uint64_t>(length) >> 61;

    if (m_bufferUsed > 0) {
        const std::size_t room = SHA384_BLOCK_LENGTH - m_bufferUsed;
        const std::size_t take = length < room ? length : room;
        std::memcpy(m_buffer + m_bufferUsed, bytes, take);
        m_bufferUsed += take;
        bytes += take;
        length -= take;
        if (m_bufferUsed < SHA384_BLOCK_LENGTH) {
            return;
        }
        Transform(m_buffer);
        m_bufferUsed = 0;
    }
    while (length >= SHA384_BLOCK_LENGTH) {
        Transform(bytes);
        bytes += SHA384_BLOCK_LENGTH;
        length -= SHA384_BLOCK_LENGTH;
    }
    if (length > 0) {
        std::memcpy(m_buffer, bytes, length);
        m_bufferUsed = length;
    }
}

void CSha384::Final(unsigned char digest[SHA384_DIGEST_LENGTH])
{
    // Padding: a one bit, zeros, then the 128-bit message length in bits.
    m_buffer[m_bufferUsed++] = 0x80;
    if (m_bufferUsed > SHA384_BLOCK_LENGTH - 16) {
        std::memset(m_buffer + m_bufferUsed, 0, SHA384_BLOCK_LENGTH - m_bufferUsed);
        Transform(m_buffer);
        m_bufferUsed = 0;
    }
    std::memset(m_buffer + m_bufferUsed, 0, SHA384_BLOCK_LENGTH - 16 - m_bufferUsed);
    StoreBigEndian64(m_bitCountHigh, m_buffer + SHA384_BLOCK_LENGTH - 16);
    StoreBigEndian64(m_bitCountLow, m_buffer + SHA384_BLOCK_LENGTH - 8);
    Transform(m_buffer);

    for (std::size_t i = 0; i < 6; ++i) {
        StoreBigEndian64(m_state[i], digest + 8 * i);
    }
    kiv::encryption::SecureWipe(m_state, sizeof(m_state));
    kiv::encryption::SecureWipe(m_buffer, sizeof(m_buffer));
    m_bufferUsed = 0;
}

void CSha384::End(char hex[SHA384_DIGEST_STRING_LENGTH])
{
    static const char kHexDigits[] = "0123456789abcdef";
    unsigned char digest[SHA384_DIGEST_LENGTH];
    Final(digest);
    for (std::size_t i = 0; i < SHA384_DIGEST_LENGTH; ++i) {
        hex[2 * i] = kHexDigits[digest[i] >> 4];
        hex[2 * i + 1] = kHexDigits[digest[i] & 0x0F];
    }
    hex[2 * SHA384_DIGEST_LENGTH] = '\0';
    kiv::encryption::SecureWipe(digest, sizeof(digest));
}

void CSha384::Digest(const void* data, std::size_t length,
                     unsigned char digest[SHA384_DIGEST_LENGTH])
{
    CSha384 sha;
    sha.Update(data, length);
    sha.Final(digest);
}

void CSha384::DigestHex(const void* data, std::size_t length, char hex[SHA384_DIGEST_STRING_LENGTH])
{
    CSha384 sha;
    sha.Update(data, length);
    sha.End(hex);
}
