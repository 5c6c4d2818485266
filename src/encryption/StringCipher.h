// The cipher of the package's enciphered strings. Its passphrase is fixed, and keying costs as
// much as enciphering thousands of blocks, so the key schedule is made once per process and each
// string gets a copy of it.
#pragma once

namespace kiv::encryption {

// Blowfish-CBC with a zero vector over whole blocks, in place; Encryption's result codes.
int EncipherString(unsigned char* data, int length);
int DecipherString(unsigned char* data, int length);

} // namespace kiv::encryption
