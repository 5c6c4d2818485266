// Texts that must not leak: a comparison whose time does not depend on where two texts differ,
// and wiping a text before its memory goes back to the allocator.
#pragma once

#include <cstddef>
#include <string>

namespace kiv::secret {

// Equal texts, with the time taken depending only on the lengths.
bool Equals(const std::wstring& strA, const std::wstring& strB);
// Overwrites the characters (the compiler may not skip it) and empties the text.
void Wipe(std::wstring& str);
// The same for a plain buffer of count characters.
void Wipe(wchar_t* psz, std::size_t count);

} // namespace kiv::secret
