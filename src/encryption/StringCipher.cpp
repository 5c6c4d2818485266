#include "encryption/StringCipher.h"

#include "BuildSettings.h"
#include "encryption/Encryption.h"

namespace kiv::encryption {
namespace {

// Keyed on first use; the initialisation of a function's static is thread-safe.
const Encryption& KeyedOnce()
{
    static const Encryption* const keyed = [] {
        static Encryption cipher;
        cipher.Open(kiv::settings::kStringPassphrase);
        return &cipher;
    }();
    return *keyed;
}

} // namespace

int EncipherString(unsigned char* data, int length)
{
    Encryption cipher;
    cipher.CopyKeyFrom(KeyedOnce());
    return cipher.EncryptStrong(data, length);
}

int DecipherString(unsigned char* data, int length)
{
    Encryption cipher;
    cipher.CopyKeyFrom(KeyedOnce());
    return cipher.DecryptStrong(data, length);
}

} // namespace kiv::encryption
