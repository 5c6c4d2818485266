// Blowfish's published initial state: the fractional hex digits of pi.
#pragma once

#include <cstdint>

namespace kiv::blowfish {

extern const std::uint32_t kInitialP[18];
extern const std::uint32_t kInitialS[4][256];

} // namespace kiv::blowfish
