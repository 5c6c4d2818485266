// Blowfish keyed through SHA-384 of a passphrase, with ECB/CBC/CFB/OFB over whole 8-byte blocks.
// The single cipher of the runtime: enciphered package strings and enciphered movie files use it.
#pragma once

#include <cstdint>

// One 32-bit block half, seen as a word or as its bytes in host order.
union b32 {
    std::uint32_t word;
    unsigned char byte[4];
};

class Encryption
{
public:
    static constexpr int kBlockSize = 8;

    // Results of sencrypt/sdecrypt.
    static constexpr int kResultOk = 0;
    static constexpr int kResultBadLength = -1;
    static constexpr int kResultNoMode = -2;
    static constexpr int kResultUnknownMode = -3;
    static constexpr int kResultNoData = -4;

    Encryption();
    ~Encryption();
    Encryption(const Encryption&) = delete;
    Encryption& operator=(const Encryption&) = delete;

    // Keys the cipher with the first 72 hex characters of SHA-384(key); key is NUL-terminated.
    bool Open(const char* key);
    // The standard Blowfish key schedule over raw key bytes (cycled when shorter than 72); Open
    // uses it with the digest characters. False for a null or empty key.
    bool OpenRawKey(const unsigned char* key, int length);
    // Back to the unkeyed initial tables; nothing of the key schedule survives.
    void Close();
    // Takes the key schedule of a cipher keyed before: far cheaper than keying again.
    void CopyKeyFrom(const Encryption& keyed);

    void encrypt(unsigned char* data);
    void decrypt(unsigned char* data);

    // mode: "ecb", "cbc", "cfb" or "ofb" in any case; iv: 8 bytes, null for zeros, never modified.
    int sencrypt(unsigned char* data, int length, const char* mode, const unsigned char* iv);
    int sdecrypt(unsigned char* data, int length, const char* mode, const unsigned char* iv);

    int EncryptStrong(unsigned char* data, int length);
    int DecryptStrong(unsigned char* data, int length);

    void wencrypt(b32& xl, b32& xr);
    void wdecrypt(b32& xl, b32& xr);

private:
    enum class Mode { Ecb, Cbc, Cfb, Ofb };

    int Run(unsigned char* data, int length, const char* mode, const unsigned char* iv,
            bool bEncrypt);
    void LoadInitialTables();
    void KeySchedule(const unsigned char* key, int length);
    std::uint32_t LoadBigEndian(const unsigned char* bytes) const;
    void StoreBigEndian(std::uint32_t word, unsigned char* bytes) const;

    std::uint32_t m_P[18];
    std::uint32_t m_S[4][256];
    // m_byteOrder[k]: index within b32::byte of the byte with significance k (0 = most).
    unsigned char m_byteOrder[4];
};
