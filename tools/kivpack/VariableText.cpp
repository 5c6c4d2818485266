#include "kivpack/VariableText.h"

#include "encryption/EncryptedString.h"
#include "encryption/Encryption.h"
#include "encryption/StringCipher.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kiv::kivpack {
namespace {

constexpr std::uint32_t kLastCodePoint = 0x10FFFF;

bool IsSurrogate(std::uint32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDFFF;
}

void AppendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::uint32_t LittleUnit(const std::vector<unsigned char>& plain, std::size_t at, unsigned size)
{
    std::uint32_t unit = 0;
    for (unsigned i = size; i-- > 0;) {
        unit = (unit << 8) | plain[at + i];
    }
    return unit;
}

// UTF-32 up to the first zero; false at a value that is no Unicode scalar.
bool DecodeUtf32(const std::vector<unsigned char>& plain, std::string& out)
{
    for (std::size_t at = 0; at + 4 <= plain.size(); at += 4) {
        const std::uint32_t cp = LittleUnit(plain, at, 4);
        if (cp == 0) {
            return true;
        }
        if (cp > kLastCodePoint || IsSurrogate(cp)) {
            return false;
        }
        AppendUtf8(out, cp);
    }
    return true;
}

// UTF-16 up to the first zero; a lone surrogate shows as U+FFFD.
void DecodeUtf16(const std::vector<unsigned char>& plain, std::string& out)
{
    for (std::size_t at = 0; at + 2 <= plain.size(); at += 2) {
        std::uint32_t unit = LittleUnit(plain, at, 2);
        if (unit == 0) {
            return;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF && at + 4 <= plain.size()) {
            const std::uint32_t low = LittleUnit(plain, at + 2, 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                at += 2;
            }
        }
        AppendUtf8(out, IsSurrogate(unit) ? 0xFFFD : unit);
    }
}

} // namespace

VariableText DecipherVariable(const CEncryptedString& variable)
{
    VariableText text;
    const int length = variable.GetCipherLength();
    if (variable.GetCipher() == nullptr || length <= 0 || length % Encryption::kBlockSize != 0) {
        return text;
    }
    std::vector<unsigned char> plain(variable.GetCipher(), variable.GetCipher() + length);
    const bool deciphered =
        kiv::encryption::DecipherString(plain.data(), length) == Encryption::kResultOk;
    if (!deciphered) {
        return text;
    }
    // UTF-16 text seen as UTF-32 pairs two units into values beyond U+10FFFF as soon as it has
    // two characters, while UTF-32 seen as UTF-16 stops after its first character: so UTF-32 is
    // tried first and kept when it is valid.
    if (DecodeUtf32(plain, text.utf8)) {
        text.wideCharSize = 4;
    } else {
        text.utf8.clear();
        DecodeUtf16(plain, text.utf8);
        text.wideCharSize = 2;
    }
    std::fill(plain.begin(), plain.end(), 0);
    return text;
}

} // namespace kiv::kivpack
