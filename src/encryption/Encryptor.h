// Enciphered movie files: a scrambled little-endian length L, then L bytes padded to
// 8 * (L / 8 + 1) and enciphered with Blowfish-CBC (zero vector) under the file passphrase.
#pragma once

#include <string>

class CEncryptor
{
public:
    // The 16 stored default-key bytes, not yet combined with their positions.
    static std::string GetDefaultKey();
    // The passphrase used when no key is given: each default-key byte XOR (position + offset).
    static std::string GetDefaultPassphrase();

    // *pp must be null on entry. On success *pp is a new array (the caller frees) of L bytes.
    // strKey empty → the default passphrase, else its UTF-8 form. False (no output) when the
    // file is missing, L is negative, or the file is shorter than L announces.
    static bool DecryptFileToRam(unsigned char** pp, int& length, const std::wstring& strPath,
                                 const std::wstring& strKey);
    // Writes `length` bytes of `p` as an enciphered movie file; padding bytes are zeros.
    static bool EncryptRamToFile(const unsigned char* p, int length, const std::wstring& strPath,
                                 const std::wstring& strKey);

private:
    static std::string PassphraseFor(const std::wstring& strKey);
};
