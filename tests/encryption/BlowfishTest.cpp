/*
 * Checks the Blowfish block cipher in Encryption against published known-answer tables and against
 * its own key handling. Each test keys a fresh Encryption, either with raw key bytes through
 * OpenRawKey or with a passphrase through Open. It then enciphers eight-byte blocks in place with
 * encrypt, or two 32-bit halves with wencrypt, and compares the result with hex text decoded by
 * FromHex. Further tests tie Open to a SHA-384 hex digest, show that Close returns an object to
 * its unkeyed behaviour, and show that the passphrase changes the output.
 */
#include "encryption/Encryption.h"
#include "encryption/sha2.h"

#include "HexBytes.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// One ECB known answer: a hex key, one eight-byte plaintext block, and the block it must become
// under that key.
struct BlockCase
{
    const char* key;
    const char* plain;
    const char* cipher;
};

// Named, so that a failure does not print the structure's padding bytes.
void PrintTo(const BlockCase& c, std::ostream* os)
{
    *os << c.key << "/" << c.plain;
}

// Rows of Eric Young's published Blowfish ECB table.
const BlockCase kEcbCases[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
};

class BlowfishEcbVectors : public ::testing::TestWithParam<BlockCase>
{
};

// The block is changed in place, so after encrypt it must equal the cipher row and after decrypt
// the plaintext again; one buffer proves both directions.
TEST_P(BlowfishEcbVectors, EncryptAndDecryptOneBlock)
{
    const std::vector<unsigned char> key = FromHex(GetParam().key);
    std::vector<unsigned char> block = FromHex(GetParam().plain);
    Encryption cipher;
    ASSERT_TRUE(cipher.OpenRawKey(key.data(), static_cast<int>(key.size())));
    cipher.encrypt(block.data());
    EXPECT_EQ(block, FromHex(GetParam().cipher));
    cipher.decrypt(block.data());
    EXPECT_EQ(block, FromHex(GetParam().plain));
}

INSTANTIATE_TEST_SUITE_P(EricYoung, BlowfishEcbVectors, ::testing::ValuesIn(kEcbCases));

// Variable key length: prefixes of one key, plaintext FEDCBA9876543210.
const char* const kVariableKeyResults[] = {
    "F9AD597C49DB005E", "E91D21C1D961A6D6", "E9C2B70A1BC65CF3", "BE1E639408640F05",
    "B39E44481BDB1E6E", "9457AA83B1928C0D", "8BB77032F960629D", "E87A244E2CC85E82",
    "15750E7A4F4EC577", "122BA70B3AB64AE0", "3A833C9AFFC537F6", "9409DA87A90F6BF2",
    "884F80625060B8B4", "1F85031C19E11968", "79D9373A714CA34F", "93142887EE3BE15C",
    "03429E838CE2D14B", "A4299E27469FF67B", "AFD5AED1C1BC96A8", "10851C0E3858DA9F",
    "E6F51ED79B9DB21F", "64A6E14AFD36B46F", "80C7D7D45A5479AD", "05044B62FA52D080",
};

// Each pass keys a new object with the first length bytes of the same 24-byte key, so entry length
// - 1 of the result table answers a key of that length; for example, length 3 uses F0 E1 D2 and
// expects E9C2B70A1BC65CF3.
TEST(Blowfish, VariableKeyLengthVectors)
{
    const std::vector<unsigned char> fullKey =
        FromHex("F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677");
    for (int length = 1; length <= 24; ++length) {
        std::vector<unsigned char> block = FromHex("FEDCBA9876543210");
        Encryption cipher;
        cipher.OpenRawKey(fullKey.data(), length);
        cipher.encrypt(block.data());
        EXPECT_EQ(block, FromHex(kVariableKeyResults[length - 1])) << "key length " << length;
    }
}

// The expected words are the two halves of the first kEcbCases cipher row, which uses the same key
// and block, so wencrypt treats the left word as the block's first four bytes read big-endian and
// the right word as its last four.
TEST(Blowfish, WordFunctionWorksOnBigEndianHalves)
{
    const unsigned char zeroKey[8] = {};
    Encryption cipher;
    cipher.OpenRawKey(zeroKey, 8);
    b32 left;
    b32 right;
    left.word = 0;
    right.word = 0;
    cipher.wencrypt(left, right);
    EXPECT_EQ(left.word, 0x4EF99745u);
    EXPECT_EQ(right.word, 0x6198DD78u);
    cipher.wdecrypt(left, right);
    EXPECT_EQ(left.word, 0u);
    EXPECT_EQ(right.word, 0u);
}

// Open must act as if keyed with the first 72 characters of the passphrase's SHA-384 hex digest,
// taken over the std::string byte length, so the passphrase and that raw key encipher the same
// block identically.
TEST(Blowfish, OpenKeysWithTheFirst72DigestCharacters)
{
    const char* const passphrases[] = {"", "a", "kV7#qLm2!Zp9@Rt4w", "längeres Passwort"};
    for (const char* passphrase : passphrases) {
        char hex[SHA384_DIGEST_STRING_LENGTH];
        CSha384::DigestHex(passphrase, std::string(passphrase).size(), hex);
        Encryption byPassphrase;
        Encryption byDigest;
        ASSERT_TRUE(byPassphrase.Open(passphrase));
        byDigest.OpenRawKey(reinterpret_cast<const unsigned char*>(hex), 72);
        unsigned char a[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        unsigned char b[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        byPassphrase.encrypt(a);
        byDigest.encrypt(b);
        EXPECT_EQ(ToHex(a, 8), ToHex(b, 8)) << passphrase;
    }
}

// Encrypting after Close must match a never-opened object, and the keyed block must differ from
// both; otherwise the first comparison would also hold if Close changed nothing.
TEST(Blowfish, CloseForgetsTheKey)
{
    Encryption unkeyed;
    Encryption cipher;
    cipher.Open("secret");
    unsigned char keyed[8] = {};
    cipher.encrypt(keyed);
    cipher.Close();
    unsigned char afterClose[8] = {};
    unsigned char initial[8] = {};
    cipher.encrypt(afterClose);
    unkeyed.encrypt(initial);
    EXPECT_EQ(ToHex(afterClose, 8), ToHex(initial, 8));
    EXPECT_NE(ToHex(keyed, 8), ToHex(initial, 8));
}

// Only the last character of the two passphrases differs, yet the enciphered zero blocks must not
// match.
TEST(Blowfish, DifferentPassphrasesGiveDifferentCiphertext)
{
    Encryption first;
    Encryption second;
    first.Open("passphrase1");
    second.Open("passphrase2");
    unsigned char a[8] = {};
    unsigned char b[8] = {};
    first.encrypt(a);
    second.encrypt(b);
    EXPECT_NE(ToHex(a, 8), ToHex(b, 8));
}

} // namespace
