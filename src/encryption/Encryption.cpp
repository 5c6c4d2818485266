#include "encryption/Encryption.h"

#include "encryption/BlowfishTables.h"
#include "encryption/SecureWipe.h"
#include "encryption/sha2.h"

#include <cstddef>
#include <cstring>

namespace {

constexpr int kRounds = 16;
// The key is the first 72 hex characters of the digest: exactly one pass over the P-array.
constexpr int kDigestKeyLength = 72;

// Called through a volatile pointer so that the reset of a schedule which is never read again
// (the destructor's) is not optimised away.
void* (*const volatile g_copyBytes)(void*, const void*, std::size_t) = std::memcpy;

inline std::uint32_t Feistel(const std::uint32_t (*s)[256], std::uint32_t x)
{
    return ((s[0][x >> 24] + s[1][(x >> 16) & 0xFF]) ^ s[2][(x >> 8) & 0xFF]) + s[3][x & 0xFF];
}

// Two rounds per step, so the halves never need swapping inside the loop.
inline void EncipherWords(const std::uint32_t* p, const std::uint32_t (*s)[256],
                          std::uint32_t& left, std::uint32_t& right)
{
    std::uint32_t l = left;
    std::uint32_t r = right;
    for (int i = 0; i < kRounds; i += 2) {
        l ^= p[i];
        r ^= Feistel(s, l);
        r ^= p[i + 1];
        l ^= Feistel(s, r);
    }
    left = r ^ p[kRounds + 1];
    right = l ^ p[kRounds];
}

inline void DecipherWords(const std::uint32_t* p, const std::uint32_t (*s)[256],
                          std::uint32_t& left, std::uint32_t& right)
{
    std::uint32_t l = left;
    std::uint32_t r = right;
    for (int i = kRounds + 1; i > 1; i -= 2) {
        l ^= p[i];
        r ^= Feistel(s, l);
        r ^= p[i - 1];
        l ^= Feistel(s, r);
    }
    left = r ^ p[0];
    right = l ^ p[1];
}

char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameModeName(const char* mode, const char* lowerName)
{
    for (; *lowerName != '\0'; ++mode, ++lowerName) {
        if (AsciiLower(*mode) != *lowerName) {
            return false;
        }
    }
    return *mode == '\0';
}

} // namespace

Encryption::Encryption()
{
    b32 probe;
    probe.word = 0x01020304;
    for (unsigned char i = 0; i < 4; ++i) {
        m_byteOrder[probe.byte[i] - 1] = i;
    }
    LoadInitialTables();
}

Encryption::~Encryption()
{
    Close();
}

void Encryption::LoadInitialTables()
{
    g_copyBytes(m_P, kiv::blowfish::kInitialP, sizeof(m_P));
    g_copyBytes(m_S, kiv::blowfish::kInitialS, sizeof(m_S));
}

void Encryption::Close()
{
    LoadInitialTables();
}

void Encryption::CopyKeyFrom(const Encryption& keyed)
{
    g_copyBytes(m_P, keyed.m_P, sizeof(m_P));
    g_copyBytes(m_S, keyed.m_S, sizeof(m_S));
}

bool Encryption::Open(const char* key)
{
    LoadInitialTables();
    if (key == nullptr) {
        return false;
    }
    char hex[SHA384_DIGEST_STRING_LENGTH];
    CSha384::DigestHex(key, std::strlen(key), hex);
    KeySchedule(reinterpret_cast<const unsigned char*>(hex), kDigestKeyLength);
    kiv::encryption::SecureWipe(hex, sizeof(hex));
    return true;
}

bool Encryption::OpenRawKey(const unsigned char* key, int length)
{
    LoadInitialTables();
    if (key == nullptr || length <= 0) {
        return false;
    }
    KeySchedule(key, length);
    return true;
}

void Encryption::KeySchedule(const unsigned char* key, int length)
{
    int k = 0;
    for (std::uint32_t& p : m_P) {
        std::uint32_t word = 0;
        for (int i = 0; i < 4; ++i) {
            word = (word << 8) | key[k];
            k = (k + 1 == length) ? 0 : k + 1;
        }
        p ^= word;
    }

    std::uint32_t left = 0;
    std::uint32_t right = 0;
    for (int i = 0; i < kRounds + 2; i += 2) {
        EncipherWords(m_P, m_S, left, right);
        m_P[i] = left;
        m_P[i + 1] = right;
    }
    for (auto& box : m_S) {
        for (int i = 0; i < 256; i += 2) {
            EncipherWords(m_P, m_S, left, right);
            box[i] = left;
            box[i + 1] = right;
        }
    }
}

void Encryption::wencrypt(b32& xl, b32& xr)
{
    EncipherWords(m_P, m_S, xl.word, xr.word);
}

void Encryption::wdecrypt(b32& xl, b32& xr)
{
    DecipherWords(m_P, m_S, xl.word, xr.word);
}

std::uint32_t Encryption::LoadBigEndian(const unsigned char* bytes) const
{
    b32 half;
    for (int k = 0; k < 4; ++k) {
        half.byte[m_byteOrder[k]] = bytes[k];
    }
    return half.word;
}

void Encryption::StoreBigEndian(std::uint32_t word, unsigned char* bytes) const
{
    b32 half;
    half.word = word;
    for (int k = 0; k < 4; ++k) {
        bytes[k] = half.byte[m_byteOrder[k]];
    }
}

void Encryption::encrypt(unsigned char* data)
{
    std::uint32_t left = LoadBigEndian(data);
    std::uint32_t right = LoadBigEndian(data + 4);
    EncipherWords(m_P, m_S, left, right);
    StoreBigEndian(left, data);
    StoreBigEndian(right, data + 4);
}

void Encryption::decrypt(unsigned char* data)
{
    std::uint32_t left = LoadBigEndian(data);
    std::uint32_t right = LoadBigEndian(data + 4);
    DecipherWords(m_P, m_S, left, right);
    StoreBigEndian(left, data);
    StoreBigEndian(right, data + 4);
}

int Encryption::sencrypt(unsigned char* data, int length, const char* mode, const unsigned char* iv)
{
    return Run(data, length, mode, iv, true);
}

int Encryption::sdecrypt(unsigned char* data, int length, const char* mode, const unsigned char* iv)
{
    return Run(data, length, mode, iv, false);
}

int Encryption::EncryptStrong(unsigned char* data, int length)
{
    return sencrypt(data, length, "cbc", nullptr);
}

int Encryption::DecryptStrong(unsigned char* data, int length)
{
    return sdecrypt(data, length, "cbc", nullptr);
}

int Encryption::Run(unsigned char* data, int length, const char* mode, const unsigned char* iv,
                    bool bEncrypt)
{
    if (data == nullptr) {
        return kResultNoData;
    }
    if (length < 0 || length % kBlockSize != 0) {
        return kResultBadLength;
    }
    if (mode == nullptr) {
        return kResultNoMode;
    }
    Mode chosen;
    if (SameModeName(mode, "ecb")) {
        chosen = Mode::Ecb;
    } else if (SameModeName(mode, "cbc")) {
        chosen = Mode::Cbc;
    } else if (SameModeName(mode, "cfb")) {
        chosen = Mode::Cfb;
    } else if (SameModeName(mode, "ofb")) {
        chosen = Mode::Ofb;
    } else {
        return kResultUnknownMode;
    }

    std::uint32_t vectorLeft = 0;
    std::uint32_t vectorRight = 0;
    if (iv != nullptr) {
        vectorLeft = LoadBigEndian(iv);
        vectorRight = LoadBigEndian(iv + 4);
    }

    for (unsigned char* block = data; block != data + length; block += kBlockSize) {
        const std::uint32_t inLeft = LoadBigEndian(block);
        const std::uint32_t inRight = LoadBigEndian(block + 4);
        std::uint32_t outLeft = inLeft;
        std::uint32_t outRight = inRight;
        switch (chosen) {
        case Mode::Ecb:
            if (bEncrypt) {
                EncipherWords(m_P, m_S, outLeft, outRight);
            } else {
                DecipherWords(m_P, m_S, outLeft, outRight);
            }
            break;
        case Mode::Cbc:
            if (bEncrypt) {
                outLeft ^= vectorLeft;
                outRight ^= vectorRight;
                EncipherWords(m_P, m_S, outLeft, outRight);
                vectorLeft = outLeft;
                vectorRight = outRight;
            } else {
                DecipherWords(m_P, m_S, outLeft, outRight);
                outLeft ^= vectorLeft;
                outRight ^= vectorRight;
                vectorLeft = inLeft;
                vectorRight = inRight;
            }
            break;
        case Mode::Cfb:
            EncipherWords(m_P, m_S, vectorLeft, vectorRight);
            outLeft ^= vectorLeft;
            outRight ^= vectorRight;
            // The ciphertext block feeds back in both directions.
            vectorLeft = bEncrypt ? outLeft : inLeft;
            vectorRight = bEncrypt ? outRight : inRight;
            break;
        case Mode::Ofb:
            EncipherWords(m_P, m_S, vectorLeft, vectorRight);
            outLeft ^= vectorLeft;
            outRight ^= vectorRight;
            break;
        }
        StoreBigEndian(outLeft, block);
        StoreBigEndian(outRight, block + 4);
    }
    return kResultOk;
}
