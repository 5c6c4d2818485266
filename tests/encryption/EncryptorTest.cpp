/*
 * Tests CEncryptor, which writes a byte buffer to a file as a four-byte scrambled length field
 * followed by the data, zero-padded to whole blocks and enciphered in CBC through Encryption.
 * DecryptFileToRam reads such a file back into a buffer it hands out through a pointer. A user key
 * reaches the cipher as UTF-8, and an empty key falls back to a default passphrase derived from a
 * built-in key. The tests round-trip several sizes, decode the layout by hand, and feed malformed
 * files and bad arguments to both directions, expecting refusal with no output.
 */
#include "encryption/Encryptor.h"

#include "BuildSettings.h"
#include "encryption/Encryption.h"
#include "system/FormatConstants.h"

#include "TempFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

namespace {

std::vector<unsigned char> Movie(int length)
{
    std::vector<unsigned char> data(length);
    for (int i = 0; i < length; ++i) {
        data[i] = static_cast<unsigned char>(0xF0 ^ (i * 13));
    }
    return data;
}

// Byte i is byte i of length, least significant first, XORed with KIV_SCRAMBLE_MULTIPLIER × i +
// KIV_SCRAMBLE_LENGTH truncated to a byte.
std::vector<unsigned char> ScrambledLengthField(std::uint32_t length)
{
    std::vector<unsigned char> field(4);
    for (unsigned i = 0; i < 4; ++i) {
        field[i] = static_cast<unsigned char>((length >> (8 * i)) ^
                                              (KIV_SCRAMBLE_MULTIPLIER * i + KIV_SCRAMBLE_LENGTH));
    }
    return field;
}

// Deciphers into pp and frees it afterwards, so every test checks for leaks the same way.
struct Deciphered
{
    bool bOk = false;
    unsigned char* p = nullptr;
    int length = 0;
    // Frees p with delete[] even when a failed assertion leaves a test early.
    ~Deciphered() { delete[] p; }
    std::vector<unsigned char> Bytes() const { return std::vector<unsigned char>(p, p + length); }
};

void Decipher(Deciphered& out, const std::wstring& path, const std::wstring& key)
{
    out.bOk = CEncryptor::DecryptFileToRam(&out.p, out.length, path, key);
}

struct SizeCase
{
    int plain;
    std::size_t stored;
};

// Named, so that a failure does not print the structure's padding bytes.
void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << c.plain << " bytes";
}

class EncryptorSizes : public ::testing::TestWithParam<SizeCase>
{
};

// The stored size is the length rounded down to a multiple of eight plus one more block, so
// padding is never absent: 16 gives 24, 15 gives 16 and 0 gives 8, and the file adds the four-byte
// length field; both the empty and the non-ASCII key must return the exact original length.
TEST_P(EncryptorSizes, StoresWholeBlocksWithPaddingAndRoundTrips)
{
    CTempFile file;
    const std::vector<unsigned char> movie = Movie(GetParam().plain);
    for (const std::wstring& key : {std::wstring(), std::wstring(L"user key \u00E4")}) {
        ASSERT_TRUE(CEncryptor::EncryptRamToFile(movie.data(), GetParam().plain, file.Path(), key));
        EXPECT_EQ(file.ReadBytes().size(), 4 + GetParam().stored);
        Deciphered out;
        Decipher(out, file.Path(), key);
        ASSERT_TRUE(out.bOk);
        EXPECT_EQ(out.length, GetParam().plain);
        EXPECT_EQ(out.Bytes(), movie);
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, EncryptorSizes,
                         ::testing::Values(SizeCase{16, 24}, SizeCase{15, 16}, SizeCase{0, 8},
                                           SizeCase{1, 8}, SizeCase{7, 8}, SizeCase{8, 16},
                                           SizeCase{1000, 1008}));

TEST(Encryptor, FileLayoutIsScrambledLengthThenCbcUnderThePassphrase)
{
    CTempFile file;
    const std::vector<unsigned char> movie = Movie(21);
    ASSERT_TRUE(CEncryptor::EncryptRamToFile(movie.data(), 21, file.Path(), L"schl\u00FCssel"));
    const std::vector<unsigned char> stored = file.ReadBytes();
    // 21 bytes are stored as 24; the body deciphers with DecryptStrong under the UTF-8 form of the
    // key, and the three padding bytes are zero.
    ASSERT_EQ(stored.size(), 4u + 24u);
    EXPECT_EQ(std::vector<unsigned char>(stored.begin(), stored.begin() + 4),
              ScrambledLengthField(21));

    std::vector<unsigned char> body(stored.begin() + 4, stored.end());
    Encryption cipher;
    // "\xC3\xBC" is the UTF-8 encoding of ü, so this opens the cipher with the same bytes the wide
    // key became.
    cipher.Open("schl\xC3\xBCssel");
    ASSERT_EQ(cipher.DecryptStrong(body.data(), 24), 0);
    EXPECT_EQ(std::vector<unsigned char>(body.begin(), body.begin() + 21), movie);
    EXPECT_EQ(std::vector<unsigned char>(body.begin() + 21, body.end()),
              std::vector<unsigned char>(3, 0));
}

TEST(Encryptor, DefaultPassphraseCombinesKeyBytesWithPositions)
{
    const std::string key = CEncryptor::GetDefaultKey();
    ASSERT_EQ(key.size(), 16u);
    const std::string passphrase = CEncryptor::GetDefaultPassphrase();
    ASSERT_EQ(passphrase.size(), 16u);
    for (unsigned i = 0; i < 16; ++i) {
        EXPECT_EQ(static_cast<unsigned char>(key[i]), kiv::settings::kDefaultFileKey[i]);
        // Passphrase byte i is key byte i XORed with i + kDefaultFileKeyOffset; below, an empty
        // wide key makes EncryptRamToFile encipher under that passphrase.
        EXPECT_EQ(static_cast<unsigned char>(passphrase[i]),
                  static_cast<unsigned char>(kiv::settings::kDefaultFileKey[i] ^
                                             (i + kiv::settings::kDefaultFileKeyOffset)));
    }

    CTempFile file;
    const std::vector<unsigned char> movie = Movie(16);
    ASSERT_TRUE(CEncryptor::EncryptRamToFile(movie.data(), 16, file.Path(), L""));
    std::vector<unsigned char> body = file.ReadBytes();
    body.erase(body.begin(), body.begin() + 4);
    Encryption cipher;
    cipher.Open(passphrase.c_str());
    cipher.DecryptStrong(body.data(), static_cast<int>(body.size()));
    EXPECT_EQ(std::vector<unsigned char>(body.begin(), body.begin() + 16), movie);
}

TEST(Encryptor, WrongKeyDoesNotRevealTheMovie)
{
    CTempFile file;
    const std::vector<unsigned char> movie = Movie(40);
    ASSERT_TRUE(CEncryptor::EncryptRamToFile(movie.data(), 40, file.Path(), L"right"));
    Deciphered out;
    Decipher(out, file.Path(), L"wrong");
    // With a wrong key the read still succeeds, since the bytes are not checked; only the content
    // differs.
    ASSERT_TRUE(out.bOk);
    EXPECT_NE(out.Bytes(), movie);
}

struct BadFileCase
{
    const char* name;
    std::vector<unsigned char> bytes;
};

// Named, so that a failure does not print the structure's padding bytes.
void PrintTo(const BadFileCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<unsigned char> WithBody(std::vector<unsigned char> head, std::size_t bodyBytes)
{
    // Appends bodyBytes filler bytes of 0xAB after the header.
    head.resize(head.size() + bodyBytes, 0xAB);
    return head;
}

class EncryptorBadFiles : public ::testing::TestWithParam<BadFileCase>
{
};

TEST_P(EncryptorBadFiles, FailWithoutOutput)
{
    CTempFile file;
    file.WriteBytes(GetParam().bytes);
    Deciphered out;
    Decipher(out, file.Path(), L"");
    // Every malformed file must fail and leave the pointer null and the length zero.
    EXPECT_FALSE(out.bOk);
    EXPECT_EQ(out.p, nullptr);
    EXPECT_EQ(out.length, 0);
}

// 0xFFFFFFFF and 0x80000000 are negative lengths; a declared 16 bytes needs a 24-byte body, so 23
// or 16 are too few; 0x7FFFFFF0 far exceeds the 64 bytes present.
INSTANTIATE_TEST_SUITE_P(
    Cases, EncryptorBadFiles,
    ::testing::Values(BadFileCase{"empty", {}}, BadFileCase{"short_length_field", {1, 2, 3}},
                      BadFileCase{"negative_length",
                                  WithBody(ScrambledLengthField(0xFFFFFFFF), 16)},
                      BadFileCase{"most_negative", WithBody(ScrambledLengthField(0x80000000), 16)},
                      BadFileCase{"truncated_body", WithBody(ScrambledLengthField(16), 23)},
                      BadFileCase{"no_padding_block", WithBody(ScrambledLengthField(16), 16)},
                      BadFileCase{"huge_length", WithBody(ScrambledLengthField(0x7FFFFFF0), 64)}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(Encryptor, MissingFileFails)
{
    // Nothing is written to this path before the read.
    CTempFile never;
    Deciphered out;
    Decipher(out, never.Path(), L"");
    EXPECT_FALSE(out.bOk);
    EXPECT_EQ(out.p, nullptr);
}

TEST(Encryptor, OccupiedOutputPointerIsRefused)
{
    CTempFile file;
    const std::vector<unsigned char> movie = Movie(8);
    ASSERT_TRUE(CEncryptor::EncryptRamToFile(movie.data(), 8, file.Path(), L""));
    unsigned char sentinel = 0;
    unsigned char* p = &sentinel;
    int length = 0;
    // The output pointer must arrive null: one that already holds an address is refused and left
    // as it was, and a null pointer-to-pointer is refused too.
    EXPECT_FALSE(CEncryptor::DecryptFileToRam(&p, length, file.Path(), L""));
    EXPECT_EQ(p, &sentinel);
    EXPECT_FALSE(CEncryptor::DecryptFileToRam(nullptr, length, file.Path(), L""));
}

TEST(Encryptor, WriterRefusesBadInput)
{
    CTempFile file;
    const unsigned char byte = 1;
    // A negative length and null data are both refused.
    EXPECT_FALSE(CEncryptor::EncryptRamToFile(&byte, -1, file.Path(), L""));
    EXPECT_FALSE(CEncryptor::EncryptRamToFile(nullptr, 4, file.Path(), L""));
}

} // namespace
