#include "system/SecretText.h"

#include <algorithm>

namespace kiv::secret {

bool Equals(const std::wstring& strA, const std::wstring& strB)
{
    // Every position of the longer text is visited, so neither the first difference nor a prefix
    // match shows in the time.
    const std::size_t count = std::max(strA.size(), strB.size());
    std::size_t difference = strA.size() ^ strB.size();
    for (std::size_t i = 0; i < count; ++i) {
        const auto a = static_cast<std::size_t>(i < strA.size() ? strA[i] : 0);
        const auto b = static_cast<std::size_t>(i < strB.size() ? strB[i] : 0);
        difference |= a ^ b;
    }
    return difference == 0;
}

void Wipe(wchar_t* psz, std::size_t count)
{
    volatile wchar_t* p = psz;
    for (std::size_t i = 0; i < count; ++i) {
        p[i] = 0;
    }
}

void Wipe(std::wstring& str)
{
    // The whole capacity: text that was longer before may still lie behind the end.
    str.resize(str.capacity());
    Wipe(str.data(), str.size());
    str.clear();
}

} // namespace kiv::secret
