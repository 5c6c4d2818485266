// File names taken from a package travel with it, so they are never trusted as paths.
#pragma once

#include <cstddef>
#include <string>

namespace kiv::kivpack {

// One path component that stays inside the folder it is joined to: separators, drive colons
// and control characters become '_', and ".", ".." or an empty name become "_".
std::string SafeFileName(const std::string& name);

// The longest name, in bytes, that the usual file systems take (ext4, APFS, and NTFS in UTF-16
// units, which UTF-8 bytes never undercount).
inline constexpr std::size_t kMaxFileNameBytes = 255;

// `name` cut to at most `maxBytes` bytes on a character boundary, keeping a short extension.
std::string ShortenedFileName(const std::string& name, std::size_t maxBytes);

} // namespace kiv::kivpack
