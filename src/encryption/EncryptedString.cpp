/*
 * Keeps a wide string only in enciphered form. SetString copies the text and its terminator into a
 * zero-filled buffer rounded up to whole cipher blocks, then enciphers it in place. GetString
 * deciphers a private copy, takes wide units up to the first zero, and wipes the copy. Read loads
 * either a plain record, enciphered on the spot, or already-enciphered bytes, which are adopted as
 * they are and flagged. EvidentWideCharSize later uses that flag to judge whether the bytes hold
 * 2- or 4-byte units, the widths Encipher writes from UTF-32 text. Every new buffer goes through
 * Adopt, which frees the old one first.
 */
#include "encryption/EncryptedString.h"

#include "encryption/Encryption.h"
#include "encryption/SecureWipe.h"
#include "encryption/StringCipher.h"
#include "system/SysFile.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace {

int PaddedLength(std::size_t plainBytes)
{
    const std::size_t block = Encryption::kBlockSize;
    // Rounds up to whole blocks: with a block size of 8, 10 bytes give (10 + 7) / 8 * 8 = 16.
    return static_cast<int>((plainBytes + block - 1) / block * block);
}

void EncipherInPlace(unsigned char* data, int length)
{
    kiv::encryption::EncipherString(data, length);
}

void AppendLittleEndian(std::vector<unsigned char>& bytes, std::uint32_t unit, unsigned size)
{
    for (unsigned i = 0; i < size; ++i) {
        // Lowest byte first: 0x1F600 with size 4 gives 00 F6 01 00.
        bytes.push_back(static_cast<unsigned char>(unit >> (8 * i)));
    }
}

bool IsScalarValue(char32_t c)
{
    // Rejects values above the Unicode maximum and the UTF-16 surrogate range.
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

std::uint32_t LittleEndianUnit(const unsigned char* bytes, unsigned size)
{
    std::uint32_t unit = 0;
    // Reads from the last byte down, so the last byte ends most significant; this is the inverse
    // of AppendLittleEndian.
    for (unsigned i = size; i-- > 0;) {
        unit = (unit << 8) | bytes[i];
    }
    return unit;
}

// Laid out the way a writer of that width lays text out: units, a zero unit, zero padding.
bool IsWellFormedAt(const unsigned char* plain, std::size_t length, unsigned size)
{
    std::size_t at = 0;
    // The scan stops at the first zero unit. Only width 4 checks scalar values, so width 2 accepts
    // lone surrogates.
    for (; at + size <= length; at += size) {
        const std::uint32_t unit = LittleEndianUnit(plain + at, size);
        if (unit == 0) {
            break;
        }
        if (size == 4 && !IsScalarValue(static_cast<char32_t>(unit))) {
            return false;
        }
    }
    // No zero unit fits, for example three non-zero 4-byte units in a 12-byte buffer, so the
    // layout fails.
    if (at + size > length) {
        return false;
    }
    // Every byte after the terminator must be zero, as the zero-filled padding of SetString and
    // Encipher leaves it.
    for (std::size_t rest = at + size; rest < length; ++rest) {
        if (plain[rest] != 0) {
            return false;
        }
    }
    return true;
}

} // namespace

CEncryptedString::~CEncryptedString()
{
    Release();
}

CEncryptedString::CEncryptedString(const CEncryptedString& other)
{
    // SetCipher goes through Adopt, whose Release clears the flag, so the flag must be copied
    // afterwards.
    SetCipher(other.m_pCipher, other.m_cipherLength);
    m_bStoredEnciphered = other.m_bStoredEnciphered;
}

CEncryptedString& CEncryptedString::operator=(const CEncryptedString& other)
{
    // Without this check, SetCipher's Release would clear this object's flag before the flag is
    // copied from itself.
    if (this != &other) {
        SetCipher(other.m_pCipher, other.m_cipherLength);
        m_bStoredEnciphered = other.m_bStoredEnciphered;
    }
    return *this;
}

void CEncryptedString::Release()
{
    // delete[] on null does nothing, so Release can run on an empty object.
    delete[] m_pCipher;
    m_pCipher = nullptr;
    m_cipherLength = 0;
    m_bStoredEnciphered = false;
}

void CEncryptedString::Adopt(unsigned char* pCipher, int length)
{
    // Release also clears m_bStoredEnciphered; callers that need it set it after Adopt.
    Release();
    m_pCipher = pCipher;
    m_cipherLength = length;
}

void CEncryptedString::SetCipher(const unsigned char* pCipher, int length)
{
    // Null or a non-positive length empties the string instead of failing.
    if (pCipher == nullptr || length <= 0) {
        Release();
        return;
    }
    unsigned char* copy = new unsigned char[length];
    std::memcpy(copy, pCipher, length);
    Adopt(copy, length);
}

void CEncryptedString::SetString(const std::wstring& str)
{
    // Empty text leaves the current contents untouched. The bound keeps the terminated byte count,
    // plus padding, within int.
    if (str.empty() || str.size() >= (INT_MAX - Encryption::kBlockSize) / sizeof(wchar_t) - 1) {
        return;
    }
    // For example, "ab" with a 2-byte wchar_t needs (2 + 1) * 2 = 6 bytes.
    const std::size_t plainBytes = (str.size() + 1) * sizeof(wchar_t);
    const int length = PaddedLength(plainBytes);
    unsigned char* buffer = new unsigned char[length];
    std::memset(buffer, 0, length);
    std::memcpy(buffer, str.c_str(), plainBytes); // the terminator included
    EncipherInPlace(buffer, length);
    Adopt(buffer, length);
}

std::wstring CEncryptedString::GetString() const
{
    // Only a whole number of blocks can be deciphered; anything else reads as empty.
    if (m_pCipher == nullptr || m_cipherLength <= 0 ||
        m_cipherLength % Encryption::kBlockSize != 0) {
        return std::wstring();
    }
    unsigned char* plain = new unsigned char[m_cipherLength];
    std::memcpy(plain, m_pCipher, m_cipherLength);
    kiv::encryption::DecipherString(plain, m_cipherLength);

    // With no zero unit, every unit is taken, so the copy never reads past the buffer.
    const std::size_t units = m_cipherLength / sizeof(wchar_t);
    std::size_t count = 0;
    wchar_t unit = 0;
    for (; count < units; ++count) {
        std::memcpy(&unit, plain + count * sizeof(wchar_t), sizeof(wchar_t));
        if (unit == 0) {
            break;
        }
    }
    std::wstring text(count, L'\0');
    if (count > 0) {
        std::memcpy(&text[0], plain, count * sizeof(wchar_t));
    }
    // The plain copy is wiped before it is freed, so no deciphered text lingers on the heap.
    kiv::encryption::SecureWipe(plain, m_cipherLength);
    delete[] plain;
    return text;
}

bool CEncryptedString::Read(unsigned /*reserved*/, CSysFile& file)
{
    int kind = 0;
    if (!file.ReadInt(kind)) {
        return false;
    }
    // Any kind other than Enciphered is read as a plain string.
    if (kind != static_cast<int>(EStringRecordKind::Enciphered)) {
        std::wstring text;
        if (!file.ReadString(text, true)) {
            return false;
        }
        SetString(text);
        // Wipes the plain text read from the file once it is enciphered; an empty text wipes zero
        // bytes.
        kiv::encryption::SecureWipe(&text[0], text.size() * sizeof(wchar_t));
        return true;
    }

    int count = 0;
    if (!file.ReadInt(count)) {
        return false;
    }
    // A zero or negative count yields an empty string and success.
    if (count <= 0) {
        Release();
        return true;
    }
    // A count from a damaged or hostile file must not decide how much memory we take.
    if (!file.CanHold(count)) {
        return false;
    }
    unsigned char* buffer = new unsigned char[count];
    if (file.Read(buffer, count) != count) {
        delete[] buffer;
        return false;
    }
    // The block size is not checked here; GetString and EvidentWideCharSize refuse lengths that
    // are not whole blocks. The flag is set after Adopt, which clears it.
    Adopt(buffer, count);
    m_bStoredEnciphered = true;
    return true;
}

unsigned CEncryptedString::EvidentWideCharSize() const
{
    // Only bytes read as enciphered are judged; text set through SetString reports 0.
    if (!m_bStoredEnciphered || m_pCipher == nullptr || m_cipherLength <= 0 ||
        m_cipherLength % Encryption::kBlockSize != 0) {
        return 0;
    }
    std::vector<unsigned char> plain(m_pCipher, m_pCipher + m_cipherLength);
    if (kiv::encryption::DecipherString(plain.data(), m_cipherLength) != Encryption::kResultOk) {
        kiv::encryption::SecureWipe(plain.data(), plain.size());
        return 0;
    }
    const bool utf16 = IsWellFormedAt(plain.data(), plain.size(), 2);
    const bool utf32 = IsWellFormedAt(plain.data(), plain.size(), 4);
    kiv::encryption::SecureWipe(plain.data(), plain.size());
    // Both or neither layout fitting means the width cannot be told. For example, "A" as UTF-16 in
    // an 8-byte buffer is 41 00 00 00 00 00 00 00, which is also a valid 4-byte unit followed by a
    // zero unit.
    if (utf16 == utf32) {
        return 0;
    }
    return utf16 ? 2 : 4;
}

std::vector<unsigned char> CEncryptedString::Encipher(const std::u32string& text,
                                                      unsigned wideCharSize)
{
    std::vector<unsigned char> bytes;
    // Empty text or an unsupported width gives an empty vector, as does any non-scalar character
    // below.
    if (text.empty() || (wideCharSize != 2 && wideCharSize != 4)) {
        return bytes;
    }
    for (char32_t c : text) {
        if (!IsScalarValue(c)) {
            return std::vector<unsigned char>();
        }
        if (wideCharSize == 4 || c < 0x10000) {
            AppendLittleEndian(bytes, c, wideCharSize);
        } else {
            // Width 2 writes a surrogate pair above 0xFFFF: U+1F600 has offset 0xF600, giving
            // 0xD83D then 0xDE00.
            const std::uint32_t offset = c - 0x10000;
            AppendLittleEndian(bytes, 0xD800 + (offset >> 10), 2);
            AppendLittleEndian(bytes, 0xDC00 + (offset & 0x3FF), 2);
        }
    }
    // The zero unit is the terminator that GetString and IsWellFormedAt look for.
    AppendLittleEndian(bytes, 0, wideCharSize);
    // Keeps the padded length within int for PaddedLength and EncipherInPlace.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX - Encryption::kBlockSize)) {
        return std::vector<unsigned char>();
    }
    bytes.resize(PaddedLength(bytes.size()), 0);
    // Unlike SetString, the bytes are returned to the caller rather than stored in this object.
    EncipherInPlace(bytes.data(), static_cast<int>(bytes.size()));
    return bytes;
}
