// A text kept enciphered in memory for as long as it lives: global and secure variables of the
// package. It is deciphered only into a short-lived copy when asked for.
#pragma once

#include <string>
#include <vector>

class CSysFile;

// Kind of a stored string record: only Enciphered holds ciphertext; every other value is a
// scrambled plain string that Read enciphers on load.
enum class EStringRecordKind : int { Plain = 0, Enciphered = 1 };

class CEncryptedString
{
public:
    CEncryptedString() = default;
    ~CEncryptedString();
    CEncryptedString(const CEncryptedString& other);
    CEncryptedString& operator=(const CEncryptedString& other);

    // An empty text leaves the current content as it is.
    void SetString(const std::wstring& str);
    // Empty when there is no content or the cipher cannot be a whole number of blocks.
    std::wstring GetString() const;

    // Encrypted-string record: int32 kind; kind 1 → blob of ciphertext as kept in memory, any
    // other kind → scrambled string, enciphered here. False on a short read.
    bool Read(unsigned reserved, CSysFile& file);

    // The ciphertext the runtime of another flavour keeps for `text`: UTF-16 units (surrogate
    // pairs for characters beyond the BMP) when wideCharSize is 2, UTF-32 when it is 4, both
    // little-endian as on the x86 targets. Empty for an empty text, an unsupported size, or a
    // character that is not a Unicode scalar value.
    static std::vector<unsigned char> Encipher(const std::u32string& text, unsigned wideCharSize);

    const unsigned char* GetCipher() const { return m_pCipher; }
    int GetCipherLength() const { return m_cipherLength; }
    // Takes a copy of already enciphered bytes; a null or non-positive length empties the string.
    void SetCipher(const unsigned char* pCipher, int length);

    // True when Read found ciphertext in the file. Only such text was made by the packaging tool
    // for a flavour; plain records are enciphered on load at this build's own width.
    bool WasStoredEnciphered() const { return m_bStoredEnciphered; }
    // The wide-character size (2 or 4) the stored ciphertext was made with, where its plaintext
    // is well formed at one width only: units up to a zero unit (scalar values at width 4), then
    // nothing but zeros. 0 when it cannot tell: not stored enciphered, or either width fits
    // (one-character texts often do), or neither does.
    unsigned EvidentWideCharSize() const;

private:
    void Release();
    // Takes ownership of an array-allocated buffer.
    void Adopt(unsigned char* pCipher, int length);

    unsigned char* m_pCipher = nullptr;
    int m_cipherLength = 0;
    bool m_bStoredEnciphered = false;
};
