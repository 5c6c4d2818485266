// One variable lookup (digest, key setup, CBC of a ~20-character value) against the same steps
// done with OpenSSL. The lookup is repeated for every read, so its cost is what the movie sees.
#include "BuildSettings.h"
#include "encryption/EncryptedString.h"
#include "encryption/Encryption.h"
#include "encryption/sha2.h"

#include <benchmark/benchmark.h>
#include <openssl/blowfish.h>
#include <openssl/sha.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const std::wstring kValue = L"user@example.com 2024"; // a typical variable, 21 characters

// The variable is set once outside the loop, so each iteration times one full read of it.
void BM_GetString_Ours(benchmark::State& state)
{
    CEncryptedString variable;
    variable.SetString(kValue);
    for (auto _ : state) {
        std::wstring text = variable.GetString();
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_GetString_Ours);

void BM_GetString_OpenSsl(benchmark::State& state)
{
    CEncryptedString variable;
    variable.SetString(kValue);
    // The cipher length comes from our own encrypted variable, so OpenSSL decrypts exactly the
    // bytes our code produced.
    const int length = variable.GetCipherLength();
    const char* passphrase = kiv::settings::kStringPassphrase;
    for (auto _ : state) {
        unsigned char digest[SHA384_DIGEST_LENGTH];
        // Digest and hex formatting are done inside the loop, matching the per-read work of our
        // lookup.
        SHA384(reinterpret_cast<const unsigned char*>(passphrase), std::strlen(passphrase), digest);
        static const char kHexDigits[] = "0123456789abcdef";
        unsigned char hex[96];
        for (int i = 0; i < 48; ++i) {
            // Each digest byte becomes two lowercase hex digits, high nibble first; a byte 0x3F
            // gives '3' then 'f'.
            hex[2 * i] = static_cast<unsigned char>(kHexDigits[digest[i] >> 4]);
            hex[2 * i + 1] = static_cast<unsigned char>(kHexDigits[digest[i] & 0x0F]);
        }
        BF_KEY key;
        // Only the first 72 of the 96 hex characters are used as the Blowfish key.
        BF_set_key(&key, 72, hex);
        std::vector<unsigned char> plain(length);
        // A fresh all-zero IV each iteration, because BF_cbc_encrypt advances the IV it is given.
        unsigned char iv[8] = {};
        BF_cbc_encrypt(variable.GetCipher(), plain.data(), length, &key, iv, BF_DECRYPT);
        // Wide characters are read up to the first zero one, so the text's length comes from a
        // terminator within the decrypted bytes.
        std::wstring text(reinterpret_cast<const wchar_t*>(plain.data()));
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_GetString_OpenSsl);

void BM_Sha384_Ours(benchmark::State& state)
{
    const char* passphrase = kiv::settings::kStringPassphrase;
    for (auto _ : state) {
        char hex[SHA384_DIGEST_STRING_LENGTH];
        CSha384::DigestHex(passphrase, std::strlen(passphrase), hex);
        benchmark::DoNotOptimize(hex);
    }
}
BENCHMARK(BM_Sha384_Ours);

void BM_Sha384_OpenSsl(benchmark::State& state)
{
    const char* passphrase = kiv::settings::kStringPassphrase;
    for (auto _ : state) {
        // OpenSSL's figure covers only the raw digest; ours also formats it as hex.
        unsigned char digest[SHA384_DIGEST_LENGTH];
        SHA384(reinterpret_cast<const unsigned char*>(passphrase), std::strlen(passphrase), digest);
        benchmark::DoNotOptimize(digest);
    }
}
BENCHMARK(BM_Sha384_OpenSsl);

void BM_KeySetup_Ours(benchmark::State& state)
{
    // The same 72-byte array, with its first three bytes set and the rest zero, goes to both key
    // setups, so the two are timed on identical input.
    const unsigned char key[72] = {'0', '1', '2'};
    for (auto _ : state) {
        // Constructed inside the loop, so the object's construction is counted with the key setup.
        Encryption cipher;
        cipher.OpenRawKey(key, 72);
        benchmark::DoNotOptimize(&cipher);
    }
}
BENCHMARK(BM_KeySetup_Ours);

void BM_KeySetup_OpenSsl(benchmark::State& state)
{
    const unsigned char key[72] = {'0', '1', '2'};
    for (auto _ : state) {
        BF_KEY schedule;
        BF_set_key(&schedule, 72, key);
        benchmark::DoNotOptimize(&schedule);
    }
}
BENCHMARK(BM_KeySetup_OpenSsl);

} // namespace

BENCHMARK_MAIN();
