#include "encryption/Encryptor.h"

#include "BuildSettings.h"
#include "encryption/Encryption.h"
#include "encryption/SecureWipe.h"
#include "system/FormatConstants.h"
#include "system/SysFile.h"
#include "system/SysStringHelper.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace {

constexpr int kLengthFieldSize = 4;

// Whole blocks holding `plainLength` bytes and at least one padding byte.
long long EncipheredLength(long long plainLength)
{
    return Encryption::kBlockSize * (plainLength / Encryption::kBlockSize + 1);
}

std::uint8_t LengthFieldKey(unsigned index)
{
    return static_cast<std::uint8_t>(KIV_SCRAMBLE_MULTIPLIER * index + KIV_SCRAMBLE_LENGTH);
}

void EncodeLength(int length, unsigned char field[kLengthFieldSize])
{
    const std::uint32_t value = static_cast<std::uint32_t>(length);
    for (unsigned i = 0; i < kLengthFieldSize; ++i) {
        field[i] = static_cast<unsigned char>((value >> (8 * i)) ^ LengthFieldKey(i));
    }
}

int DecodeLength(const unsigned char field[kLengthFieldSize])
{
    std::uint32_t value = 0;
    for (unsigned i = 0; i < kLengthFieldSize; ++i) {
        value |= static_cast<std::uint32_t>(field[i] ^ LengthFieldKey(i)) << (8 * i);
    }
    return static_cast<int>(value);
}

} // namespace

std::string CEncryptor::GetDefaultKey()
{
    return std::string(reinterpret_cast<const char*>(kiv::settings::kDefaultFileKey),
                       sizeof(kiv::settings::kDefaultFileKey));
}

std::string CEncryptor::GetDefaultPassphrase()
{
    std::string passphrase = GetDefaultKey();
    for (std::size_t i = 0; i < passphrase.size(); ++i) {
        const unsigned mask = static_cast<unsigned>(i) + kiv::settings::kDefaultFileKeyOffset;
        passphrase[i] = static_cast<char>(static_cast<unsigned char>(passphrase[i]) ^ mask);
    }
    return passphrase;
}

std::string CEncryptor::PassphraseFor(const std::wstring& strKey)
{
    if (strKey.empty()) {
        return GetDefaultPassphrase();
    }
    return CSysStringHelper::GetSingleton().ToUTF8(strKey);
}

bool CEncryptor::DecryptFileToRam(unsigned char** pp, int& length, const std::wstring& strPath,
                                  const std::wstring& strKey)
{
    if (pp == nullptr || *pp != nullptr) {
        return false;
    }
    CSysFile file;
    if (!file.Open(strPath, L"rb")) {
        return false;
    }
    unsigned char field[kLengthFieldSize];
    if (file.Read(field, kLengthFieldSize) != kLengthFieldSize) {
        return false;
    }
    const int plainLength = DecodeLength(field);
    if (plainLength < 0) {
        return false;
    }
    const long long stored = EncipheredLength(plainLength);
    if (stored > INT_MAX || !file.CanHold(stored)) {
        return false;
    }
    const int storedLength = static_cast<int>(stored);
    unsigned char* work = new unsigned char[storedLength];
    if (file.Read(work, storedLength) != storedLength) {
        delete[] work;
        return false;
    }

    std::string passphrase = PassphraseFor(strKey);
    {
        Encryption cipher;
        cipher.Open(passphrase.c_str());
        cipher.DecryptStrong(work, storedLength);
    }
    kiv::encryption::SecureWipe(&passphrase[0], passphrase.size());

    unsigned char* plain = new unsigned char[plainLength > 0 ? plainLength : 1];
    std::memcpy(plain, work, plainLength);
    kiv::encryption::SecureWipe(work, storedLength);
    delete[] work;
    *pp = plain;
    length = plainLength;
    return true;
}

bool CEncryptor::EncryptRamToFile(const unsigned char* p, int length, const std::wstring& strPath,
                                  const std::wstring& strKey)
{
    if (length < 0 || (p == nullptr && length > 0)) {
        return false;
    }
    const long long stored = EncipheredLength(length);
    if (stored > INT_MAX) {
        return false;
    }
    const int storedLength = static_cast<int>(stored);
    unsigned char* work = new unsigned char[storedLength];
    std::memset(work, 0, storedLength);
    if (length > 0) {
        std::memcpy(work, p, length);
    }
    std::string passphrase = PassphraseFor(strKey);
    {
        Encryption cipher;
        cipher.Open(passphrase.c_str());
        cipher.EncryptStrong(work, storedLength);
    }
    kiv::encryption::SecureWipe(&passphrase[0], passphrase.size());

    unsigned char field[kLengthFieldSize];
    EncodeLength(length, field);
    CSysFile file;
    bool bWritten = file.Open(strPath, L"wb") &&
                    file.Write(field, kLengthFieldSize) == kLengthFieldSize &&
                    file.Write(work, storedLength) == storedLength;
    delete[] work;
    file.Close();
    return bWritten;
}
