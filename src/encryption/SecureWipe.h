// Zeroing of secrets that are about to be freed, in a way the optimiser may not drop.
#pragma once

#include <cstddef>

namespace kiv::encryption {

void SecureWipe(void* p, std::size_t length);

} // namespace kiv::encryption
