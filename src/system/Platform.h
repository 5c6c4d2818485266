// The one place that says which flavour this build is. Everything else asks here instead of
// testing compiler macros itself.
#pragma once

#include "system/Flavour.h"

#include <cstddef>

#if KIV_FLAVOUR_WINDOWS
inline constexpr bool kWindowsFlavour = true;
inline constexpr wchar_t kPathSeparator = L'\\';
#else
inline constexpr bool kWindowsFlavour = false;
inline constexpr wchar_t kPathSeparator = L'/';
#endif

// Bytes per wchar_t: 2 (UTF-16 units) in the Windows flavour, 4 (UTF-32) in the Mac flavour.
inline constexpr std::size_t kWideCharSize = sizeof(wchar_t);

static_assert(kWideCharSize == (kWindowsFlavour ? 2 : 4),
              "wide text is UTF-16 on Windows and UTF-32 elsewhere");
static_assert(sizeof(int) == 4, "file primitives store int as 32 bits");
