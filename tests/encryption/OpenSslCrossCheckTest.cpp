// Our SHA-384 and Blowfish against OpenSSL's, natively only (the runtimes never link OpenSSL).
#include "encryption/Encryption.h"
#include "encryption/sha2.h"

#include "HexBytes.h"

#include <gtest/gtest.h>
#include <openssl/blowfish.h>
#include <openssl/sha.h>

#include <string>
#include <vector>

namespace {

std::vector<unsigned char> Pseudorandom(std::size_t length, unsigned seed)
{
    std::vector<unsigned char> data(length);
    unsigned state = seed * 2654435761u + 1;
    for (unsigned char& byte : data) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<unsigned char>(state >> 16);
    }
    return data;
}

std::string OpenSslHex(const std::vector<unsigned char>& data)
{
    unsigned char digest[SHA384_DIGEST_LENGTH];
    SHA384(data.data(), data.size(), digest);
    return ToHex(digest, sizeof(digest));
}

TEST(OpenSslCrossCheck, Sha384AgreesForEveryLengthAroundTheBlockSize)
{
    for (std::size_t length = 0; length <= 300; ++length) {
        const std::vector<unsigned char> data = Pseudorandom(length, static_cast<unsigned>(length));
        char hex[SHA384_DIGEST_STRING_LENGTH];
        CSha384::DigestHex(data.data(), data.size(), hex);
        EXPECT_EQ(std::string(hex), OpenSslHex(data)) << "length " << length;
    }
}

// The key the runtime derives from a passphrase, keyed into OpenSSL the standard way.
void OpenSslKey(BF_KEY& key, const std::string& passphrase)
{
    char hex[SHA384_DIGEST_STRING_LENGTH];
    unsigned char digest[SHA384_DIGEST_LENGTH];
    SHA384(reinterpret_cast<const unsigned char*>(passphrase.data()), passphrase.size(), digest);
    const std::string rendered = ToHex(digest, sizeof(digest));
    std::copy(rendered.begin(), rendered.end(), hex);
    BF_set_key(&key, 72, reinterpret_cast<const unsigned char*>(hex));
}

const char* const kPassphrases[] = {"", "x", "kV7#qLm2!Zp9@Rt4w", "an altogether longer passphrase",
                                    "\xC3\xA4\xC3\xB6\xC3\xBC"};

TEST(OpenSslCrossCheck, KeyScheduleMatchesBfSetKeyWith72HexCharacters)
{
    for (const char* passphrase : kPassphrases) {
        BF_KEY reference;
        OpenSslKey(reference, passphrase);
        Encryption ours;
        ours.Open(passphrase);
        for (unsigned seed = 0; seed < 64; ++seed) {
            std::vector<unsigned char> block = Pseudorandom(8, seed);
            std::vector<unsigned char> expected(8);
            BF_ecb_encrypt(block.data(), expected.data(), &reference, BF_ENCRYPT);
            ours.encrypt(block.data());
            ASSERT_EQ(block, expected) << passphrase << " block " << seed;
            ours.decrypt(block.data());
            EXPECT_EQ(block, Pseudorandom(8, seed));
        }
    }
}

TEST(OpenSslCrossCheck, RawKeyScheduleMatchesForEveryKeyLength)
{
    const std::vector<unsigned char> keyBytes = Pseudorandom(72, 99);
    for (int length = 1; length <= 72; ++length) {
        BF_KEY reference;
        BF_set_key(&reference, length, keyBytes.data());
        Encryption ours;
        ours.OpenRawKey(keyBytes.data(), length);
        std::vector<unsigned char> block = Pseudorandom(8, 7);
        std::vector<unsigned char> expected(8);
        BF_ecb_encrypt(block.data(), expected.data(), &reference, BF_ENCRYPT);
        ours.encrypt(block.data());
        EXPECT_EQ(block, expected) << "length " << length;
    }
}

TEST(OpenSslCrossCheck, ModesMatchOpenSslsCbcCfbAndOfb)
{
    const std::vector<unsigned char> plain = Pseudorandom(256, 5);
    const std::vector<unsigned char> ivBytes = Pseudorandom(8, 6);
    for (const char* passphrase : kPassphrases) {
        BF_KEY reference;
        OpenSslKey(reference, passphrase);
        Encryption ours;
        ours.Open(passphrase);

        std::vector<unsigned char> expected(plain.size());
        std::vector<unsigned char> iv = ivBytes;
        BF_cbc_encrypt(plain.data(), expected.data(), static_cast<long>(plain.size()), &reference,
                       iv.data(), BF_ENCRYPT);
        std::vector<unsigned char> data = plain;
        ASSERT_EQ(ours.sencrypt(data.data(), 256, "cbc", ivBytes.data()), 0);
        EXPECT_EQ(data, expected) << "cbc " << passphrase;

        iv = ivBytes;
        int offset = 0;
        BF_cfb64_encrypt(plain.data(), expected.data(), static_cast<long>(plain.size()), &reference,
                         iv.data(), &offset, BF_ENCRYPT);
        data = plain;
        ours.sencrypt(data.data(), 256, "cfb", ivBytes.data());
        EXPECT_EQ(data, expected) << "cfb " << passphrase;

        iv = ivBytes;
        offset = 0;
        BF_ofb64_encrypt(plain.data(), expected.data(), static_cast<long>(plain.size()), &reference,
                         iv.data(), &offset);
        data = plain;
        ours.sencrypt(data.data(), 256, "ofb", ivBytes.data());
        EXPECT_EQ(data, expected) << "ofb " << passphrase;
    }
}

TEST(OpenSslCrossCheck, StrongDecryptionUndoesOpenSslCbcWithZeroVector)
{
    BF_KEY reference;
    OpenSslKey(reference, "kV7#qLm2!Zp9@Rt4w");
    const std::vector<unsigned char> plain = Pseudorandom(88, 11);
    std::vector<unsigned char> data(plain.size());
    unsigned char iv[8] = {};
    BF_cbc_encrypt(plain.data(), data.data(), static_cast<long>(plain.size()), &reference, iv,
                   BF_ENCRYPT);
    Encryption ours;
    ours.Open("kV7#qLm2!Zp9@Rt4w");
    ASSERT_EQ(ours.DecryptStrong(data.data(), 88), 0);
    EXPECT_EQ(data, plain);
}

} // namespace
