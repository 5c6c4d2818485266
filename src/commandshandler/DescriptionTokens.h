// Markers of the module description, the form list and the event string. The bridge movie splits
// at exactly these texts.
#pragma once

namespace kiv::description::tokens {

inline constexpr wchar_t kEntryEnd[] = L"<{!z!!}>";
inline constexpr wchar_t kSectionStart[] = L"<{!!z!!}>";
inline constexpr wchar_t kPropertyEnd[] = L"<{!z!}>";
inline constexpr wchar_t kFieldSeparator[] = L"<{z}>";

// Form list.
inline constexpr wchar_t kTransparentForm[] = L"transparent";
inline constexpr wchar_t kStandardForm[] = L"standard";
inline constexpr wchar_t kThisForm[] = L"thisForm";

// Extension modules announce themselves below this module name.
inline constexpr wchar_t kExtensionsModule[] = L"kiv.Extensions";
inline constexpr wchar_t kExtensionsPath[] = L"Extensions";

// Event string: its four fields are separated by this.
inline constexpr wchar_t kEventFieldSeparator[] = L"{}";

} // namespace kiv::description::tokens
