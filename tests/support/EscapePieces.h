// What the escapes of a call's parameter text are made of: text built from these pieces makes
// tokens meet, overlap and be cut apart far more often than random text. The differential test
// and the fuzzer of the argument decoder draw from the same list.
#pragma once

#include <cstddef>

namespace kiv::test {

inline constexpr const wchar_t* kEscapePieces[] = {L"@",
                                                   L"q",
                                                   L"c",
                                                   L"o",
                                                   L"d",
                                                   L"a",
                                                   L"m",
                                                   L"p",
                                                   L"&",
                                                   L"quot;",
                                                   L"apos;",
                                                   L"lt;",
                                                   L"gt;",
                                                   L",",
                                                   L"\\\"",
                                                   L"x",
                                                   L"@q@",
                                                   L"@co@",
                                                   L"@dq@",
                                                   L"@c@",
                                                   L"@amp@",
                                                   L"&quot;",
                                                   L"&lt;",
                                                   L"&gt;",
                                                   L"&apos;",
                                                   L"@q@c@q@",
                                                   L"@c@q@c@",
                                                   L"<{kest}>",
                                                   L"&lt;{kest}&gt;",
                                                   L"\u00E9",
                                                   L" ",
                                                   L"\""};

inline constexpr std::size_t kEscapePieceCount = sizeof kEscapePieces / sizeof *kEscapePieces;

} // namespace kiv::test
