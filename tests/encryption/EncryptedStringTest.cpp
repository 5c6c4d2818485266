/*
 * Tests CEncryptedString, which keeps text only as ciphertext. SetString enciphers a wide string
 * with its zero terminator, padded to eight-byte blocks, and GetString deciphers the stored bytes
 * each time it is asked; SetCipher and Read load bytes directly. The static Encipher produces that
 * cipher for a UTF-32 text at either wide-character width, so sizes and bytes can be predicted for
 * the two-byte and four-byte flavours while running on just one. The record tests write a kind, a
 * count and a payload through CSysFile into a temporary file and read it back with Read. They
 * check that kind 1 keeps the stored cipher, that other kinds are enciphered on load, and that
 * short records fail without touching the old content.
 */
#include "encryption/EncryptedString.h"

#include "BuildSettings.h"
#include "encryption/Encryption.h"
#include "system/Platform.h"
#include "system/SysFile.h"

#include "TempFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The running flavour's wide text for a string of scalar values.
std::wstring Native(const std::u32string& text)
{
    std::wstring wide;
    for (char32_t c : text) {
        // In the two-byte flavour, a character above U+FFFF becomes a surrogate pair: for U+1F600,
        // 0x1F600 - 0x10000 is 0xF600, whose top ten bits give 0xD83D and low ten bits give
        // 0xDE00; in the four-byte flavour every scalar value is one unit.
        if (kWideCharSize == 2 && c >= 0x10000) {
            wide += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
            wide += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            wide += static_cast<wchar_t>(c);
        }
    }
    return wide;
}

std::vector<unsigned char> CipherOf(const CEncryptedString& s)
{
    // Copies the stored bytes so that tests compare cipher contents by value, not by pointer.
    return std::vector<unsigned char>(s.GetCipher(), s.GetCipher() + s.GetCipherLength());
}

// "abc" plus its terminator is four units: eight bytes, one block, at two bytes per unit, and
// sixteen bytes, two blocks, at four.
TEST(EncryptedString, ThreeCharactersFillTheFlavoursBlocks)
{
    CEncryptedString s;
    s.SetString(L"abc");
    EXPECT_EQ(s.GetCipherLength(), kWideCharSize == 4 ? 16 : 8);
    EXPECT_EQ(CEncryptedString::Encipher(U"abc", 2).size(), 8u);
    EXPECT_EQ(CEncryptedString::Encipher(U"abc", 4).size(), 16u);
}

struct SizeCase
{
    std::u32string text;
    unsigned wideCharSize;
    std::size_t expected;
};

// The cipher size is (units + 1) × width rounded up to a multiple of eight: "abcdefgh" at width 2
// is 9 units, 18 bytes, so 24; "a" plus U+1F600 is 3 units and a terminator at width 2 (8 bytes)
// but 2 units and a terminator at width 4 (12 bytes, so 16).
TEST(EncryptedString, EncipherSizesCountUnitsAndTerminator)
{
    const SizeCase cases[] = {
        {U"a", 2, 8},
        {U"a", 4, 8},
        {U"abc", 2, 8},
        {U"abcd", 2, 16},
        {U"abcdefg", 2, 16},
        {U"abcdefgh", 2, 24},
        {U"a\U0001F600", 2, 8},
        {U"a\U0001F600", 4, 16},
        {U"abc\U0001F600", 2, 16},
    };
    for (const SizeCase& c : cases) {
        EXPECT_EQ(CEncryptedString::Encipher(c.text, c.wideCharSize).size(), c.expected)
            << c.text.size() << " characters at " << c.wideCharSize;
    }
}

// An empty result marks refusal: widths other than 2 or 4, empty text, a lone surrogate value at
// width 4 and a value beyond U+10FFFF at width 2 all give no bytes.
TEST(EncryptedString, EncipherRefusesWhatNoFlavourCanHold)
{
    EXPECT_TRUE(CEncryptedString::Encipher(U"abc", 3).empty());
    EXPECT_TRUE(CEncryptedString::Encipher(U"abc", 8).empty());
    EXPECT_TRUE(CEncryptedString::Encipher(U"", 4).empty());
    EXPECT_TRUE(CEncryptedString::Encipher(std::u32string(1, 0xD800), 4).empty());
    EXPECT_TRUE(CEncryptedString::Encipher(std::u32string(1, 0x110000), 2).empty());
}

// Encipher and SetString must agree byte for byte, so enciphering the same text under the string
// passphrase gives the same cipher on each call.
TEST(EncryptedString, EncipherForThisFlavourIsWhatSetStringKeeps)
{
    const std::u32string texts[] = {U"x", U"hello world", U"gr\u00FC\u00DFe \U0001D11E clef"};
    for (const std::u32string& text : texts) {
        CEncryptedString s;
        s.SetString(Native(text));
        EXPECT_EQ(CipherOf(s), CEncryptedString::Encipher(text, kWideCharSize));
    }
}

TEST(EncryptedString, EncipheredTextFromTheOtherFlavourStillDeciphers)
{
    // The cipher written for a flavour, deciphered by hand: units little-endian, then zeros.
    const std::u32string text = U"A\U0001F600";
    for (unsigned size : {2u, 4u}) {
        std::vector<unsigned char> bytes = CEncryptedString::Encipher(text, size);
        Encryption cipher;
        cipher.Open(kiv::settings::kStringPassphrase);
        // DecryptStrong works in place, so afterwards bytes holds the plain units and can be
        // compared directly.
        ASSERT_EQ(cipher.DecryptStrong(bytes.data(), static_cast<int>(bytes.size())), 0);
        // At width 2, 'A' is 41 00, U+1F600 is the pair D83D DE00 stored as 3D D8 00 DE, then one
        // zero unit; at width 4 the units are 41 00 00 00 and 00 F6 01 00, then a four-byte
        // terminator and four bytes of padding to fill two blocks.
        const std::vector<unsigned char> expected =
            size == 2 ? std::vector<unsigned char>{0x41, 0, 0x3D, 0xD8, 0x00, 0xDE, 0, 0}
                      : std::vector<unsigned char>{0x41, 0, 0, 0, 0x00, 0xF6, 0x01, 0,
                                                   0,    0, 0, 0, 0,    0,    0,    0};
        EXPECT_EQ(bytes, expected) << size;
    }
}

class EncryptedStringRoundTrip : public ::testing::TestWithParam<std::u32string>
{
};

TEST_P(EncryptedStringRoundTrip, GetStringReturnsWhatWasSet)
{
    const std::wstring text = Native(GetParam());
    CEncryptedString s;
    s.SetString(text);
    EXPECT_EQ(s.GetString(), text);
    // The stored cipher is whole eight-byte blocks, whatever the text length.
    EXPECT_EQ(s.GetCipherLength() % 8, 0);
    // Asking again deciphers the same stored bytes again.
    EXPECT_EQ(s.GetString(), text);
}

// The texts sit on both sides of block boundaries, include characters above U+FFFF that need
// surrogate pairs in the two-byte flavour, and run to many blocks.
INSTANTIATE_TEST_SUITE_P(Texts, EncryptedStringRoundTrip,
                         ::testing::Values(U"a", U"ab", U"abc", U"seven!!", U"exactly eight",
                                           U"\u00E9t\u00E9 \u4E2D\u6587",
                                           U"\U0001F600\U0001F601 \U00010000\U0010FFFF",
                                           std::u32string(1000, U'z')));

TEST(EncryptedString, StoredBytesAreNotThePlainText)
{
    const std::wstring text = L"a secret value that must not show";
    CEncryptedString s;
    s.SetString(text);
    const std::vector<unsigned char> cipher = CipherOf(s);
    const auto* plain = reinterpret_cast<const unsigned char*>(text.data());
    // The text has 33 characters, so both buffers hold at least the 16 bytes compared.
    EXPECT_NE(std::memcmp(cipher.data(), plain, 16), 0);
}

TEST(EncryptedString, EmptyTextKeepsThePreviousContent)
{
    // An empty text is ignored, not stored, so the earlier cipher and string survive; on a fresh
    // object that leaves no cipher at all.
    CEncryptedString s;
    s.SetString(L"kept");
    const std::vector<unsigned char> before = CipherOf(s);
    s.SetString(L"");
    EXPECT_EQ(CipherOf(s), before);
    EXPECT_EQ(s.GetString(), L"kept");

    CEncryptedString fresh;
    fresh.SetString(L"");
    EXPECT_EQ(fresh.GetCipherLength(), 0);
    EXPECT_EQ(fresh.GetString(), L"");
}

TEST(EncryptedString, TextEndsAtTheFirstZeroCharacter)
{
    CEncryptedString s;
    // The text read back stops at the first zero unit, so only "ab" returns although five units
    // were given.
    s.SetString(std::wstring(L"ab\0cd", 5));
    EXPECT_EQ(s.GetString(), L"ab");
}

TEST(EncryptedString, TextWithoutTerminatorEndsWithTheBuffer)
{
    // Eight bytes of units and no zero character: whatever fits is the text.
    std::vector<unsigned char> plain(8, 0);
    // Four two-byte units or two four-byte units both fill exactly eight bytes, one block with no
    // room for a terminator.
    const std::wstring units = kWideCharSize == 2 ? L"wxyz" : L"wx";
    std::memcpy(plain.data(), units.data(), 8);
    Encryption cipher;
    cipher.Open(kiv::settings::kStringPassphrase);
    // EncryptStrong under the string passphrase is what DecryptStrong undoes in the test above, so
    // SetCipher receives a valid cipher of exactly these units.
    cipher.EncryptStrong(plain.data(), 8);
    CEncryptedString s;
    s.SetCipher(plain.data(), 8);
    EXPECT_EQ(s.GetString(), units);
}

TEST(EncryptedString, CipherThatIsNotWholeBlocksGivesEmptyText)
{
    CEncryptedString source;
    source.SetString(L"some longer text here");
    CEncryptedString broken;
    // Dropping four bytes leaves a length that is not a multiple of eight; SetCipher still keeps
    // it, but GetString gives an empty string.
    broken.SetCipher(source.GetCipher(), source.GetCipherLength() - 4);
    EXPECT_EQ(broken.GetCipherLength(), source.GetCipherLength() - 4);
    EXPECT_EQ(broken.GetString(), L"");
}

TEST(EncryptedString, CopiesAreIndependent)
{
    CEncryptedString original;
    original.SetString(L"first");
    CEncryptedString copy(original);
    CEncryptedString assigned;
    assigned.SetString(L"other");
    assigned = original;
    original.SetString(L"second");
    // Each copy owns its own buffer: after original is reset, copy and assigned still read
    // "first", and assigning an object to itself keeps its content.
    EXPECT_NE(copy.GetCipher(), original.GetCipher());
    EXPECT_EQ(copy.GetString(), L"first");
    EXPECT_EQ(assigned.GetString(), L"first");
    EXPECT_EQ(original.GetString(), L"second");
    const CEncryptedString& self = assigned;
    assigned = self;
    EXPECT_EQ(assigned.GetString(), L"first");
}

TEST(EncryptedString, SetCipherWithNothingEmpties)
{
    CEncryptedString s;
    s.SetString(L"gone");
    // A null source empties the object even with a nonzero length; the length alone stores
    // nothing.
    s.SetCipher(nullptr, 8);
    EXPECT_EQ(s.GetCipherLength(), 0);
    EXPECT_EQ(s.GetCipher(), nullptr);
    EXPECT_EQ(s.GetString(), L"");
}

// Writes a record through CSysFile and reads it back from the start of the file.
class EncryptedStringRecord : public ::testing::Test
{
protected:
    // The inner block ends the writer's lifetime before the same path is opened for reading;
    // Read's result is returned so each test can assert success or failure.
    template <typename Writer> bool ReadRecord(Writer write, CEncryptedString& s)
    {
        {
            CSysFile out;
            EXPECT_TRUE(out.Open(m_file.Path(), L"wb"));
            write(out);
        }
        CSysFile in;
        EXPECT_TRUE(in.Open(m_file.Path(), L"rb"));
        return s.Read(0, in);
    }

    CTempFile m_file;
};

// A kind 1 record is the int 1, a byte count and that many cipher bytes; Read keeps those bytes
// exactly and GetString deciphers them.
TEST_F(EncryptedStringRecord, KindOneKeepsTheStoredCipher)
{
    const std::u32string text = U"global \U0001F600 value";
    const std::vector<unsigned char> cipher = CEncryptedString::Encipher(text, kWideCharSize);
    CEncryptedString s;
    ASSERT_TRUE(ReadRecord(
        [&](CSysFile& f) {
            f.WriteInt(1);
            f.WriteInt(static_cast<int>(cipher.size()));
            f.Write(cipher.data(), static_cast<int>(cipher.size()));
        },
        s));
    EXPECT_EQ(CipherOf(s), cipher);
    EXPECT_EQ(s.GetString(), Native(text));
}

// EvidentWideCharSize reports the width the stored cipher must have been made with, or 0 when its
// plain bytes read as valid text at both widths.
TEST_F(EncryptedStringRecord, StoredCipherTellsTheWidthItWasMadeWithWhereItCan)
{
    struct Case
    {
        std::u32string text;
        unsigned wideCharSize;
        unsigned evident;
    };
    const Case cases[] = {
        {U"ab", 2, 2},
        {U"ab", 4, 4},
        {U"a longer text of many blocks", 2, 2},
        {U"a longer text of many blocks", 4, 4},
        {U"h\u00e9llo \U0001F600", 2, 2},
        {U"h\u00e9llo \U0001F600", 4, 4},
        {U"seven!!", 2, 2}, // ends exactly at a block
        // One character reads the same at both widths: no evidence either way.
        {U"a", 2, 0},
        {U"a", 4, 0},
        // Two UTF-16 units that pair into one valid UTF-32 character.
        {U"a\u0001", 2, 0},
    };
    for (const Case& c : cases) {
        const std::vector<unsigned char> cipher =
            CEncryptedString::Encipher(c.text, c.wideCharSize);
        CEncryptedString s;
        ASSERT_TRUE(ReadRecord(
            [&](CSysFile& f) {
                f.WriteInt(1);
                f.WriteInt(static_cast<int>(cipher.size()));
                f.Write(cipher.data(), static_cast<int>(cipher.size()));
            },
            s));
        EXPECT_TRUE(s.WasStoredEnciphered());
        EXPECT_EQ(s.EvidentWideCharSize(), c.evident)
            << c.text.size() << " characters at " << c.wideCharSize;
        // The evidence must survive copying.
        const CEncryptedString copy(s);
        EXPECT_EQ(copy.EvidentWideCharSize(), c.evident);
    }
}

// A kind 0 plain record is not marked as stored enciphered, and neither it nor text set in memory
// gives any width evidence.
TEST_F(EncryptedStringRecord, TextEncipheredHereTellsNothing)
{
    CEncryptedString plain;
    ASSERT_TRUE(ReadRecord(
        [&](CSysFile& f) {
            f.WriteInt(0);
            f.WriteString(L"plain on disk", true);
        },
        plain));
    EXPECT_FALSE(plain.WasStoredEnciphered());
    EXPECT_EQ(plain.EvidentWideCharSize(), 0u);
    CEncryptedString set;
    set.SetString(L"set here");
    EXPECT_EQ(set.EvidentWideCharSize(), 0u);
}

// Any kind other than 1, including 0 and negative values, is read as a plain string and enciphered
// on load, giving the same cipher that SetString gives for that text.
TEST_F(EncryptedStringRecord, OtherKindsAreEncipheredOnLoad)
{
    for (int kind : {0, 2, -7}) {
        CEncryptedString s;
        ASSERT_TRUE(ReadRecord(
            [&](CSysFile& f) {
                f.WriteInt(kind);
                f.WriteString(L"plain on disk", true);
            },
            s));
        EXPECT_EQ(s.GetString(), L"plain on disk");
        CEncryptedString expected;
        expected.SetString(L"plain on disk");
        EXPECT_EQ(CipherOf(s), CipherOf(expected));
    }
}

// A kind 1 record with a count of zero or below reads successfully as empty, and it replaces what
// the object held before.
TEST_F(EncryptedStringRecord, EmptyKindOneRecordHoldsNothing)
{
    for (int count : {0, -5}) {
        CEncryptedString s;
        s.SetString(L"old");
        ASSERT_TRUE(ReadRecord(
            [&](CSysFile& f) {
                f.WriteInt(1);
                f.WriteInt(count);
            },
            s));
        EXPECT_EQ(s.GetCipherLength(), 0);
        EXPECT_EQ(s.GetString(), L"");
    }
}

// The ints are written one after another, followed by payloadBytes bytes of 0x5A.
struct ShortRecordCase
{
    const char* name;
    std::vector<int> ints;
    int payloadBytes;
};

// Named, so that a failure does not print the structure's padding bytes.
void PrintTo(const ShortRecordCase& c, std::ostream* os)
{
    *os << c.name;
}

class EncryptedStringShortRecord : public EncryptedStringRecord,
                                   public ::testing::WithParamInterface<ShortRecordCase>
{
};

// Each record ends before Read has all it needs, so Read must return false and the object must
// still give its earlier text.
TEST_P(EncryptedStringShortRecord, FailsAndKeepsTheOldContent)
{
    CEncryptedString s;
    s.SetString(L"before");
    EXPECT_FALSE(ReadRecord(
        [&](CSysFile& f) {
            for (int value : GetParam().ints) {
                f.WriteInt(value);
            }
            const std::vector<unsigned char> payload(GetParam().payloadBytes, 0x5A);
            if (!payload.empty()) {
                f.Write(payload.data(), static_cast<int>(payload.size()));
            }
        },
        s));
    EXPECT_EQ(s.GetString(), L"before");
}

// The cases are: nothing at all, a kind with no count, 16 bytes announced but 10 present, a count
// near the int maximum with 8 bytes, and a kind 0 record whose next int is 20 with only 3 bytes
// after it.
INSTANTIATE_TEST_SUITE_P(Cases, EncryptedStringShortRecord,
                         ::testing::Values(ShortRecordCase{"no_kind", {}, 0},
                                           ShortRecordCase{"no_count", {1}, 0},
                                           ShortRecordCase{"short_payload", {1, 16}, 10},
                                           ShortRecordCase{"count_beyond_file", {1, 0x7FFFFFFF}, 8},
                                           ShortRecordCase{"short_string", {0, 20}, 3}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

} // namespace
