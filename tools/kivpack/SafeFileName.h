// File names taken from a package travel with it, so they are never trusted as paths.
#pragma once

#include <string>

namespace kiv::kivpack {

// One path component that stays inside the folder it is joined to: separators, drive colons
// and control characters become '_', and ".", ".." or an empty name become "_".
std::string SafeFileName(const std::string& name);

} // namespace kiv::kivpack
