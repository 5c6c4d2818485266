// Deciphers a package variable for display. The ciphertext holds the wide text of the flavour the
// package was built for, which need not be this machine's, so both widths are considered.
#pragma once

#include <string>

class CEncryptedString;

namespace kiv::kivpack {

struct VariableText
{
    std::string utf8;
    unsigned wideCharSize = 0; // 2 or 4 as detected; 0 when nothing could be deciphered
};

VariableText DecipherVariable(const CEncryptedString& variable);

} // namespace kiv::kivpack
