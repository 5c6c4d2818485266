// The stage colour a movie sets for itself. A host that plays the movie behind another one (the
// loader) hands the colour to the player, which would keep the front movie's colour otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

class CPackageForm;

namespace kiv::package {

// 0xRRGGBB of the movie's SetBackgroundColor tag, read from the start of the file (compressed or
// not). Nothing when the movie sets no colour before its first frame, is LZMA-compressed or is
// not a movie.
std::optional<std::uint32_t> MovieStageColour(const unsigned char* pFile, std::size_t length);
std::optional<std::uint32_t> MovieStageColour(const CPackageForm& form);

} // namespace kiv::package
